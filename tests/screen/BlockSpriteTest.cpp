/*
 * Checks how blocks and their splinters look and move: pulse, drops, visibility, bursts, shake,
 * vortex and the single-colour picture. Each test calls EnterGame before it adds sprites. Some
 * then drive a sprite directly through Update and DrawPosition; others send an Event or run a
 * whole Frame, so the screen's own handling is covered too. The state in screen->Effects() is
 * shared by the sprites, which lets a test set a clock there and see it in their zoom or position.
 */
#include <cmath>

#include "CParticleSprite.h"
#include "CSkin.h"
#include "CSkinImage.h"
#include "ScreenFixture.h"

TEST_F(ScreenTest, PulseFollowsTheBlockCode) {
    // The codes sit on the edges of the groups: 6 is the last without a pulse, 7 to 13 pulse both
    // ways, 14 to 20 vertically, and from 21 on horizontally, however large the code.
    struct Case {
        int32_t code, pulse;
    } cases[] = {{6, CBlockSprite::PULSE_NONE},     {7, CBlockSprite::PULSE_BOTH},
                 {13, CBlockSprite::PULSE_BOTH},    {14, CBlockSprite::PULSE_VERTICAL},
                 {20, CBlockSprite::PULSE_VERTICAL}, {21, CBlockSprite::PULSE_HORIZONTAL},
                 {666, CBlockSprite::PULSE_HORIZONTAL}};
    EnterGame(0, 1);
    for (const Case& c : cases) {
        // The code doubles as the sprite's id, so the lookups below can find a block by its code.
        CBlockSprite* s = elements->AddBlockSprite(1, 5, c.code, 0, c.code);
        EXPECT_EQ(s->PulseKind(), c.pulse) << c.code;
    }
    // The zoom follows the animation clock: at t = pi/8 |cos 4t| is 0.
    screen->Effects().animClock = M_PI / 8;
    CBlockSprite* both = elements->FindBlockSprite(0, 7);
    CBlockSprite* plain = elements->FindBlockSprite(0, 6);
    both->Update(0);
    plain->Update(0);
    EXPECT_EQ(both->Zoom(), 65);
    EXPECT_EQ(plain->Zoom(), 100);
    // The stronger spells' beat never makes a sliver of the block and its symbol.
    for (int32_t code : {14, 21}) {
        CBlockSprite* s = elements->FindBlockSprite(0, code);
        int smallest = 100;
        // Steps through a full turn of the clock, finely enough to come near the lowest point of
        // the beat, about 70.
        for (double t = 0; t < 2 * M_PI; t += 0.01) {
            screen->Effects().animClock = t;
            s->Update(0);
            smallest = std::min(smallest, static_cast<int>(s->Zoom()));
        }
        EXPECT_GE(smallest, 69) << code;
        EXPECT_LE(smallest, 71) << code;
    }
}

TEST_F(ScreenTest, OneRowMoveAnimatesOtherMovesJump) {
    EnterGame(0, 1);
    CBlockSprite* s = elements->AddBlockSprite(3, 5, 1, 0, 9);
    elements->MoveBlockSprite(9, 0, 3, 6, 400);
    EXPECT_EQ(s->Motion(), CBlockSprite::MOTION_DROP);
    // The row changes at once; only the drawn position lags behind while the drop runs.
    EXPECT_EQ(s->Row(), 6);
    // 0.2 s of a 400 ms drop is half way, so the block is drawn midway between the two rows. The
    // next 0.25 s overruns the end and brings it to rest.
    s->Update(0.2);
    const int y5 = elements->CellY(3, 5, 0), y6 = elements->CellY(3, 6, 0);
    EXPECT_NEAR(s->AnimatedY(), (y5 + y6) / 2, 1);
    int32_t x = 0, y = 0;
    s->DrawPosition(x, y);
    EXPECT_EQ(y, s->AnimatedY());
    s->Update(0.25);
    EXPECT_EQ(s->Motion(), CBlockSprite::MOTION_CELL);

    elements->MoveBlockSprite(9, 0, 3, 8, 400);  // two rows
    EXPECT_EQ(s->Motion(), CBlockSprite::MOTION_CELL);
    EXPECT_EQ(s->Row(), 8);
    elements->MoveBlockSprite(9, 0, 4, 8, 400);  // sideways
    EXPECT_EQ(s->Motion(), CBlockSprite::MOTION_CELL);
    EXPECT_EQ(s->Column(), 4);
    elements->MoveBlockSprite(99, 0, 0, 0, 400);  // unknown id: ignored
    EXPECT_EQ(s->Column(), 4);
}

