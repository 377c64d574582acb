#pragma once
#include <SDL.h>

struct ImDrawData;

// Draws Dear ImGui's frames with SDL's 2D renderer (SDL_RenderGeometryRaw), software or
// accelerated alike. Debian ships ImGui's SDL platform backend in its library but not a
// renderer backend, so the dialogs carry this small one of their own.
//
// Window thread only, with the dialogs' ImGui context current. The font atlas becomes a
// texture on the first frame after Init or DestroyDeviceObjects (a device reset loses it).
namespace ImGuiSdlRenderer {
void Init(SDL_Renderer* renderer);
void Shutdown();
void NewFrame();
void DestroyDeviceObjects();
// Draws into the renderer's current target; the viewport and clip rectangle it finds are
// given back afterwards.
void RenderDrawData(ImDrawData* data);
}  // namespace ImGuiSdlRenderer
