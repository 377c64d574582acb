/*
 * Turns a bitmap file into an SDL texture when it is first wanted, and keeps the outcome until
 * Release clears it.
 */
#include "CMenuPicture.h"

#include <SDL.h>

#include "BmpFiles.h"

SDL_Texture* CMenuPicture::Get(SDL_Renderer* renderer) {
    // A null renderer returns before tried_ is set, so a later call with a real one can still
    // load.
    if (texture_ || tried_ || !renderer) return texture_;
    tried_ = true;
    SDL_Surface* surface = LoadBmpFile(path_);
    if (!surface) return nullptr;
    texture_ = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture_) {
        width_ = surface->w;
        height_ = surface->h;
    }
    SDL_FreeSurface(surface);
    return texture_;
}

void CMenuPicture::Release() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    tried_ = false;
    width_ = height_ = 0;
}

std::string MediaPath(const std::string& programFolder, const std::string& file) {
    std::string folder = programFolder.empty() ? std::string(".") : programFolder;
    if (folder.back() != '/') folder += '/';
    return folder + "media/" + file;
}
