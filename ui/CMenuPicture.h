#pragma once
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

// A menu picture from the media folder ("m_single.bmp", "title.bmp"...), at its own size.
// Loaded on first use and tried once: a missing or unreadable file gives no picture and the
// menu shows a text button instead. Window thread only.
class CMenuPicture {
public:
    explicit CMenuPicture(std::string path) : path_(std::move(path)) {}
    ~CMenuPicture() { Release(); }
    CMenuPicture(const CMenuPicture&) = delete;
    CMenuPicture& operator=(const CMenuPicture&) = delete;

    // nullptr when the picture cannot be had.
    SDL_Texture* Get(SDL_Renderer* renderer);
    const std::string& Path() const { return path_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Frees the texture; the next Get loads the file again.
    void Release();

private:
    std::string path_;
    SDL_Texture* texture_ = nullptr;
    bool tried_ = false;
    int width_ = 0;
    int height_ = 0;
};

// The path of a file in the media folder below the program's folder.
std::string MediaPath(const std::string& programFolder, const std::string& file);
