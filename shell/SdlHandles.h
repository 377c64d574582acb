#pragma once
#include <SDL.h>

#include <memory>

// SDL objects owned like any other: destroyed once, by whoever holds them, when they go.
struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlWindow = std::unique_ptr<SDL_Window, SdlDeleter>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SdlSurface = std::unique_ptr<SDL_Surface, SdlDeleter>;
