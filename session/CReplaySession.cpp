/*
 * Turns the program loop's clock into replay time and key presses into player commands. Advance
 * feeds the player the time passed since the previous call; the other methods read the player's
 * current state and set a new one, so pause, speed and viewpoint are stored only there.
 */
#include "CReplaySession.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Minutes are not split into hours: 75000 ms gives "1:15" and 3725000 ms gives "62:05".
std::string Clock(uint32_t ms) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u", ms / 60000, (ms / 1000) % 60);
    return text;
}

}  // namespace

CReplaySession::CReplaySession(const SessionServices& services, ReplayFile file,
                               std::function<void()> resetScreen)
    : player(std::move(file), services.events, services.sound, std::move(resetScreen)) {}

void CReplaySession::Advance(uint64_t nowMs) {
    // The first call only sets the reference time; without it, the whole clock value would count
    // as elapsed.
    if (!started) {
        started = true;
        lastMs = nowMs;
        player.Update(0);  // the seating and the start, at once
        return;
    }
    // A clock that steps back counts as no time, where the unsigned subtraction would wrap to a
    // huge value.
    const uint64_t elapsed = nowMs > lastMs ? nowMs - lastMs : 0;
    lastMs = nowMs;
    // A long stall (the window dragged, the machine asleep) is not played as one jump.
    player.Update(static_cast<uint32_t>(std::min<uint64_t>(elapsed, 250)));
}

void CReplaySession::TogglePause() { player.SetPaused(!player.Paused()); }
void CReplaySession::Faster() { player.SetSpeed(player.Speed() * 2); }
void CReplaySession::Slower() { player.SetSpeed(player.Speed() / 2); }
// Widened before multiplying, so large jumps don't overflow int.
void CReplaySession::SeekBy(int seconds) { player.SeekBy(int64_t(seconds) * 1000); }
void CReplaySession::NextHighlight() { player.SeekToNextHighlight(); }

void CReplaySession::NextPointOfView() {
    const std::vector<int> tables = player.Tables();
    if (tables.empty()) return;
    // A negative point of view means the recording player's own, so cycling starts from that
    // table.
    const int current = player.PointOfView() < 0 ? player.RecordingTable() : player.PointOfView();
    auto at = std::find(tables.begin(), tables.end(), current);
    // With tables 0, 2 and 3, 2 leads to 3 and 3 wraps to 0; a table not in the list also leads to
    // the first.
    const int next = (at == tables.end() || at + 1 == tables.end()) ? tables.front() : *(at + 1);
    player.SetPointOfView(next);
}

std::string CReplaySession::StatusLine() const {
    char speed[16];
    std::snprintf(speed, sizeof speed, "%g", player.Speed());
    const int view = player.PointOfView() < 0 ? player.RecordingTable() : player.PointOfView();
    std::string line = std::string("Replay x") + speed + "  " + Clock(player.Position()) + " / " +
                       Clock(player.Length());
    // Tables count from 0 inside and from 1 on screen; a negative one is left out.
    if (view >= 0) line += ", table " + std::to_string(view + 1);
    if (player.PointOfView() < 0) line += " (recording player)";
    if (player.Paused()) line += " (paused)";
    if (player.AtEnd()) line += " (end)";
    return line;
}
