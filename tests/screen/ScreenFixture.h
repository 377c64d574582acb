#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CBlockSprite.h"
#include "CHeadlessScreen.h"
#include "ISoundSink.h"

// The default skin's game screen, offscreen, with a recording sound sink.
class ScreenTest : public ::testing::Test {
protected:
    struct Sounds : ISoundSink {
        std::vector<int> samples;
        void Play(int kind, int number) override {
            if (kind == PLAY_SAMPLE) samples.push_back(number);
        }
    };

    void SetUp() override;
    void Event(int32_t type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
               int32_t a5 = 0);
    void Text(int32_t kind, int32_t a, const std::string& text);
    // Game start, own table `table`, `count` tables laid out.
    void EnterGame(int32_t table, int32_t count);
    // Texts of the chat zone, newest first.
    std::vector<std::string> ChatLines() const;
    std::vector<std::string> PlayerLines() const;
    size_t DrawListSize() const { return h->lists.drawList.Size(); }
    size_t ParticleCount() const;

    std::unique_ptr<CHeadlessScreen> h;
    CGameScreen* screen = nullptr;
    CSkinElements* elements = nullptr;
    Sounds sounds;
};

std::string RuntimeFolder();
