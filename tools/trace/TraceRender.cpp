/*
 * Runs a script with the game screen attached: the engine's events go through the printer into the
 * screen's queue, and a frame takes them out again. The observer turns clock steps into frames
 * during waits. Lines that ask for a shot are handled here and do not reach the runner; the others
 * go to RunLine. Display and file failures return 1, script errors 2.
 */
#include "TraceRender.h"

#include <unistd.h>

#include <iostream>
#include <sstream>

#include "CHeadlessScreen.h"
#include "CTraceRunner.h"

namespace {
// The game's frame pace: at least this many milliseconds between two frames.
constexpr uint64_t FRAME_MS = 8;

// readlink adds no terminating zero, so the string is built from the returned length. If the link
// can't be read, the current folder is used.
std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Frames at the pace of the virtual clock; the solo start lays out one table first, as the
// window's solo command does.
class CRenderObserver : public ITraceObserver {
public:
    explicit CRenderObserver(CHeadlessScreen& screen) : screen(screen) {}
    // Called before the start command executes, so the table is laid out by the time the game
    // begins.
    void OnLine(int, const std::string& line) override {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "start") {
            screen.SetTableCount(1);
            screen.screen->LayoutGameScreen();
        }
    }
    // After a frame at 8 ms, steps 9 to 15 return early and step 16 draws with 0.008 seconds.
    void OnStep(uint64_t nowMs) override {
        if (nowMs - lastFrame < FRAME_MS) return;
        screen.Frame((nowMs - lastFrame) * 0.001);
        lastFrame = nowMs;
    }

private:
    CHeadlessScreen& screen;
    uint64_t lastFrame = 0;
};

// "shot FILE": the file name is the rest of the line, blanks trimmed.
bool ShotLine(const std::string& line, std::string& file) {
    // The word must end after "shot", so "shots x" is left to the runner. Blanks inside the name
    // stay: "shot my game.bmp" gives "my game.bmp".
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 4, "shot") != 0) return false;
    const size_t after = start + 4;
    if (after < line.size() && line[after] != ' ' && line[after] != '\t') return false;
    const size_t first = line.find_first_not_of(" \t", after);
    const size_t last = line.find_last_not_of(" \t\r");
    file = first == std::string::npos ? "" : line.substr(first, last - first + 1);
    return true;
}
}  // namespace

int RunRenderedTrace(std::istream& script, std::ostream& out, const std::string& skinName) {
    // Declared before the runner and so destroyed after it, because the printer keeps a pointer to
    // this screen's queue.
    CHeadlessScreen screen(ProgramFolder(), skinName);
    if (!screen.Ok()) {
        std::cerr << "mivara-trace: no offscreen display: " << screen.Error() << "\n";
        return 1;
    }
    CTraceRunner runner(out);
    runner.Printer().SetEventTee(&screen.queue);
    screen.screen->SetEngine(&runner.Engine());
    CRenderObserver observer(screen);
    runner.SetObserver(&observer);

    std::string line, error, file;
    for (int number = 1; std::getline(script, line); ++number) {
        if (ShotLine(line, file)) {
            if (file.empty()) {
                std::cerr << "mivara-trace: line " << number << ": shot needs a file name\n";
                return 2;
            }
            // Zero seconds moves no animation time, but it delivers the waiting events and
            // redraws, so the picture shows what the lines above did.
            screen.Frame(0.0);
            if (!screen.SaveBmp(file)) {
                std::cerr << "mivara-trace: cannot write " << file << "\n";
                return 1;
            }
            continue;
        }
        if (!runner.RunLine(line, number, error)) {
            out.flush();
            std::cerr << "mivara-trace: " << error << "\n";
            return 2;
        }
    }
    out.flush();
    // The runner's engine is destroyed before the screen, so the screen lets go of it here.
    screen.screen->SetEngine(nullptr);
    return 0;
}
