#pragma once
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Dsp.h"
#include "WavFile.h"

// A media folder of its own for each test, removed afterwards.
class CTempFolder {
public:
    CTempFolder() {
        char pattern[] = "/tmp/mivara-sound-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~CTempFolder() {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    // A quiet tone long enough to be still sounding while a test looks at it.
    void WriteTone(const std::string& name, double seconds = 3.0) const {
        dsp::Wave w(static_cast<size_t>(seconds * 44100));
        for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<float>(0.3 * std::sin(i * 0.05));
        WriteWav(File(name), w, 44100);
    }
    std::string path;
};
