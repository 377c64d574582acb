/*
 * Turns host answers, timer ticks and the dialog's calls into the list, messages and result that a
 * join dialog reads back. An answer only updates an entry and flags the list as changed; the list
 * timer later expires old entries and rebuilds the sorted lines from the active ones. A join goes
 * through the transport client, whose completion leaves its result in a shared signal until the
 * connect timer picks it up. Methods ending in Locked need the caller to hold the lock, which is
 * not recursive, so public methods that take it are called only after it is released.
 */
#include "CSessionConnector.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Ipv6Addresses.h"

namespace {

// Counts bytes; a shorter or empty text comes back unchanged.
std::string Cut(const std::string& text) { return text.substr(0, CSessionConnector::TEXT_LIMIT); }

// The format must hold exactly one %s. The buffer has 339 bytes: the longest format used here adds
// 65 characters, so an address of 259 still fits (324), and anything longer is cut by snprintf.
std::string Format(const char* format, const std::string& value) {
    char text[CSessionConnector::TEXT_LIMIT + 80];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

// The list sorts its lines as a list box does: alphabetically, case aside.
bool LineBefore(const std::string& a, const std::string& b) {
    // The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can be. A
    // text that is the beginning of another sorts before it.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// The search must already be usable here, because resetting the list asks it for its retry
// interval.
CSessionConnector::CSessionConnector(std::string caption, ITimerService& timers,
                                     ISessionSearch& search, CTransportClient& client)
    : caption(std::move(caption)), timers(timers), search(search), client(client) {
    std::scoped_lock guard(lock);
    ResetListLocked();
}

CSessionConnector::~CSessionConnector() {
    // The search must stop while the members still exist, since its callback holds a bare pointer
    // to this object.
    Close();
    // Outside the connector's lock, which a callback under way may be waiting for.
    timerGroup.Close();
}

void CSessionConnector::SetPlayerName(const std::string& name) {
    std::scoped_lock guard(lock);
    playerName = name;
}

std::string CSessionConnector::PlayerName() const {
    std::scoped_lock guard(lock);
    return playerName;
}

// A watch request without an address is dropped, so a set watchLink implies that joinAddress is
// not empty.
void CSessionConnector::SetJoinAddress(const std::string& address, bool watch) {
    std::scoped_lock guard(lock);
    joinAddress = address;
    watchLink = watch && !address.empty();
}

// The name is copied under the lock and the connect made after releasing it. The completion is
// ignored: the return value tells only whether the connect started.
int32_t CSessionConnector::ConnectToHost(const std::string& hostAddress) {
    std::string name;
    {
        std::scoped_lock guard(lock);
        name = playerName;
    }
    return client.Connect(hostAddress, name, [](ConnectResult) {}) ? 0 : -1;
}

// What to do next is decided under the lock but done after it, because ToggleSearch and WatchAt
// take the lock themselves. A join address leads either to a search or, from a watch link,
// straight to a join; without one, neither happens.
void CSessionConnector::Open() {
    bool searchNow = false;
    bool watchNow = false;
    std::string address;
    {
        std::scoped_lock guard(lock);
        nameText = playerName;
        addressText = joinAddress;
        // Must be false before ToggleSearch below, which would otherwise stop a search instead of
        // starting one.
        searching = false;
        finished = false;
        dialogResult = 0;
        ResetListLocked();
        searchNow = !joinAddress.empty() && !watchLink;
        watchNow = watchLink;
        address = joinAddress;
    }
    if (searchNow) ToggleSearch();
    if (watchNow) WatchAt(address);
}

// Needs no lock, since caption is const.
std::string CSessionConnector::Title() const {
    char title[TEXT_LIMIT + 1];
    std::snprintf(title, sizeof title, JoinDialogText::TITLE_FORMAT, caption.c_str());
    return title;
}

void CSessionConnector::SetNameText(const std::string& text) {
    std::scoped_lock guard(lock);
    nameText = text;
}

std::string CSessionConnector::NameText() const {
    std::scoped_lock guard(lock);
    return nameText;
}

void CSessionConnector::SetAddressText(const std::string& text) {
    std::scoped_lock guard(lock);
    addressText = text;
}

std::string CSessionConnector::AddressText() const {
    std::scoped_lock guard(lock);
    return addressText;
}

bool CSessionConnector::Searching() const {
    std::scoped_lock guard(lock);
    return searching;
}

std::string CSessionConnector::SearchButtonText() const {
    std::scoped_lock guard(lock);
    return searching ? JoinDialogText::SEARCHING : JoinDialogText::START_SEARCH;
}

CSessionConnector::ListView CSessionConnector::List() const {
    std::scoped_lock guard(lock);
    ListView view;
    for (const Line& l : lines) {
        view.lines.push_back(l.text);
        view.addresses.push_back(l.address);
    }
    view.selected = selected;
    view.joinEnabled = joinEnabled;
    // A join under way replaces only the returned view. The stored lines and selection stay, so
    // they show again if the join fails.
    if (connecting) {
        view.status = Format(JoinDialogText::JOINING_FORMAT, joiningAt);
        view.lines = {view.status};
        view.addresses = {""};
        view.selected = 0;
    }
    return view;
}

void CSessionConnector::Select(int line) {
    std::scoped_lock guard(lock);
    // An index outside the list, such as -1, leaves the selection as it was. A message line can be
    // selected too; SelectedEntryLocked then finds no session for it.
    if (line >= 0 && line < static_cast<int>(lines.size())) selected = line;
}

bool CSessionConnector::Finished() const {
    std::scoped_lock guard(lock);
    return finished;
}

int32_t CSessionConnector::DialogResult() const {
    std::scoped_lock guard(lock);
    return dialogResult;
}

std::vector<CSessionConnector::Message> CSessionConnector::TakeMessages() {
    std::scoped_lock guard(lock);
    std::vector<Message> out;
    out.swap(messages);
    return out;
}

std::vector<std::string> CSessionConnector::SearchLinesLocked() const {
    if (!searching) return {JoinDialogText::IDLE};
    if (!silent) return {JoinDialogText::LOOKING};
    if (searchTarget.empty()) return {JoinDialogText::SILENT_NETWORK};
    return {Format(JoinDialogText::SILENT_ADDRESS_FORMAT, searchTarget), JoinDialogText::SILENT_ADDRESS_HINT};
}

void CSessionConnector::ResetListLocked() {
    lines.clear();
    for (const std::string& text : SearchLinesLocked()) lines.push_back(Line{text, false, {}, {}});
    selected = 0;
    joinEnabled = false;
    // With a retry interval of 1000 ms a host expires after 3000 ms. The cast makes the product 64
    // bits wide.
    expiryMs = static_cast<uint64_t>(EXPIRY_RETRIES) * search.RetryIntervalMs();
}

// The handler gets the timer's id, so it can ignore a tick from a timer that has since been
// replaced or killed.
TimerId CSessionConnector::StartTimer(uint32_t ms, void (CSessionConnector::*handler)(TimerId)) {
    return timerGroup.Start(ms, ms, true,
                            [this, handler](TimerId id, intptr_t) { (this->*handler)(id); });
}

void CSessionConnector::StopSearchLocked() {
    searching = false;
    timerGroup.Kill(listTimer);
    // A tick that was already waiting for the lock now fails the check in OnListTimer and does
    // nothing.
    listTimer = NO_TIMER;
    // The search is over: what it found is forgotten.
    entries.clear();
    listChanged = false;
}

// Works in three steps: flip the state under the lock, start or stop the search without it, then
// lock again to record how the start went.
void CSessionConnector::ToggleSearch() {
    std::string address;
    bool start = false;
    {
        std::scoped_lock guard(lock);
        if (searching) {
            StopSearchLocked();
            ResetListLocked();
        } else {
            // Set before search.Start, because OnHostAnswer drops answers while this is false and
            // the first could arrive before Start returns.
            searching = true;
            listChanged = true;
            listTimer = StartTimer(LIST_TIMER_MS, &CSessionConnector::OnListTimer);
            address = Cut(addressText);
            start = true;
            searchTarget = address;
            lastHeardMs = timers.NowMs();
            silent = false;
        }
    }
    // Starting and stopping happen outside the lock: stopping waits for the search's
    // thread, which may be waiting for the lock with an answer.
    if (!start) {
        search.Stop();
        return;
    }
    const SearchStart started =
        search.Start(address, [this](const HostAnswer& a) { OnHostAnswer(a); });
    {
        std::scoped_lock guard(lock);
        if (started == SearchStart::BadAddress)
            messages.push_back({JoinDialogText::BAD_ADDRESS, caption, false});
        else if (started == SearchStart::Ipv6)
            messages.push_back({Ipv6Addresses::NOT_YET, caption, false});
        else if (started == SearchStart::Failed)
            messages.push_back({JoinDialogText::SEARCH_FAILED, caption, true});
        // Comes before the list reset, which picks its text by the searching flag: a failed start
        // shows the idle line, a good one the looking line.
        if (started != SearchStart::Started) StopSearchLocked();
        ResetListLocked();
    }
    if (started != SearchStart::Started) search.Stop();
}

// An answer is matched by instance and address together. The listing limits are checked when it
// matches no entry; if one is reached, the answer is dropped without a trace.
void CSessionConnector::OnHostAnswer(const HostAnswer& answer) {
    std::scoped_lock guard(lock);
    if (!searching) return;  // a late answer of a search already stopped
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.session.instance == answer.session.instance && e.address == answer.address;
    });
    HostAnswer shown = answer;
    if (it == entries.end()) {
        const std::string source = answer.address.substr(0, answer.address.find(':'));
        size_t listed = 0, sameGame = 0, sameSource = 0;
        for (const Entry& e : entries) {
            if (!e.active) continue;
            ++listed;
            sameGame += e.session.instance == answer.session.instance;
            sameSource += e.address.compare(0, source.size() + 1, source + ":") == 0;
        }
        if (listed >= MAX_LINES || sameGame >= MAX_ADDRESSES_PER_GAME ||
            sameSource >= MAX_LINES_PER_SOURCE)
            return;
        listChanged = true;
        // An expired entry is reused before the vector grows. It therefore grows only when all
        // entries are active and fewer than MAX_LINES, which bounds its size. Inserting
        // invalidates iterators, so the one returned by insert is used from here on.
        it = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.active; });
        if (it == entries.end()) it = entries.insert(entries.begin(), Entry{});
    } else if (it->active) {
        shown.session.name = it->session.name;  // no renaming once listed
    }
    Entry& e = *it;
    const std::string text = DisplayText(shown);
    // A repeated answer with the same text only refreshes the times and causes no redraw; a
    // changed ping or player count does.
    if (!e.active || e.text != text) listChanged = true;
    e.session = shown.session;
    e.address = answer.address;
    e.text = text;
    e.lastSeen = timers.NowMs();
    e.active = true;
    lastHeardMs = e.lastSeen;
    silent = false;
}

