#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "CSoundPlayer.h"

class CRandom;

// The sound player made beside the start-up: the device opens and the effects load on a
// thread of their own while the window and the skin are made, until the engines need it.
// (An SDL thread: SDL frees what it keeps for the threads it made when they end.)
// Begun and taken on the window thread.
class CSoundOpening {
public:
    CSoundOpening() = default;
    ~CSoundOpening() { Take(); }
    CSoundOpening(const CSoundOpening&) = delete;
    CSoundOpening& operator=(const CSoundOpening&) = delete;

    void Begin(const std::string& mediaFolder, CRandom& random, const SoundLevels& levels);
    // Waits for the player; nullptr when none was begun or it was taken already.
    std::unique_ptr<CSoundPlayer> Take();

private:
    static int Open(void* self);

    std::string mediaFolder;
    CRandom* random = nullptr;
    SoundLevels levels;
    SDL_Thread* thread = nullptr;
    std::unique_ptr<CSoundPlayer> opened;
};
