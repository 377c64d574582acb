/*
 * Keeps a list server told of the games on this machine, one entry per port, with HTTP GET
 * requests sent from a single worker thread. Callers change the games and the queue of withdrawals
 * under the mutex and wake the worker, so they do not wait for the network unless they call Flush.
 * The worker empties the withdrawals first, then sends the report that is due earliest, and lets
 * go of the mutex during each transfer. Withdrawals still queued at destruction are sent by the
 * destructor once the worker has ended.
 */
#include "CGameReporter.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "CurlSupport.h"
#include "Ipv6Addresses.h"

namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The answer is not read: the first bytes of a body end the transfer.
size_t DiscardBody(char*, size_t, size_t, void*) { return 0; }

}  // namespace

CGameReporter::CGameReporter(const ISettings& settingsStore, Timing t)
    : settings(settingsStore), timing(t) {
    CurlSupport::InitOnce();
    // Started in the body, when the members the worker uses are all constructed.
    worker = std::thread([this] { Run(); });
}

// stopping is set under the mutex so that the worker cannot miss it between its test and its wait.
// abandon cuts short a report under way, but a withdrawal runs on to its own timeout. After the
// join nobody else touches the queue, so SendWithdrawals needs no lock. A game still listed is not
// taken off here: Withdraw must have been called for it.
CGameReporter::~CGameReporter() {
    {
        std::scoped_lock lock(mutex);
        stopping = true;
    }
    abandon = true;
    wake.notify_all();
    worker.join();
    SendWithdrawals();
}

void CGameReporter::SendWithdrawals() {
    const int64_t end = NowMs() + WITHDRAW_DEADLINE_MS;
    const std::string base = ServerBase(settings);
    for (int32_t port : withdrawals) {
        const int64_t left = end - NowMs();
        if (left <= 0) break;
        // All the withdrawals share one deadline, so a later one may get less than
        // WITHDRAW_TIMEOUT_MS, and those left when the time is up are not sent.
        const long timeout = static_cast<long>(std::min<int64_t>(left, WITHDRAW_TIMEOUT_MS));
        Send(WithdrawUrl(base, port), timeout, timeout, false);
    }
    withdrawals.clear();
}

int64_t CGameReporter::NowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set; its values serve only for
    // comparing with each other.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CGameReporter::ReportGame(const GameReport& report) {
    if (!ListConfigured(settings)) return;  // no list named: reported nowhere
    {
        std::scoped_lock lock(mutex);
        games[report.port] = Listed{report, NowMs()};
        // The game is back, so a withdrawal still waiting for its port must not go out any more.
        withdrawals.erase(std::remove(withdrawals.begin(), withdrawals.end(), report.port),
                          withdrawals.end());
    }
    wake.notify_all();
}

void CGameReporter::UpdatePlayers(int32_t port, int32_t players, int32_t watchers) {
    std::scoped_lock lock(mutex);
    auto it = games.find(port);
    if (it == games.end() ||
        (it->second.report.players == players && it->second.report.watchers == watchers))
        return;
    it->second.report.players = players;
    it->second.report.watchers = watchers;
    // Brings the next report forward, but keeps changeGapMs after the last one. With a report sent
    // at 1000, the next due at 61000 and a gap of 5000, a change at 3000 goes out at 6000 together
    // with any that follow before then; a change at 20000 goes at once.
    it->second.dueMs = std::min(it->second.dueMs, it->second.sentMs + timing.changeGapMs);
    wake.notify_all();
}

void CGameReporter::Withdraw(int32_t port) {
    {
        std::scoped_lock lock(mutex);
        // Out of the map first, so no further heartbeat is sent. A report already under way
        // finishes before the withdrawal, since one worker sends both.
        if (games.erase(port) == 0) return;  // never reported: nothing to take off
        if (std::find(withdrawals.begin(), withdrawals.end(), port) == withdrawals.end())
            withdrawals.push_back(port);
    }
    wake.notify_all();
}

// Waits until nothing is being sent, queued or due now. A later heartbeat, or a change held back
// by the gap, is not waited for.
void CGameReporter::Flush() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] {
        if (stopping) return true;
        if (sending || !withdrawals.empty()) return false;
        const int64_t now = NowMs();
        for (const auto& [port, game] : games)
            if (game.dueMs <= now) return false;
        return true;
    });
}

void CGameReporter::Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!withdrawals.empty()) {
            const std::string url = WithdrawUrl(ServerBase(settings), withdrawals.front());
            // Taken off the queue, and sending set, before the mutex is released: callers may
            // change the queue during the transfer, and Flush must not take an empty queue for
            // finished work.
            withdrawals.erase(withdrawals.begin());
            sending = true;
            lock.unlock();
            Send(url, WITHDRAW_TIMEOUT_MS, WITHDRAW_TIMEOUT_MS, false);
            lock.lock();
            sending = false;
            wake.notify_all();  // Flush
            continue;
        }
        const int64_t now = NowMs();
        auto due = games.end();
        for (auto it = games.begin(); it != games.end(); ++it)
            if (due == games.end() || it->second.dueMs < due->second.dueMs) due = it;
        if (due == games.end()) {
            wake.wait(lock);
            continue;
        }
        if (due->second.dueMs > now) {
            // A notification ends the sleep early, and the loop then chooses afresh, as the
            // earliest game may have changed or gone.
            wake.wait_for(lock, std::chrono::milliseconds(due->second.dueMs - now));
            continue;
        }
        // A copy, because Withdraw may erase the entry while the mutex is free.
        const GameReport report = due->second.report;
        // Rescheduled before the transfer, so that a change arriving during it can still bring
        // dueMs forward. A report that fails waits for the next change or heartbeat.
        due->second.dueMs = now + timing.heartbeatMs;
        due->second.sentMs = now;
        sending = true;
        lock.unlock();
        Send(ReportUrl(ServerBase(settings), report), timing.connectTimeoutMs,
             timing.totalTimeoutMs, true, true);
        lock.lock();
        sending = false;
        wake.notify_all();  // Flush
    }
}

