/*
 * Plays a recorded round back into a screen and a sound sink. Update moves on with the clock,
 * while seeking and changing the view run silently through the records; both end in PlayUpTo,
 * which hands each due record to Deliver and remembers the next one in next_. Nothing can be
 * undone, so going back means Restart and a new run from the first record. The recording holds its
 * own table as single block events, so for another table's view these are gathered in ownBlocks_
 * and shown as a snapshot. Records must be in time order.
 */
#include "CReplayPlayer.h"

#include <algorithm>
#include <set>
#include <utility>

#include "GameEvents.h"

namespace {

// Events about the recording player alone: its piece, preview, pile and spell effects.
bool OnlyAboutTheRecorder(int32_t type) {
    // A type not listed is passed on to another table's view, so a new event that concerns the
    // recorder alone has to be added here.
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::NEW_PIECE:
        case GameEventType::PIECE_CODES:
        case GameEventType::PIECE_FELL:
        case GameEventType::PIECE_MOVED:
        case GameEventType::PIECE_LANDED:
        case GameEventType::NEXT_PIECE:
        case GameEventType::SPELL_GAINED:
        case GameEventType::SPELL_TOP:
        case GameEventType::LUNAR_GRAVITY:
        case GameEventType::GRAVITY_END:
        case GameEventType::MARS_GRAVITY:
        case GameEventType::LSD:
        case GameEventType::SCREEN_EFFECT:
        case GameEventType::XTASY:
        case GameEventType::SPELL_ON_US:
            return true;
        default:
            return false;
    }
}

// What a round's screen shows. Anything else in a file (the window's quit, a lost link, our
// own run-up marks) was never recorded by a game: a crafted file cannot steer the program.
bool Drawn(int32_t type) {
    // Lists what is refused: a new event that acts on the program rather than the picture must be
    // added, or a file could raise it.
    switch (static_cast<GameEventType>(type)) {
        case GameEventType::QUIT:
        case GameEventType::CONNECTION_OVER:
        case GameEventType::REPLAY_RUN_UP:
            return false;
        default:
            return true;
    }
}

bool Shown(int32_t kind) {
    // The reverse of Drawn: only the kinds listed pass, and a new one stays hidden until it is
    // added.
    switch (static_cast<TextEventKind>(kind)) {
        case TextEventKind::CHAT:
        case TextEventKind::PLAYER_PRESENT:
        case TextEventKind::PLAYER_JOINED:
        case TextEventKind::NO_TABLE:
        case TextEventKind::LINK_STATUS:
            return true;
        default:
            return false;  // the recording host's own link and gateway
    }
}

}  // namespace

CReplayPlayer::CReplayPlayer(ReplayFile file, IEventSink& screen, ISoundSink& sound,
                             std::function<void()> resetScreen)
    : file_(std::move(file)), screen_(screen), sound_(sound), resetScreen_(std::move(resetScreen)) {
    // One pass finds the recorder's table, where the first valid OWN_TABLE wins, and the moments
    // worth jumping to. highlights_ comes out sorted because the records are, and
    // SeekToNextHighlight's binary search relies on that.
    for (const ReplayRecord& r : file_.records) {
        if (r.kind != ReplayRecordKind::GameEvent) continue;
        if (r.event.type == GameEventType::OWN_TABLE && ownTable_ < 0)
            ownTable_ = r.event.Table();
        if (r.event.type == GameEventType::SPELL_CAST || r.event.type == GameEventType::COMBO)
            highlights_.push_back(r.timeMs);
    }
}

uint32_t CReplayPlayer::Length() const {
    return file_.records.empty() ? 0 : file_.records.back().timeMs;
}

std::vector<int> CReplayPlayer::Tables() const {
    // The set drops duplicates and gives ascending order. Table numbers read from the file are
    // range-checked before they are offered as views.
    std::set<int> tables;
    if (ownTable_ >= 0) tables.insert(ownTable_);
    for (const ReplayRecord& r : file_.records) {
        if (r.kind == ReplayRecordKind::Snapshot && r.table >= 0 && r.table < TABLE_COUNT) tables.insert(r.table);
        if (r.kind == ReplayRecordKind::GameEvent && r.event.type == GameEventType::SEAT_TAKEN &&
            r.event.Table() >= 0 && r.event.Table() < TABLE_COUNT)
            tables.insert(r.event.Table());
    }
    return {tables.begin(), tables.end()};
}

void CReplayPlayer::SetSpeed(double speed) { speed_ = std::clamp(speed, MIN_SPEED, MAX_SPEED); }