TEST_F(ScreenTest, DropIntoRowOneStaysHiddenIntoRowTwoShowsWhileAGameRuns) {
    EnterGame(0, 1);
    CBlockSprite* s = elements->AddBlockSprite(2, 0, 3, 0, 1);
    s->Update(0.001);
    EXPECT_FALSE(s->IsVisible()) << "row 0 at rest is above the table";
    s->StartDrop(350);
    s->Update(0.01);
    EXPECT_FALSE(s->IsVisible()) << "dropping into row 1";
    // Half a second outlasts the 350 ms drop, so the block rests in row 1 before the second drop
    // begins.
    s->Update(0.5);
    s->StartDrop(350);
    s->Update(0.01);
    EXPECT_TRUE(s->IsVisible()) << "dropping into row 2";

    screen->SetGameRunning(false);
    // This block also drops from row 1 into row 2, which showed the one above; the stopped game is
    // what keeps it hidden.
    CBlockSprite* t = elements->AddBlockSprite(4, 1, 3, 0, 2);
    t->SetVisible(false);
    t->StartDrop(350);
    t->Update(0.01);
    EXPECT_FALSE(t->IsVisible()) << "no game running";
}

TEST_F(ScreenTest, ClearedBlockBurstsOnlyOnTheLocalTable) {
    EnterGame(0, 4);
    elements->AddBlockSprite(2, 10, 1, 0, 1);
    // The same id on another table is a different block: each removal below names its table as
    // well.
    elements->AddBlockSprite(2, 10, 1, 3, 1);
    Event(Code(GameEventType::BLOCK_REMOVED), 1, 0, 0);
    EXPECT_EQ(ParticleCount(), 20u);
    Event(Code(GameEventType::BLOCK_REMOVED), 1, 3, 0);
    EXPECT_EQ(ParticleCount(), 20u);
    // Both removals are heard, though only the one on our table throws splinters.
    EXPECT_EQ(sounds.samples, (std::vector<int>{3, SoundSample::CLEARED, SoundSample::CLEARED}));
    EXPECT_TRUE(elements->TableSprites(0).empty());
    EXPECT_TRUE(elements->TableSprites(3).empty());

    struct Case {
        int32_t reason;
        size_t particles;
        bool removed;
    } reasons[] = {{1, 3, true}, {2, 0, true}, {3, 60, true}, {4, 0, false}, {-1, 0, false}};
    for (const Case& c : reasons) {
        // Splinters of earlier reasons are still in the list, so only the increase is compared.
        const size_t before = ParticleCount();
        elements->AddBlockSprite(1, 9, 2, 0, 50);
        Event(Code(GameEventType::BLOCK_REMOVED), 50, 0, c.reason);
        EXPECT_EQ(ParticleCount() - before, c.particles) << "reason " << c.reason;
        EXPECT_EQ(elements->FindBlockSprite(0, 50) == nullptr, c.removed) << "reason " << c.reason;
        // Reasons 4 and -1 leave block 50 in place; clearing the table lets the next case use the
        // id again.
        elements->RemoveTableSprites(0);
    }
}

TEST_F(ScreenTest, ParticlesLiveLongerUnderLunarGravityAndRemoveThemselves) {
    EnterGame(0, 1);
    auto lifetimes = [this]() {
        std::vector<double> out;
        // The draw list mixes kinds of elements, so the splinters are picked out by type.
        h->lists.drawList.ForEach([&out](CScreenElement* e) {
            if (auto* p = dynamic_cast<CParticleSprite*>(e)) out.push_back(p->Lifetime());
        });
        return out;
    };
    struct Case {
        int32_t gravityEvent;
        double shortest, longest;
    } cases[] = {{Code(GameEventType::LUNAR_GRAVITY), 3.0, 4.0},
                 {Code(GameEventType::GRAVITY_END), 1.0, 2.0},
                 {Code(GameEventType::MARS_GRAVITY), 1.0, 2.0}};
    for (const Case& c : cases) {
        Event(c.gravityEvent);
        elements->AddBlockSprite(2, 10, 1, 0, 1);
        Event(Code(GameEventType::BLOCK_REMOVED), 1, 0, 0);
        for (double l : lifetimes()) EXPECT_TRUE(l >= c.shortest && l < c.longest) << l;
        // Lifetimes stay below `longest`, so one frame of that length ends them all and the next
        // case starts with none.
        h->Frame(c.longest);
        EXPECT_EQ(ParticleCount(), 0u);
    }
}

TEST_F(ScreenTest, ParticleThrownStraightUpRisesThenFalls) {
    EnterGame(0, 1);
    const int32_t startY = elements->CellY(3, 7, 0);
    // Screen y grows downwards, so an angle of -pi/2 points up.
    CParticleSprite* p = AddToDrawList(
        h->lists, MakeElement<CParticleSprite>(*elements, -M_PI / 2, 20, 5.0, 3, 7, 0, 9.81), true);
    // The gravity of 9.81 is kept as a whole number, which the sums below rely on.
    EXPECT_EQ(p->Gravity(), 9);
    p->Update(0.1);  // T = 1: up by the speed, back by half the gravity
    EXPECT_EQ(p->Y(), startY - 15);  // trunc(-20 + 4.5)
    EXPECT_EQ(p->X(), elements->CellX(3, 7, 0));
    // T counts tenths of a second since the throw: 20 * 6 = 120 up against 9 * 36 / 2 = 162 down
    // leaves it 42 below the start.
    p->Update(0.5);  // T = 6: -120 + 162
    EXPECT_GT(p->Y(), startY);
}