std::string CSessionConnector::DisplayText(const HostAnswer& answer) {
    // The answer counts the clients (the host's own among them), which is what is shown.
    char text[TEXT_LIMIT + 1];
    // "Duel" with 3 players and a ping of 42 gives "Duel (3) (42ms)". A very long name pushes the
    // count and ping out of the buffer, and they are cut off.
    std::snprintf(text, sizeof text, "%s (%d) (%dms)", answer.session.name.c_str(),
                  answer.session.players, static_cast<int>(answer.pingMs));
    return text;
}

void CSessionConnector::OnListTimer(TimerId id) {
    std::scoped_lock guard(lock);
    if (id != listTimer || !searching) return;
    const uint64_t now = timers.NowMs();
    bool listed = false;
    for (Entry& e : entries) {
        // With an expiry of 3000 ms, an entry last seen at 10000 is still listed at 13000 and goes
        // at the first tick after that.
        if (e.active && now - e.lastSeen > expiryMs) {
            // The entry stays in the vector, to be revived by its own host or reused for another.
            e.active = false;
            listChanged = true;
        }
        listed = listed || e.active;
    }
    // Silence is reported only when no session is listed. Its limit of two retries is shorter than
    // the expiry of three, so at an unchanged interval the tick that drops the last session also
    // reports the silence.
    if (!listed && !silent &&
        now - lastHeardMs >= static_cast<uint64_t>(SILENT_RETRIES) * search.RetryIntervalMs()) {
        silent = true;
        listChanged = true;
    }
    if (listChanged) {
        listChanged = false;
        RedrawLocked();
    }
}

