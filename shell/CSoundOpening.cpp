// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player opened on a thread beside the start-up.
#include "CSoundOpening.h"

int CSoundOpening::Open(void* self) {
    auto* o = static_cast<CSoundOpening*>(self);
    o->opened = std::make_unique<CSoundPlayer>(o->mediaFolder, *o->random, o->levels);
    return 0;
}

void CSoundOpening::Begin(const std::string& folder, CRandom& generator, const SoundLevels& soundLevels) {
    mediaFolder = folder;
    random = &generator;
    levels = soundLevels;
    // The fields above are set first because Open reads them on the new thread; the generator must
    // outlive that thread.
    thread = SDL_CreateThread(Open, "mivara-sound", this);
    if (!thread) Open(this);
}

std::unique_ptr<CSoundPlayer> CSoundOpening::Take() {
    // The wait comes before opened is touched, and clearing the handle keeps a second Take from
    // waiting on it again.
    if (thread) SDL_WaitThread(thread, nullptr);
    thread = nullptr;
    return std::move(opened);
}