TEST_F(ScreenTest, ShakenAndTurnedBlocksAndParticlesStayInsideTheTable) {
    EnterGame(0, 1);
    const GfxRect area = elements->TableArea(0);
    // The distance between neighbouring cells serves as the block's size, to check its right and
    // bottom edges too.
    const int32_t cellW = elements->CellX(1, 0, 0) - elements->CellX(0, 0, 0);
    const int32_t cellH = elements->CellY(0, 1, 0) - elements->CellY(0, 0, 0);
    // Blocks in the corners, shaken at the shake's strongest, then turned.
    CBlockSprite* corners[] = {elements->AddBlockSprite(1, 0, 2, 0, 1),
                               elements->AddBlockSprite(2, 6, 14, 0, 2)};
    for (int effect : {0, 1}) {
        Event(Code(GameEventType::SCREEN_EFFECT), effect);
        screen->Effects().jitter.clock = JITTER_END_CLOCK - 1;
        // The shake takes a random step at each draw, so one draw would prove little; many are
        // tried.
        for (int draw = 0; draw < 200; ++draw) {
            for (CBlockSprite* b : corners) {
                int32_t x = 0, y = 0;
                b->DrawPosition(x, y);
                ASSERT_TRUE(x >= area.left && x + cellW <= area.right && y >= area.top && y + cellH <= area.bottom)
                    << "effect " << effect << " at " << x << "," << y;
            }
        }
    }
    // A splinter thrown sideways from the edge column is drawn only while it is inside.
    CParticleSprite* p = AddToDrawList(
        h->lists, MakeElement<CParticleSprite>(*elements, M_PI, 20, 5.0, 0, 7, 0, 0.0), true);
    p->SetPicture(elements->BlockImage(1, 0));
    ASSERT_NE(p->Picture(), nullptr);
    EXPECT_TRUE(p->InsideTable());
    p->Update(0.2);  // two tenths: 40 pixels to the left of the table's first column
    EXPECT_FALSE(p->InsideTable());
}

TEST_F(ScreenTest, ShakeAndVortexClocksRunOnlyWhileBlocksDrop) {
    EnterGame(0, 1);
    CBlockSprite* s = elements->AddBlockSprite(2, 10, 1, 0, 1);
    Event(Code(GameEventType::SCREEN_EFFECT), 0);
    Event(Code(GameEventType::SCREEN_EFFECT), 1);
    // Five seconds pass with the block at rest, and both clocks must stay at 0.
    for (int i = 0; i < 10; ++i) h->Frame(0.5);
    EXPECT_TRUE(screen->Effects().jitter.active);
    EXPECT_TRUE(screen->Effects().vortex.active);
    EXPECT_EQ(screen->Effects().jitter.clock, 0.0);
    s->StartDrop(1000);
    h->Frame(0.25);
    EXPECT_DOUBLE_EQ(screen->Effects().jitter.clock, 0.25);
    EXPECT_DOUBLE_EQ(screen->Effects().vortex.clock, 0.25);
    // The vortex ends itself at 30 on a draw; the falling piece never circles.
    screen->Effects().vortex.clock = 30;
    // A frame of no length moves no clock, so it is the draw that ends the vortex.
    h->Frame(0);
    EXPECT_FALSE(screen->Effects().vortex.active);
    Event(Code(GameEventType::GAME_OVER), 2);
    EXPECT_FALSE(screen->Effects().jitter.active);
}

TEST_F(ScreenTest, XtasyDrawsSmallTablesWithTheLocalSizesPicture) {
    EnterGame(0, 16);
    // If both tables used the same size of picture, the comparison below could not tell which one
    // was drawn.
    ASSERT_NE(elements->SlotSizeSet(0), elements->SlotSizeSet(9));
    CBlockSprite* small = elements->AddBlockSprite(3, 8, 2, 9, 1);
    Event(Code(GameEventType::XTASY), 0);  // counter 1: colour 1
    int32_t x = 0, y = 0;
    small->DrawPosition(x, y);
    h->DrawBackBuffer();
    CSkinImage* big = elements->BlockImage(1, 0);
    ASSERT_TRUE(big->Loaded());
    const int cx = big->Width() / 2, cy = big->Height() / 2;
    // The block has code 2, so finding the middle pixel of colour 1's large picture shows that
    // both colour and size were replaced.
    EXPECT_EQ(h->device->ReadPixel(x + cx, y + cy), big->Surface()->PixelAt(cx, cy));
    Event(Code(GameEventType::XTASY), 1);
    EXPECT_FALSE(screen->Effects().singleColour.active);
}
