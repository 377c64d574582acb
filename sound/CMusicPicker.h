#pragma once
#include <string>
#include <vector>

class CRandom;

// Chooses the next background piece from the module files of the media folder. A restart
// never plays the same piece twice in a row when there is more than one to choose from.
// Not thread-safe on its own: the sound player calls it under its music lock.
class CMusicPicker {
public:
    static constexpr const char* NO_MUSIC = "noname";
    // The original game never looked at more files than this.
    static constexpr size_t MAX_FILES = 666;

    explicit CMusicPicker(CRandom& random) : random(random) {}

    // Module files (.mo3, .xm, .it, .s3m, .mod, any case) directly in `folder`, sorted by
    // name without case so that the order does not depend on the file system.
    static std::vector<std::string> ListModuleFiles(const std::string& folder);
    static bool IsModuleName(const std::string& name);

    // The file name to play next, or NO_MUSIC when the folder has none.
    std::string Pick(const std::string& folder);
    int LastIndex() const { return lastIndex; }

private:
    CRandom& random;
    int lastIndex = -1;
};
