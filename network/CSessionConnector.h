#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CHostDiscovery.h"
#include "CTimerGroup.h"
#include "CTransportClient.h"
#include "ITimerService.h"

// The texts of the "Join a game" dialog and of its messages, as the player sees them.
namespace JoinDialogText {
constexpr const char* TITLE_FORMAT = "%s - Multiplayer Games";
constexpr const char* ONLINE_GAMES_PREFIX = "Search for online games on ";  // + the maker's site
constexpr const char* NAME_LABEL = "Your name:";
constexpr const char* ADDRESS_LABEL = "IP Address:";
constexpr const char* SEARCH_BUTTON = "&Start Search";  // as first shown; '&' marks the key
constexpr const char* START_SEARCH = "Start Search";
constexpr const char* SEARCHING = "Searching...";
constexpr const char* LIST_LABEL = "Select Game To Join:";
constexpr const char* CANCEL = "Cancel";
constexpr const char* JOIN = "Join";
constexpr const char* WATCH = "Watch";
constexpr const char* NO_WATCHERS = "This game has no room for another watcher.";
constexpr const char* LOOKING = "Looking for games...";
constexpr const char* IDLE = "Click Start Search to see a list of games.  Click Create to start a new game.";
constexpr const char* BAD_ADDRESS = "IP address not valid. Stopping search";
constexpr const char* SEARCH_FAILED = "Error enumerating DirectPlay games.";
constexpr const char* NO_GAMES = "There are no games to join.";
constexpr const char* JOIN_FAILED = "Unable to join game.";
// While a join waits for its answer, under the list; then, when nothing answered at all.
constexpr const char* JOINING_FORMAT = "Joining %s...";
constexpr const char* NO_ANSWER_FORMAT =
    "No game answers at %s: it may have closed, or the address is wrong.";
// A search that hears nothing for a few seconds says so instead of looking on in silence.
constexpr const char* SILENT_ADDRESS_FORMAT = "No game answers at %s.";
constexpr const char* SILENT_ADDRESS_HINT = "From inside the host's own network, use its LAN address.";
constexpr const char* SILENT_NETWORK = "No game answers on the local network.";
constexpr const char* SAMPLE_CAPTION = "DirectPlay Sample";
}  // namespace JoinDialogText

// Connects the local engine's client to a game server: the model behind the join dialog
// (the name and address the player types, the search, the list of sessions found with
// their player counts and pings, the join), and the plain connect of the host's own
// client. The dialog itself only draws what this says and forwards the player's clicks.
//
// Threads: host answers come on the search's thread, the 250 ms list timer and the 100 ms
// connect timer on the timer service's, the connect completion on the transport's, and the
// dialog calls from the window thread. Everything is done under the connector's lock; the
// search is started and stopped outside it (stopping waits for the search's thread).
class CSessionConnector {
public:
    static constexpr int32_t DIALOG_CONNECTED = 0x01000001;
    static constexpr int32_t DIALOG_LEFT = 0x01000003;  // left without joining
    static constexpr uint32_t LIST_TIMER_MS = 250;       // expiry and redraw while searching
    static constexpr uint32_t CONNECT_TIMER_MS = 100;    // looks for the connect's end
    static constexpr uint32_t EXPIRY_RETRIES = 3;        // a host is gone after 3 missed retries
    static constexpr uint32_t SILENT_RETRIES = 2;        // nobody answers: said after 2 retries
    static constexpr size_t TEXT_LIMIT = 259;            // characters taken from an edit
    // What answers may put in the list: lines in all, lines from one address (a dedicated
    // server's rooms), and addresses one game may answer from (a host on two networks).
    // Whoever reads a search on the network could answer it, as often as they like.
    static constexpr size_t MAX_LINES = 128;
    static constexpr size_t MAX_LINES_PER_SOURCE = 64;
    static constexpr size_t MAX_ADDRESSES_PER_GAME = 2;

    struct Message {
        std::string text;
        std::string caption;
        bool errorIcon = false;
    };
    struct ListView {
        std::vector<std::string> lines;  // sorted, as the list shows them
        // Where each line's session answered from, shown beside it ("" on a message line):
        // two lines of one name tell the player which is which.
        std::vector<std::string> addresses;
        int selected = 0;
        bool joinEnabled = false;
        // The join under way ("" when none): while it waits, the list shows only this line.
        std::string status;
    };

    // `caption` is the game's name ("Mivara"). The search, the timers and the client belong
    // to the caller and must outlive the connector.
    CSessionConnector(std::string caption, ITimerService& timers, ISessionSearch& search,
                      CTransportClient& client);
    ~CSessionConnector();  // Close()
    CSessionConnector(const CSessionConnector&) = delete;
    CSessionConnector& operator=(const CSessionConnector&) = delete;