std::string CGameReporter::ServerBase(const std::string& setting) {
    std::string scheme = "http://";
    std::string rest = setting;
    for (const char* prefix : {"http://", "https://"}) {
        std::string p = prefix;
        if (rest.compare(0, p.size(), p) == 0) {
            scheme = p;
            rest = rest.substr(p.size());
        }
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();

    size_t i = 0;
    if (!rest.empty() && rest[0] == '[') {  // an IPv6 address
        size_t close = rest.find(']');
        if (close == std::string::npos || close == 1) return "";
        for (size_t k = 1; k < close; ++k) {
            char c = rest[k];
            if (!(IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                  c == '.')) {
                return "";
            }
        }
        i = close + 1;
    } else {
        while (i < rest.size() && IsHostChar(rest[i])) ++i;
        if (i == 0) return "";
    }
    if (i < rest.size()) {
        // Refuses a colon with nothing after it and more than five digits, so port stays at most
        // 99999 while it is added up.
        if (rest[i] != ':' || i + 1 == rest.size() || rest.size() - i - 1 > 5) return "";
        long port = 0;
        for (size_t k = i + 1; k < rest.size(); ++k) {
            if (!IsDigit(rest[k])) return "";
            port = port * 10 + (rest[k] - '0');
        }
        if (port < 1 || port > 65535) return "";
    }
    return scheme + rest;
}

std::string CGameReporter::ServerBase(const ISettings& settings) {
    std::string base = ServerBase(settings.GetString(LIST_SERVER, DEFAULT_LIST_SERVER));
    // An unusable setting falls back to the default server. Should that be unusable too, the
    // result is empty, which ListConfigured takes as no list.
    return base.empty() ? ServerBase(DEFAULT_LIST_SERVER) : base;
}

bool CGameReporter::ListConfigured(const ISettings& settings) { return !ServerBase(settings).empty(); }

std::string CGameReporter::PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that a byte above 127 gives a valid index: 0xE9 splits into 14 and 9 and
    // becomes %E9.
    for (unsigned char c : text) {
        if (IsHostChar(static_cast<char>(c)) || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string CGameReporter::ReportUrl(const std::string& base, const GameReport& report) {
    return base + "/mivara/submitip.php?n=" + PercentEncode(report.name) +
           "&mp=" + std::to_string(report.tables) + "&pp=" + std::to_string(report.port) +
           "&version=1.0&pl=" + std::to_string(report.players) +
           (report.watchers > 0 ? "&wt=" + std::to_string(report.watchers) : std::string());
}

std::string CGameReporter::WithdrawUrl(const std::string& base, int32_t port) {
    return base + "/mivara/withdrawip.php?pp=" + std::to_string(port);
}

std::string CGameReporter::OnlineGamesPageUrl(const ISettings& settings) {
    const std::string base = ServerBase(settings);
    return base.empty() ? "" : base + "/index2.php?url=mivara/showgames&c=1";
}

std::string CGameReporter::GamesJsonUrl(const ISettings& settings) {
    const std::string base = ServerBase(settings);
    return base.empty() ? "" : base + GAMES_JSON_PATH;
}

// Over IPv4 first: the list keeps the address a report comes from, and the game joins
// IPv4 addresses only. A list that has none is reached over IPv6, naming this machine's
// IPv4 address in the report (&ip4=) when it has one.
void CGameReporter::Send(const std::string& url, long connectMs, long totalMs, bool abandonable,
                         bool report) {
    const CURLcode rc = SendOnce(url, connectMs, totalMs, abandonable, CURL_IPRESOLVE_V4);
    // Only a failure to find or reach the server earns a second try. DiscardBody makes an answer
    // with a body end in a write error, which therefore counts as delivered.
    if (rc != CURLE_COULDNT_RESOLVE_HOST && rc != CURLE_COULDNT_CONNECT) return;
    const std::string ip4 = report ? Ipv6Addresses::LocalIpv4() : std::string();
    SendOnce(ip4.empty() ? url : url + "&ip4=" + ip4, connectMs, totalMs, abandonable,
             CURL_IPRESOLVE_WHATEVER);
}

CURLcode CGameReporter::SendOnce(const std::string& url, long connectMs, long totalMs,
                                 bool abandonable, long ipResolve) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return CURLE_FAILED_INIT;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so the request goes to the configured server alone.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // The reporter going away ends a report under way at once (its withdrawal follows).
    if (abandonable) CurlSupport::AbandonWhen(curl, &abandon);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: any thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    // libcurl keeps no cache of answers, so nothing is written to one.

    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, ipResolve);

    // Beyond the way in, the outcome does not matter: a lost report is only lost.
    const CURLcode rc = curl_easy_perform(curl);

    // libcurl does not copy the header list, so it is freed after the handle that uses it.
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return rc;
}
