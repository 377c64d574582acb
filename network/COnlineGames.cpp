/*
 * A worker thread repeatedly downloads a JSON list, parses it into local variables and then swaps
 * the result into the view under the mutex, so readers get a copy of a whole list. The mutex is
 * not held during the download. Shutdown needs two signals: stopping ends the wait between rounds,
 * and abandon reaches a transfer in progress.
 */
#include "COnlineGames.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "CurlSupport.h"
#include "Ipv6Addresses.h"

namespace {

constexpr size_t NAME_LIMIT = 259;  // the game's session names

struct Answer {
    std::string body;
    bool tooLarge = false;
};

// libcurl may call this many times for one answer. Returning fewer bytes than it offered makes the
// transfer fail, so Fetch discards what had been collected. A body of exactly 262144 bytes still
// passes.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    Answer* answer = static_cast<Answer*>(user);
    const size_t bytes = size * count;
    if (answer->body.size() + bytes > COnlineGames::MAX_ANSWER_BYTES) {
        answer->tooLarge = true;
        return 0;  // ends the transfer
    }
    answer->body.append(data, bytes);
    return bytes;
}

// The type is tested first because get would throw on a string or an object. A number written as
// 4.0 is refused too, since the parser stores it as floating point.
bool IntIn(const nlohmann::json& value, int64_t low, int64_t high) {
    return value.is_number_integer() && value.get<int64_t>() >= low && value.get<int64_t>() <= high;
}

}  // namespace

COnlineGames::COnlineGames(std::string address, int64_t refresh, long timeout)
    : url(std::move(address)), refreshMs(refresh), timeoutMs(timeout) {
    if (url.empty()) {
        // No thread is started on this path, which is why the destructor tests joinable before it
        // joins.
        view.state = OnlineGamesView::State::NotSetUp;
        return;
    }
    CurlSupport::InitOnce();
    worker = std::thread([this] { Run(); });
}

COnlineGames::~COnlineGames() {
    {
        // Set under the mutex so that the worker cannot test stopping, miss the notification and
        // then sleep a full interval.
        std::scoped_lock lock(mutex);
        stopping = true;
    }
    abandon = true;
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

OnlineGamesView COnlineGames::View() const {
    std::scoped_lock lock(mutex);
    return view;
}

void COnlineGames::Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        // Unlocked for the fetch; otherwise View would block its caller for as long as the
        // transfer takes.
        lock.unlock();
        std::string body;
        std::vector<OnlineGame> games;
        const bool ok = Fetch(body) && ParseGames(body, games);
        lock.lock();
        if (ok) {
            view.state = OnlineGamesView::State::Ready;
            view.games = std::move(games);
        } else if (view.state == OnlineGamesView::State::Loading) {
            // A list already shown stays when one refresh fails.
            view.state = OnlineGamesView::State::Failed;
        }
        // The interval counts from the end of a fetch: one that takes 2 seconds with a refresh of
        // 10 starts the next about 12 seconds after its own start.
        wake.wait_for(lock, std::chrono::milliseconds(refreshMs), [this] { return stopping; });
    }
}

bool COnlineGames::Fetch(std::string& body) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return false;
    Answer answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not an error to CURLOPT_FAILONERROR, which acts on statuses from 400 up, so
    // its body goes on to ParseGames and has to pass there.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    CurlSupport::AbandonWhen(curl, &abandon);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || answer.tooLarge)
        return false;
    body = std::move(answer.body);
    return true;
}

bool COnlineGames::ParseGames(const std::string& json, std::vector<OnlineGame>& games) {
    // With exceptions off, malformed text yields a discarded value, which fails the is_object test
    // below.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (!root.is_object() || !root.contains("games") || !root["games"].is_array())
        return false;
    // Cleared only once the answer has the right shape, so a false return leaves the caller's list
    // as it was.
    games.clear();
    for (const nlohmann::json& g : root["games"]) {
        // Skipped entries do not count towards the limit.
        if (games.size() >= MAX_GAMES)
            break;
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string() ||
            !g.contains("address") || !g["address"].is_string() || !g.contains("port") ||
            !IntIn(g["port"], 1, 65535) || !g.contains("tables") || !IntIn(g["tables"], 1, 16)) {
            continue;
        }
        std::string host = g["address"].get<std::string>();
        // Brackets come off first, so a literal ends up with exactly one pair whether or not it
        // arrived with them.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        // An IPv6 game is listed too, bracketed: joining it says why the game cannot yet.
        if (Ipv6Addresses::IsLiteral(host)) host = "[" + host + "]";
        else if (host.empty() || host.size() > 253 || host.find_first_of(":[]/ ") != std::string::npos)
            continue;
        OnlineGame game;
        game.name = g["name"].get<std::string>().substr(0, NAME_LIMIT);
        game.tables = g["tables"].get<int32_t>();
        // Optional, unlike the fields above: when missing or out of range, the default of -1 stays
        // and the game is still listed.
        if (g.contains("players") && IntIn(g["players"], 0, 1000))
            game.players = g["players"].get<int32_t>();
        if (g.contains("watchers") && IntIn(g["watchers"], 0, 1000))
            game.watchers = g["watchers"].get<int32_t>();
        game.address = host + ":" + std::to_string(g["port"].get<int32_t>());
        games.push_back(std::move(game));
    }
    return true;
}
