// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPlayerNames.h"

#include <algorithm>

#include "CMessageZone.h"
#include "CSkin.h"
#include "CSkinElements.h"
#include "CTextElement.h"
#include "FallbackText.h"

namespace {
// After a watcher's name in the players list.
constexpr const char* WATCHER_SUFFIX = " (watching)";
}  // namespace

// The flag is lowered before the names are shown, so a batch with many roster changes costs one
// Refresh and a batch with none costs nothing.
void CPlayerNames::EndOfBatch() {
    if (!due) return;
    due = false;
    Refresh();
}

// The zone is emptied here as well, because Refresh returns early while the labels are not
// maintained and would leave the old list standing.
void CPlayerNames::Clear() {
    roster.ClearRoster();
    if (CMessageZone* zone = elements.PlayersZone()) zone->Empty();
    Refresh();
}

std::string CPlayerNames::ClippedName(int32_t slot, CTextElement* label, const std::string& name) const {
    // A name ends before the table number beside it, else at the table's right edge.
    const SkinSizeSet& set = skin.SizeSet(elements.SlotSizeSet(slot));
    // Pixels from the name's left edge to the right edge of the slot's last column.
    int32_t room = set.startx + CSkinElements::COLUMNS * set.xspaccing - set.name.x;
    // The number limits the name only when it is shown, lies to its right and overlaps its row:
    // with name.y 10 and yspaccing 20, a number at y 25 counts, one at y 30 does not.
    if (set.tabnum.show && set.tabnum.x > set.name.x && set.tabnum.y < set.name.y + set.yspaccing &&
        set.name.y < set.tabnum.y + set.yspaccing)
        room = std::min(room, set.tabnum.x - set.name.x - NAME_GAP);
    if (room <= 0) return name;
    // Declared outside the branch so that the font taken from it stays held until Ellipsize has
    // measured with it.
    fonts::FontRef fallback;
    TTF_Font* font = label->Font();
    if (!font) {
        fallback = fonts::DefaultFont();
        font = fallback.get();
    }
    return fonts::Ellipsize(font, name, room);
}

void CPlayerNames::Refresh() {
    if (!labelsOn) return;
    ++refreshes;
    auto setLabel = [this](int32_t slot, const std::string& text) {
        if (!elements.ShowsNames(slot)) return;
        if (CTextElement* label = elements.NameLabel(slot)) {
            label->SetText(text.empty() ? text : ClippedName(slot, label, text));
            label->Create();
        }
    };
    // Every label is blanked first, so a player who left or changed tables leaves no name behind.
    for (int32_t s = 0; s < elements.TableCount() && s < SKIN_SLOTS; ++s) setLabel(s, "");
    CMessageZone* zone = elements.PlayersZone();
    if (zone) zone->Clear();
    // The zone shows the line added last on top: oldest first in, the newest player on top,
    // and the watchers below the players.
    const std::list<PlayerRecord>& records = roster.Records();
    if (zone)
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->watcher && it->table < 0 && !it->name.empty())
                zone->AddLine(it->name + WATCHER_SUFFIX, static_cast<int32_t>(elements.PlayersColour()), 1);
    // Going from oldest to newest also means that, should two records share a table, the newer
    // one's name stays on the label.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const PlayerRecord& r = *it;
        // A record may have a seat before its name, or a name before its seat; it is listed as a
        // player once it has both.
        if (r.table < 0 || r.table >= CSkinElements::TABLES || r.name.empty()) continue;
        const int32_t slot = elements.TableToSlot(r.table);
        if (zone)
            zone->AddLine(r.name + " (" + std::to_string(slot + 1) + ")",
                          static_cast<int32_t>(elements.PlayersColour()), 1);
        setLabel(slot, r.name);
    }
}