void CReplayPlayer::Update(uint32_t elapsedMs) {
    if (paused_ || AtEnd()) return;
    // The fraction of a millisecond is carried to the next call, or playback would drift. At speed
    // 1.5, two updates of 15 ms give 22.5 and then 23.0, so steps of 22 and 23.
    carryMs_ += elapsedMs * speed_;
    const uint32_t step = static_cast<uint32_t>(carryMs_);
    carryMs_ -= step;
    PlayUpTo(position_ + step, true);
}

void CReplayPlayer::Seek(uint32_t ms) {
    ms = std::min(ms, Length());
    // Going forward continues from next_; only a target behind us needs the run from the start.
    if (ms < position_) Restart();
    RunUpTo(ms);
}

void CReplayPlayer::RunUpTo(uint32_t ms) {
    // The two marks must stay paired around the run, so that the screen can tell catching up from
    // playing. No sound is played in between, or all the skipped effects would come at once.
    screen_.RaiseEvent(MakeGameEvent(Code(GameEventType::REPLAY_RUN_UP), 1));
    PlayUpTo(ms, false);
    screen_.RaiseEvent(MakeGameEvent(Code(GameEventType::REPLAY_RUN_UP), 0));
}

void CReplayPlayer::SeekBy(int64_t deltaMs) {
    // Signed 64-bit, so that a step back past the start does not wrap: from 3000 ms, -5000 gives
    // -2000, which becomes 0.
    const int64_t target = std::clamp<int64_t>(int64_t(position_) + deltaMs, 0, Length());
    Seek(static_cast<uint32_t>(target));
}

bool CReplayPlayer::SeekToNextHighlight() {
    // The next one is shown from HIGHLIGHT_LEAD_MS before it, so that it is seen happening;
    // one we already stand before is behind us.
    const auto next =
        std::upper_bound(highlights_.begin(), highlights_.end(), position_ + HIGHLIGHT_LEAD_MS);
    if (next == highlights_.end()) return false;
    // The highlight found lies more than the lead after position_, so the subtraction cannot wrap
    // and the target is ahead, with no Restart needed. With a lead of 2000 ms and standing at
    // 10000, a highlight at 12000 is passed over and one at 12500 is shown from 10500.
    RunUpTo(*next - HIGHLIGHT_LEAD_MS);
    return true;
}

void CReplayPlayer::SetPointOfView(int table) {
    // -1 stands for the recorder's own view, so choosing its table means the same as choosing
    // none.
    if (table == ownTable_) table = -1;
    if (table == viewTable_) return;
    viewTable_ = table;
    // Saved because Restart sets position_ to 0. The round is run again up to here since the
    // screen was filled for the former view.
    const uint32_t at = position_;
    Restart();
    RunUpTo(at);
}

void CReplayPlayer::Restart() {
    if (resetScreen_) resetScreen_();
    // Another table's view takes the big slot from the start, before the layout is made,
    // whether or not the recording had a table of its own (a server's watcher has none).
    if (viewTable_ >= 0) screen_.RaiseEvent(MakeGameEvent(Code(GameEventType::OWN_TABLE), -1, viewTable_));
    // These go back together, since next_, position_ and ownBlocks_ describe the same moment. The
    // chosen view, speed and pause are kept.
    next_ = 0;
    position_ = 0;
    carryMs_ = 0;
    ownBlocks_.clear();
    ownTableChanged_ = false;
}

void CReplayPlayer::PlayUpTo(uint32_t ms, bool withSound) {
    while (next_ < file_.records.size() && file_.records[next_].timeMs <= ms) {
        Deliver(file_.records[next_], withSound);
        ++next_;
    }
    // Shown once after the loop and not per block event, so a long run-up draws the recorder's
    // table a single time.
    if (ownTableChanged_) ShowOwnTableAsSnapshot();
    // Stops at the round's end and never moves backwards.
    position_ = std::max(position_, std::min(ms, Length()));
}

bool CReplayPlayer::OwnTableEvent(const GameEventRecord& e) const {
    switch (static_cast<GameEventType>(e.type)) {
        case GameEventType::BLOCK_ADDED:
            return e.Table() == ownTable_;
        case GameEventType::BLOCK_REMOVED:
            return e.Table() == ownTable_;
        case GameEventType::BLOCK_MOVED:
            return e.Table() == ownTable_;
        case GameEventType::BLOCK_RECOLOURED:
            return e.Table() == ownTable_;
        default: return false;
    }
}

