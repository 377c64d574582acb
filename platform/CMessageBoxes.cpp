/*
 * Keeps message boxes in a deque behind one mutex, added at the back and taken from the front.
 * Each call locks by itself, so a Count may be out of date by the time TakeNext runs.
 */
#include "CMessageBoxes.h"

void CMessageBoxes::Post(const std::string& caption, const std::string& text, int kind) {
    std::scoped_lock lock(mutex);
    boxes.push_back(Box{caption, text, kind});
}

bool CMessageBoxes::TakeNext(Box& out) {
    std::scoped_lock lock(mutex);
    if (boxes.empty()) return false;
    out = std::move(boxes.front());
    boxes.pop_front();
    return true;
}

std::vector<CMessageBoxes::Box> CMessageBoxes::Pending() const {
    std::scoped_lock lock(mutex);
    return {boxes.begin(), boxes.end()};
}

size_t CMessageBoxes::Count() const {
    std::scoped_lock lock(mutex);
    return boxes.size();
}

void CMessageBoxes::Clear() {
    std::scoped_lock lock(mutex);
    boxes.clear();
}