    // Engine side.
    void SetPlayerName(const std::string& name);
    std::string PlayerName() const;
    // From a mivara:// link; may be empty. `watch`: the link asks to watch that game, which
    // Open() then joins as a watcher at once.
    void SetJoinAddress(const std::string& address, bool watch = false);
    // The host's own client: connects to the local server by name and returns 0 at once
    // (the server greets it like any other); -1 when the connect cannot even start.
    int32_t ConnectToHost(const std::string& hostAddress);

    // The dialog. Open() fills the edits, shows the first line, and with a join address
    // starts searching it at once.
    void Open();
    std::string Title() const;
    void SetNameText(const std::string& text);
    std::string NameText() const;
    void SetAddressText(const std::string& text);
    std::string AddressText() const;
    void ToggleSearch();  // the search button
    bool Searching() const;
    std::string SearchButtonText() const;
    ListView List() const;
    void Select(int line);
    void Join();    // the Join button or a double click on a line
    // Joins a game found elsewhere (the online games list) at "host:port", as Join does.
    void JoinAt(const std::string& address);
    // As Join and JoinAt, as a watcher: no table, the others' tables, casts and chat.
    void Watch();
    void WatchAt(const std::string& address);
    // The last join asked to watch.
    bool JoinedToWatch() const;
    void Cancel();  // Cancel, Esc or closing the window
    void Close();   // the dialog goes away: the search and its timer stop
    bool Finished() const;
    int32_t DialogResult() const;  // 0 until finished
    // Message boxes to show, oldest first; each is handed out once.
    std::vector<Message> TakeMessages();

    // What the search hears (public so that any ISessionSearch can feed it).
    void OnHostAnswer(const HostAnswer& answer);

private:
    struct Entry {
        SessionDescription session;
        std::string address;
        std::string text;
        uint64_t lastSeen = 0;
        bool active = false;
    };
    // A line names its session by instance and address: answers reorder the entries
    // between redraws. An answer from another address is another entry, never a move of a
    // listed one: whoever reads a search on the network could answer it as that session.
    // A listed session keeps the name it was first listed under.
    struct Line {
        std::string text;
        bool isSession = false;  // false for a message line
        SessionInstanceId instance{};
        std::string address;
    };
    // Set by the transport's thread when a connect ends; polled by the connect timer.
    struct ConnectSignal {
        std::mutex mutex;
        bool set = false;
        ConnectResult result = ConnectResult::Failed;
    };

    void ResetListLocked();
    std::vector<std::string> SearchLinesLocked() const;  // the message while nothing is listed
    const Entry* SelectedEntryLocked() const;
    void RedrawLocked();
    void JoinSelected(bool watch);
    void JoinAddress(const std::string& address, bool watch);
    void JoinLocked(const std::string& address, bool watch);
    void StopSearchLocked();  // state only; the caller stops the search after unlocking
    void OnListTimer(TimerId id);
    void OnConnectTimer(TimerId id);
    TimerId StartTimer(uint32_t ms, void (CSessionConnector::*handler)(TimerId));
    static std::string DisplayText(const HostAnswer& answer);

    const std::string caption;
    ITimerService& timers;
    // The list and connect timers; closed when the connector goes, so that none of their
    // callbacks reaches it afterwards.
    CTimerGroup timerGroup{timers};
    ISessionSearch& search;
    CTransportClient& client;
    std::shared_ptr<ConnectSignal> signal = std::make_shared<ConnectSignal>();

    mutable std::mutex lock;
    std::string playerName;
    std::string joinAddress;
    bool watchLink = false;
    bool watching = false;  // the join under way or done is a watcher's
    std::string nameText;
    std::string addressText;
    bool searching = false;
    bool listChanged = false;
    bool connecting = false;
    bool finished = false;
    int32_t dialogResult = 0;
    uint64_t expiryMs = 0;
    std::string searchTarget;   // the address searched ("" for the local network)
    uint64_t lastHeardMs = 0;   // the search's start or its latest answer
    bool silent = false;        // nothing has answered for SILENT_RETRIES retries
    std::string joiningAt;      // the join under way
    TimerId listTimer = NO_TIMER;
    TimerId connectTimer = NO_TIMER;
    std::vector<Entry> entries;  // most recent first
    std::vector<Line> lines;
    int selected = 0;
    bool joinEnabled = false;
    std::vector<Message> messages;
};
