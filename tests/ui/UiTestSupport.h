#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "CDialog.h"
#include "IModeCommands.h"

// What a dialog did, in order: "end" for EndDialog, the number for a command, "box:<text>"
// for a message box, "after" for an action (run at once).
class CRecordingContext : public IDialogContext {
public:
    void EndDialog() override { log.push_back("end"); }
    void GiveCommand(ModeCommandId command) override {
        log.push_back(std::to_string(Code(command)));
    }
    void ShowMessage(DialogMessage message) override {
        log.push_back("box:" + message.text);
        boxes.push_back(std::move(message));
    }
    void AfterClose(std::function<void()> action) override {
        log.push_back("after");
        action();
    }
    SDL_Renderer* Renderer() override { return nullptr; }

    std::vector<std::string> log;
    std::vector<DialogMessage> boxes;
};

class CRecordingCommands : public IModeCommands {
public:
    void ModeCommand(ModeCommandId command) override {
        given.push_back(command);
        if (onCommand) onCommand(command);
    }
    std::vector<ModeCommandId> given;
    std::function<void(ModeCommandId)> onCommand;
};

// A fresh folder under the test's working folder, removed at the end. The process id keeps
// test cases that CTest runs side by side apart.
class CScratchFolder {
public:
    explicit CScratchFolder(const std::string& name)
        : path_(std::filesystem::absolute("scratch-ui-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~CScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A stand-in program that appends its arguments, one line per run, to a log file: in the
// place of the browser opener or of the game's own file.
class CStandInProgram {
public:
    CStandInProgram(const CScratchFolder& folder, const std::string& name)
        : path_(folder.File(name)), log_(folder.File(name + ".log")) {
        std::ofstream script(path_);
        script << "#!/bin/sh\necho \"run $*\" >> '" << log_ << "'\n";
        script.close();
        chmod(path_.c_str(), 0755);
    }
    const std::string& Path() const { return path_; }
    // The log's lines, after waiting (up to 20 s, for a busy machine) for `lines` of them.
    std::vector<std::string> Runs(size_t lines = 1) const {
        std::vector<std::string> result;
        for (int attempt = 0; attempt < 2000; ++attempt) {
            result.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) result.push_back(line);
            if (result.size() >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return result;
    }

private:
    std::string path_;
    std::string log_;
};

inline void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// An offscreen window with the software renderer and a back buffer of the game screen's
// size, as the shell has them.
class CScreenFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 600;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("ui test", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        backBuffer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, WIDTH, HEIGHT);
        ASSERT_NE(backBuffer, nullptr) << SDL_GetError();
        ClearBackBuffer(0x20, 0x60, 0x20);
    }
    void TearDown() override {
        if (backBuffer) SDL_DestroyTexture(backBuffer);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void ClearBackBuffer(Uint8 r, Uint8 g, Uint8 b) {
        SDL_SetRenderTarget(renderer, backBuffer);
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    // ARGB of one back-buffer pixel.
    Uint32 Pixel(int x, int y) {
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        SDL_SetRenderTarget(renderer, backBuffer);
        Uint32 value = 0;
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &value, 4);
        SDL_SetRenderTarget(renderer, previous);
        return value;
    }
    // Writes the back buffer to a BMP file.
    bool SaveBackBuffer(const std::string& path) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        SDL_SetRenderTarget(renderer, backBuffer);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch);
        SDL_SetRenderTarget(renderer, previous);
        bool ok = SDL_SaveBMP(surface, path.c_str()) == 0;
        SDL_FreeSurface(surface);
        return ok;
    }

    static SDL_Event MouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event MouseButton(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Key(SDL_Keycode key, SDL_Scancode scancode, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* backBuffer = nullptr;
};