// Looks the session up by identity, since line and entry positions differ. Returns null for a
// message line or a session that has expired. The pointer leads into entries, so it holds only
// under the lock and until that vector changes.
const CSessionConnector::Entry* CSessionConnector::SelectedEntryLocked() const {
    if (selected < 0 || selected >= static_cast<int>(lines.size()) || !lines[selected].isSession)
        return nullptr;
    for (const Entry& e : entries)
        if (e.active && e.session.instance == lines[selected].instance && e.address == lines[selected].address)
            return &e;
    return nullptr;
}

void CSessionConnector::RedrawLocked() {
    // Resolved before the lines are replaced, because selected is an index into the old ones.
    const Entry* chosen = SelectedEntryLocked();
    const bool haveRemembered = chosen != nullptr;
    const SessionInstanceId remembered = chosen ? chosen->session.instance : SessionInstanceId{};
    const std::string rememberedAt = chosen ? chosen->address : std::string();
    std::vector<Line> fresh;
    for (const Entry& e : entries)
        if (e.active) fresh.push_back({e.text, true, e.session.instance, e.address});
    if (fresh.empty()) {
        ResetListLocked();
        return;
    }
    // Stable, so lines with equal text keep the order of their entries.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const Line& a, const Line& b) { return LineBefore(a.text, b.text); });
    lines = std::move(fresh);
    joinEnabled = !connecting;
    // The selection follows its session: if "Beta" was selected at 0 and "Alpha" now sorts before
    // it, selected becomes 1. It falls back to the first line when the chosen session is gone.
    selected = 0;
    for (size_t i = 0; haveRemembered && i < lines.size(); ++i)
        if (lines[i].instance == remembered && lines[i].address == rememberedAt) selected = static_cast<int>(i);
}

