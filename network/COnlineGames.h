#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One game on the online games list, as the join dialog shows it.
struct OnlineGame {
    std::string name;
    int32_t players = -1;  // -1: the host did not say
    int32_t tables = 0;
    std::string address;  // "host:port", ready for CTransportClient::Connect ("[v6]:port": not yet)
    int32_t watchers = 0;  // watching, not seated
};

struct OnlineGamesView {
    // NotSetUp: no online games list is named, so none is asked.
    enum class State { Loading, Ready, Failed, NotSetUp };
    State state = State::Loading;
    std::vector<OnlineGame> games;  // as the list server sorts them: most players first
};

// What the join dialog reads: the online games as last fetched.
class IOnlineGames {
public:
    virtual ~IOnlineGames() = default;
    virtual OnlineGamesView View() const = 0;
};

// Fetches the online games list (mivara-list's JSON) with libcurl on a worker thread of its
// own, at once and then every `refreshMs`, so that the window thread never waits for the
// network. View() may be called from any thread. Destruction abandons a fetch under way.
// An empty url (no list named) fetches nothing: the view says the list is not set up.
class COnlineGames : public IOnlineGames {
public:
    static constexpr int64_t REFRESH_MS = 10000;
    static constexpr long TIMEOUT_MS = 5000;
    // An answer larger than this is no list of ours.
    static constexpr size_t MAX_ANSWER_BYTES = 256 * 1024;
    static constexpr size_t MAX_GAMES = 256;

    explicit COnlineGames(std::string url, int64_t refreshMs = REFRESH_MS,
                          long timeoutMs = TIMEOUT_MS);
    ~COnlineGames() override;
    COnlineGames(const COnlineGames&) = delete;
    COnlineGames& operator=(const COnlineGames&) = delete;

    OnlineGamesView View() const override;

    // The games of a JSON answer; false when it is not one. Entries with a missing or wrong
    // field are skipped; names are cut to the game's 259 bytes.
    static bool ParseGames(const std::string& json, std::vector<OnlineGame>& games);

private:
    void Run();
    bool Fetch(std::string& body);

    const std::string url;
    const int64_t refreshMs;
    const long timeoutMs;
    mutable std::mutex mutex;
    std::condition_variable wake;
    OnlineGamesView view;
    bool stopping = false;
    std::atomic<bool> abandon{false};
    std::thread worker;
};
