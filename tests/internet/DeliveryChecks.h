// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a player must hear of another across a broken link: every cast and chat line
// exactly once, in the order sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GameEvents.h"
#include "NetplayFixture.h"
#include "SpellCatalogue.h"

namespace delivery {

using namespace std::chrono_literals;
constexpr int32_t LSD = Code(SpellKind::LSD);  // offensive: the server picks a target
constexpr int32_t LUNAR_GRAVITY = Code(SpellKind::LUNAR_GRAVITY);  // defensive: on the caster

// Each of `lines` sent by `from` arrives at `to` exactly once, in the order sent.
inline void ExpectChatOnceInOrder(CNetPlayer& to, const std::string& from,
                                  const std::vector<std::string>& lines,
                                  std::chrono::milliseconds wait = 60s) {
    const std::string last = from + "> " + lines.back();
    ASSERT_TRUE(to.sink.WaitFor(
        [&](const SinkState& s) { return s.CountText(TextEventKind::CHAT, last) > 0; }, wait))
        << to.name << " never heard " << last;
    std::vector<std::string> heard;
    for (const TextEventRecord& t : to.sink.Copy().texts)
        if (t.kind == static_cast<int32_t>(TextEventKind::CHAT) &&
            t.text.rfind(from + "> ", 0) == 0)
            heard.push_back(t.text);
    std::vector<std::string> sent;
    for (const std::string& l : lines) sent.push_back(from + "> " + l);
    EXPECT_EQ(heard, sent) << to.name;
}
// `p` gains six spells (three of each kind) and casts them all at the server's choice;
// what it cast, in order.
inline std::vector<int32_t> GainAndCast(CNetPlayer& p) {
    const size_t before = p.sink.Copy().Count(GameEventType::SPELL_GAINED);
    for (int x = 0; x < 3; ++x) p.engine.PlaceBlock(x, TABLE_ROWS - 1, LSD);
    for (int x = 4; x < 7; ++x) p.engine.PlaceBlock(x, TABLE_ROWS - 1, LUNAR_GRAVITY);
    p.engine.KeyAction(PlayerAction::FAST_DROP, 0);
    std::vector<int32_t> cast;
    if (!p.sink.WaitFor([&](const SinkState& s) {
            return s.Count(GameEventType::SPELL_GAINED) >= before + 6;
        })) {
        ADD_FAILURE() << p.name << " gained no spells";
        return cast;
    }
    p.engine.KeyAction(PlayerAction::FAST_DROP, 1);
    std::vector<int32_t> pile;
    while (!(pile = p.engine.SpellPile()).empty()) {
        cast.push_back(pile.back());
        p.engine.KeyAction(PlayerAction::CAST, TARGET_AUTO, p.engine.IsTopSpellDefensive());
    }
    return cast;
}
inline void ExpectCastsOnceInOrder(const CNetPlayer& to, const CNetPlayer& from,
                                   const std::vector<std::vector<int32_t>>& batches) {
    std::vector<int32_t> sent;
    for (const auto& b : batches) sent.insert(sent.end(), b.begin(), b.end());
    const int32_t caster = from.Id();
    auto seen = [&](const SinkState& s) {
        std::vector<int32_t> kinds;
        for (const GameEventRecord& e : s.events)
            if (e.type == static_cast<int32_t>(GameEventType::SPELL_CAST) && e.Caster() == caster)
                kinds.push_back(e.Spell());
        return kinds;
    };
    to.sink.WaitFor([&](const SinkState& s) { return seen(s).size() >= sent.size(); }, 60s);
    std::this_thread::sleep_for(500ms);  // a duplicate would come right behind
    EXPECT_EQ(seen(to.sink.Copy()), sent) << to.name << " saw " << from.name << "'s casts";
}

}  // namespace delivery
