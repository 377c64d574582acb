#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Message boxes the player must see ("Error", "JPEG Fatal Error", ...). Any thread posts a
// box and returns at once; the window thread takes the boxes one by one and shows them over
// the game screen; tests read what was posted. Boxes come out in the order posted.
// Thread-safe.
class CMessageBoxes {
public:
    enum Kind { ERROR_BOX = 1, WARNING_BOX = 2, INFORMATION_BOX = 3 };

    struct Box {
        std::string caption;
        std::string text;
        int kind = ERROR_BOX;
    };

    void Post(const std::string& caption, const std::string& text, int kind = ERROR_BOX);
    // Window thread: moves the oldest waiting box into `out`; false when none waits.
    bool TakeNext(Box& out);
    // Copies of the waiting boxes, oldest first (tests, and the window's "is one open").
    std::vector<Box> Pending() const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::deque<Box> boxes;
};