void CSessionConnector::Join() { JoinSelected(false); }
void CSessionConnector::Watch() { JoinSelected(true); }
void CSessionConnector::JoinAt(const std::string& address) { JoinAddress(address, false); }
void CSessionConnector::WatchAt(const std::string& address) { JoinAddress(address, true); }

void CSessionConnector::JoinSelected(bool watch) {
    std::scoped_lock guard(lock);
    if (connecting || finished) return;
    const Entry* entry = SelectedEntryLocked();
    if (!entry) {
        messages.push_back({JoinDialogText::NO_GAMES, JoinDialogText::SAMPLE_CAPTION, false});
        return;
    }
    // Passes a reference into entries, which is valid because JoinLocked does not change that
    // vector.
    JoinLocked(entry->address, watch);
}

void CSessionConnector::JoinAddress(const std::string& address, bool watch) {
    std::scoped_lock guard(lock);
    // One join at a time, and none once the dialog has its result.
    if (connecting || finished) return;
    JoinLocked(address, watch);
}

bool CSessionConnector::JoinedToWatch() const {
    std::scoped_lock guard(lock);
    return watching;
}

// Expects that no join is under way. An IPv6 literal is refused before any state changes.
void CSessionConnector::JoinLocked(const std::string& address, bool watch) {
    if (Ipv6Addresses::IsLiteral(address)) {
        messages.push_back({Ipv6Addresses::NOT_YET, caption, false});
        return;
    }
    connecting = true;
    joiningAt = address;
    watching = watch;
    playerName = Cut(nameText);
    {
        std::scoped_lock reset(signal->mutex);
        // Cleared before connecting, so that the result of an earlier join is not taken for this
        // one's.
        signal->set = false;
    }
    std::shared_ptr<ConnectSignal> s = signal;
    // The completion captures the shared signal rather than this object, so it may come after the
    // connector is gone. It takes only the signal's mutex, so it cannot block on the connector's
    // lock, which is held during this call.
    const bool started = client.Connect(address, playerName, [s](ConnectResult r) {
        std::scoped_lock g(s->mutex);
        s->set = true;
        s->result = r;
    }, watch);
    if (!started) {
        connecting = false;
        messages.push_back({JoinDialogText::JOIN_FAILED, JoinDialogText::SAMPLE_CAPTION, true});
        return;
    }
    connectTimer = StartTimer(CONNECT_TIMER_MS, &CSessionConnector::OnConnectTimer);
    joinEnabled = false;
}

void CSessionConnector::OnConnectTimer(TimerId id) {
    std::scoped_lock guard(lock);
    if (id != connectTimer) return;
    ConnectResult result;
    {
        std::scoped_lock g(signal->mutex);
        // No result yet: the timer stays and looks again at its next tick.
        if (!signal->set) return;
        signal->set = false;
        result = signal->result;
    }
    timerGroup.Kill(connectTimer);
    connectTimer = NO_TIMER;
    connecting = false;
    // Success leaves the search running; Close is what ends it.
    if (result == ConnectResult::Connected) {
        dialogResult = DIALOG_CONNECTED;
        finished = true;
        return;
    }
    const std::string text =
        result == ConnectResult::NoWatchers ? JoinDialogText::NO_WATCHERS
        : result == ConnectResult::NoAnswer ? Format(JoinDialogText::NO_ANSWER_FORMAT, joiningAt)
        : result == ConnectResult::Ipv6Only ? std::string(Ipv6Addresses::NOT_YET)
                                            : JoinDialogText::JOIN_FAILED;
    messages.push_back({text, caption, true});
    // The dialog stays: the next redraw offers Join again.
    listChanged = true;
}

void CSessionConnector::Cancel() {
    std::scoped_lock guard(lock);
    dialogResult = DIALOG_LEFT;
    finished = true;
}

// Also run by the destructor, so it must work when the dialog has already been closed.
void CSessionConnector::Close() {
    {
        std::scoped_lock guard(lock);
        if (searching) StopSearchLocked();
        timerGroup.Kill(listTimer);
        timerGroup.Kill(connectTimer);
        listTimer = connectTimer = NO_TIMER;
    }
    // Called even when no search was running, and after the lock is released, since OnHostAnswer
    // may be waiting for it.
    search.Stop();
}
