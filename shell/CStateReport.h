#pragma once
#include <string>

// What the game is doing, written to a file whenever it changes, so that a script driving
// the real program (the end-to-end test, a player's own tools) can follow it without
// reading the screen. One "name=value" per line; the file is replaced atomically, so a
// reader never sees half of it. Without a path nothing is written.
class CStateReport {
public:
    void SetPath(std::string file) { path = std::move(file); }
    bool Enabled() const { return !path.empty(); }
    // Writes `text` when it differs from what was written last. False when writing failed.
    bool Update(const std::string& text);

private:
    std::string path;
    std::string last;
};
