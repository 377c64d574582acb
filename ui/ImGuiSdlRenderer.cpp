/*
 * Draws ImGui's finished draw lists through SDL's renderer as textured, coloured triangles. The
 * renderer pointer and the font texture are shared by all the functions, so one renderer is served
 * at a time. Init comes first; NewFrame then makes the font texture if there is none, and
 * RenderDrawData draws what ImGui built. Shutdown needs the ImGui context still alive, since it
 * clears what was stored there.
 */
#include "ImGuiSdlRenderer.h"

#include <imgui.h>

#include <cstddef>

namespace {

// Borrowed from the caller of Init and not destroyed here; while it is null, NewFrame and
// RenderDrawData do nothing.
SDL_Renderer* renderer = nullptr;
// Owned here. Null means it has yet to be built, or has to be built again.
SDL_Texture* fontTexture = nullptr;

void CreateFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // ImGui's RGBA bytes in memory are SDL's ABGR8888 on a little-endian word, and
    // SDL_PIXELFORMAT_RGBA32 names exactly that on any byte order.
    fontTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width,
                                    height);
    // The pointer stays null after a failure, so the next NewFrame tries again.
    if (!fontTexture) return;
    SDL_UpdateTexture(fontTexture, nullptr, pixels, 4 * width);
    SDL_SetTextureBlendMode(fontTexture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(fontTexture, SDL_ScaleModeLinear);
    // ImGui puts this id into the draw commands that use the font atlas, and RenderDrawData gets
    // it back through GetTexID.
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture));
}

// Clip rectangles come in display coordinates; the renderer wants whole pixels of its
// target, clamped to it (an empty rectangle draws nothing).
bool ClipFor(const ImDrawCmd& cmd, const ImDrawData& data, SDL_Rect& out) {
    const ImVec2 origin = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    const float x0 = (cmd.ClipRect.x - origin.x) * scale.x;
    const float y0 = (cmd.ClipRect.y - origin.y) * scale.y;
    const float x1 = (cmd.ClipRect.z - origin.x) * scale.x;
    const float y1 = (cmd.ClipRect.w - origin.y) * scale.y;
    // Tested before the cast to whole pixels; false makes the caller skip the command. With origin
    // 0 and scale 2, a clip from (10, 20) to (110, 70) becomes x 20, y 40, 200 wide and 100 high.
    if (x1 <= x0 || y1 <= y0) return false;
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

}  // namespace

namespace ImGuiSdlRenderer {

void Init(SDL_Renderer* target) {
    renderer = target;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "mivara_sdl_renderer";
    // Promises ImGui that VtxOffset is honoured, so that one list can hold more vertices than a
    // 16-bit index reaches.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

void Shutdown() {
    DestroyDeviceObjects();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = nullptr;
    renderer = nullptr;
}

void NewFrame() {
    if (!fontTexture && renderer) CreateFontTexture();
}

void DestroyDeviceObjects() {
    if (fontTexture) {
        // The atlas must not keep the id of a destroyed texture; the next NewFrame makes a new one
        // and sets its id.
        ImGui::GetIO().Fonts->SetTexID(nullptr);
        SDL_DestroyTexture(fontTexture);
        fontTexture = nullptr;
    }
}

void RenderDrawData(ImDrawData* data) {
    if (!renderer || !data || data->CmdListsCount == 0) return;
    SDL_Rect viewport{}, clip{};
    // Kept apart from the rectangle, because the rectangle alone does not tell whether clipping
    // was on; both are needed to give the caller its state back.
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetClipRect(renderer, &clip);

    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // The dialogs set no callbacks of their own; ResetRenderState asks for
                // nothing this backend keeps.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            SDL_Rect rect{};
            if (!ClipFor(cmd, *data, rect)) continue;
            SDL_RenderSetClipRect(renderer, &rect);
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            // Indices count from the command's first vertex, so only the vertices from there on
            // are offered: 70000 in the list and an offset of 65000 leave 5000.
            const int count = list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
            const auto* bytes = reinterpret_cast<const unsigned char*>(first);
            // Position, colour and texture coordinates lie interleaved in ImDrawVert, so the three
            // pointers start at different offsets but share one stride, and nothing is copied into
            // separate arrays.
            SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                                  reinterpret_cast<const float*>(bytes + offsetof(ImDrawVert, pos)),
                                  sizeof(ImDrawVert),
                                  reinterpret_cast<const SDL_Color*>(bytes + offsetof(ImDrawVert, col)),
                                  sizeof(ImDrawVert),
                                  reinterpret_cast<const float*>(bytes + offsetof(ImDrawVert, uv)),
                                  sizeof(ImDrawVert), count, indices + cmd.IdxOffset,
                                  static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }

    SDL_RenderSetViewport(renderer, &viewport);
    // A null rectangle turns clipping off again, where the last command's clip would otherwise cut
    // the caller's later drawing.
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
}

}  // namespace ImGuiSdlRenderer
