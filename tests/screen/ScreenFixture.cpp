/*
 * Drives the offscreen game screen for the tests. SetUp builds it and keeps borrowed pointers into
 * it, which stay valid only while h lives. Event and Text then feed it one record at a time, and
 * the remaining helpers read back what its zones and draw list hold.
 */
#include "ScreenFixture.h"

#include "CMessageZone.h"
#include "CParticleSprite.h"

std::string RuntimeFolder() { return MIVARA_RUNTIME_DIR; }

void ScreenTest::SetUp() {
    h = std::make_unique<CHeadlessScreen>(RuntimeFolder(), "Mivara 800-600");
    // A failed ASSERT leaves SetUp at once and gtest then skips the test body, so no test runs
    // with a null screen.
    ASSERT_TRUE(h->Ok()) << h->Error();
    ASSERT_GT(h->skin.general.screenx, 0) << "the generated skins are missing: make build";
    screen = h->screen.get();
    elements = &screen->Elements();
    screen->SetSound(&sounds);
}

void ScreenTest::Event(int32_t type, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    screen->OnGameEvent(MakeGameEvent(type, a1, a2, a3, a4, a5));
    screen->EndOfBatch();  // one event, one drain
}

void ScreenTest::Text(int32_t kind, int32_t a, const std::string& text) {
    TextEventRecord r;
    r.kind = kind;
    r.a = a;
    r.text = text;
    screen->OnTextEvent(r);
    screen->EndOfBatch();
}

void ScreenTest::EnterGame(int32_t table, int32_t count) {
    Event(Code(GameEventType::GAME_START));
    Event(Code(GameEventType::OWN_TABLE), -1, table, count);
    Event(Code(GameEventType::TABLE_COUNT), count);
}

std::vector<std::string> ScreenTest::ChatLines() const {
    std::vector<std::string> out;
    for (const auto& line : screen->Elements().ChatZone()->Lines()) out.push_back(line.text);
    return out;
}

std::vector<std::string> ScreenTest::PlayerLines() const {
    std::vector<std::string> out;
    for (const auto& line : screen->Elements().PlayersZone()->Lines()) out.push_back(line.text);
    return out;
}

size_t ScreenTest::ParticleCount() const {
    size_t n = 0;
    h->lists.drawList.ForEach([&n](CScreenElement* e) {
        // The draw list mixes element types, so the cast picks out the particles, including any
        // derived from them.
        if (dynamic_cast<CParticleSprite*>(e)) ++n;
    });
    return n;
}
