#pragma once
#include <string>
#include <vector>

#include "XmModule.h"

// Our background music, composed here and written as FastTracker modules.
namespace songs {

struct Song {
    const char* fileName;
    xm::Module (*make)();
};

xm::Module SunlitStack();     // bright, 125 BPM, A minor pop: Am F C G
xm::Module MoonlitCascade();  // laid-back, 96 BPM, D dorian with electric piano

const std::vector<Song>& All();

}  // namespace songs