void CReplayPlayer::TrackOwnTable(const GameEventRecord& e) {
    switch (static_cast<GameEventType>(e.type)) {
        case GameEventType::BLOCK_ADDED:
            // Keyed by block id, because later moves, recolourings and removals name the block by
            // it.
            ownBlocks_[e.BlockId()] = {e.Column(), e.Row(), e.BlockCode()};
            break;
        case GameEventType::BLOCK_REMOVED:
            ownBlocks_.erase(e.BlockId());
            break;
        case GameEventType::BLOCK_MOVED: {
            auto it = ownBlocks_.find(e.BlockId());
            // A move for an id not on the table is skipped; indexing the map would create a block
            // from nothing.
            if (it != ownBlocks_.end())
                it->second.column = e.Column(), it->second.row = e.Row();
            break;
        }
        case GameEventType::BLOCK_RECOLOURED: {
            auto it = ownBlocks_.find(e.BlockId());
            if (it != ownBlocks_.end())
                it->second.code = e.BlockCode();
            break;
        }
        default: return;
    }
    ownTableChanged_ = true;
}

void CReplayPlayer::ShowOwnTableAsSnapshot() {
    ownTableChanged_ = false;
    if (viewTable_ < 0 || ownTable_ < 0) return;
    uint8_t cells[SNAPSHOT_CELLS];
    // 0xFF marks a cell without a block, which is why codes are clamped to 0xFE below: a code of
    // 300 becomes 254 and cannot pass for an empty cell.
    std::fill(cells, cells + SNAPSHOT_CELLS, 0xFF);
    for (const auto& [id, b] : ownBlocks_) {
        // A position outside the table would write beyond cells. The index runs column by column:
        // with 15 rows, column 2, row 3 is cell 33.
        if (b.column < 0 || b.column >= TABLE_COLUMNS || b.row < 0 || b.row >= TABLE_ROWS)
            continue;
        cells[b.column * TABLE_ROWS + b.row] = static_cast<uint8_t>(std::clamp(b.code, 0, 0xFE));
    }
    screen_.ShowTableSnapshot(cells, ownTable_);
}

void CReplayPlayer::Deliver(const ReplayRecord& r, bool withSound) {
    const bool otherView = viewTable_ >= 0;
    switch (r.kind) {
        case ReplayRecordKind::GameEvent: {
            // A copy, because the fields changed below must stay as recorded in file_ for the next
            // run or another view.
            GameEventRecord e = r.event;
            if (!Drawn(e.type)) return;
            // A cast's moment tells the screen its bursts: the record's, however it is sought.
            if (e.type == GameEventType::SPELL_CAST)
                e.HeardAtMs() = static_cast<int32_t>(r.timeMs % 0x7FFFFFFF) + 1;
            if (otherView) {
                if (OwnTableEvent(e)) {
                    TrackOwnTable(e);
                    return;
                }
                if (OnlyAboutTheRecorder(e.type)) return;
                // A watcher's recording: the table it looked at is not the one viewed now.
                if (e.type == GameEventType::VIEW_TABLE) return;
                // Only the recorder's own win or loss is held back; another player's loss and the
                // end of the round still reach the screen.
                if (e.type == GameEventType::GAME_OVER &&
                    (e.OverCase() == GameOverCase::WE_WON || e.OverCase() == GameOverCase::WE_LOST))
                    return;
                // Renamed to the viewed table, or the recorder's would take back the big slot that
                // Restart gave away.
                if (e.type == GameEventType::OWN_TABLE)
                    e.Table() = viewTable_;
                // The winner is everyone's news; the place was the recording player's.
                if (e.type == GameEventType::ROUND_RESULT)
                    e.Place() = e.WeWon() = 0;
            } else if (OwnTableEvent(e)) {
                // The screen gets these events directly in this view, so the flag is cleared and
                // no snapshot follows.
                TrackOwnTable(e);
                ownTableChanged_ = false;
            }
            screen_.RaiseEvent(e);
            break;
        }
        case ReplayRecordKind::TextEvent:
            if (Shown(r.text.kind)) screen_.RaiseTextEvent(r.text);
            break;
        case ReplayRecordKind::Counters:
            // Counters belong to the recorder and would be wrong beside another table.
            if (!otherView) screen_.SetCounters(r.numbers[0], r.numbers[1], r.numbers[2]);
            break;
        case ReplayRecordKind::Snapshot:
            screen_.ShowTableSnapshot(r.cells, r.table);
            break;
        case ReplayRecordKind::Sound:
            // Music is the player's own choice; effects follow the replay when it plays on.
            if (withSound && r.numbers[0] == ISoundSink::PLAY_SAMPLE)
                sound_.Play(r.numbers[0], r.numbers[1]);
            break;
    }
}
