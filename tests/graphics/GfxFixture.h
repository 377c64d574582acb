// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A display on SDL's offscreen driver with the software renderer, and small picture files
// written by the tests themselves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDisplayDevice.h"
#include "CMessageBoxes.h"
#include "GraphicsResult.h"
#include "ScreenLists.h"

// Packs as 0x00RRGGBB, the order WriteBmp takes apart again: RGB(255, 128, 0) is 0xFF8000. Parts
// must be 0 to 255, or they spill into their neighbours.
constexpr uint32_t RGB(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Each test starts with an open device whose back buffer is as large as its window. A test that
// needs other sizes calls Close() and then Open(), because Open() overwrites the window and
// renderer pointers without freeing them.
class GfxTest : public ::testing::Test {
protected:
    static constexpr int SCREEN_W = 200, SCREEN_H = 150;

    void SetUp() override { Open(SCREEN_W, SCREEN_H, SCREEN_W, SCREEN_H); }
    void TearDown() override { Close(); }

    void Open(int windowW, int windowH, int backW, int backH) {
        // SDL counts these calls; the SDL_QuitSubSystem in Close() is the matching one.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("gfx", 0, 0, windowW, windowH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        device = std::make_unique<CDisplayDevice>(lists, boxes);
        device->SetScreenSize(backW, backH);
        device->SetSoftwareOnly(true);
        ASSERT_EQ(device->AdoptRenderer(window, renderer, backW, backH), GFX_OK);
        device->Clear(0);
    }

    void Close() {
        // Taken down in reverse order of creation: list contents go while device and renderer
        // still exist. The null checks matter because TearDown also runs after an Open() that
        // stopped halfway.
        lists.ReleaseAll();
        device.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    uint32_t Pixel(int x, int y) { return device->ReadPixel(x, y); }

    // A temporary file name that the test removes at the end.
    std::string TempPath(const std::string& name) {
        // The process id keeps test programs running side by side apart. Within one test the same
        // name gives the same file.
        std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
        files.push_back(path);
        return path;
    }
    ~GfxTest() override {
        for (const auto& f : files) std::remove(f.c_str());
    }

    // A w x h BMP of one colour with an optional inner square of another.
    std::string WriteBmp(const std::string& name, int w, int h, uint32_t colour, int inner = 0,
                         uint32_t innerColour = 0) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
        if (inner > 0) {
            // Centred; an odd remainder puts the extra pixel right and below: w 9 with inner 4
            // starts at 2.
            SDL_Rect r{(w - inner) / 2, (h - inner) / 2, inner, inner};
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, innerColour >> 16, (innerColour >> 8) & 0xFF,
                                           innerColour & 0xFF));
        }
        const std::string path = TempPath(name);
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = TempPath(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        // Written by length, so zero bytes inside the string are kept.
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Declared before `device`, which is built from both: members are destroyed in reverse order,
    // so these outlive it.
    CScreenLists lists;
    CMessageBoxes boxes;
    std::unique_ptr<CDisplayDevice> device;
    std::vector<std::string> files;
};
