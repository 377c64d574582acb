#include "CDialogHost.h"

#include <algorithm>
#include <iterator>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>
#include "ImGuiSdlRenderer.h"

#include <cfloat>
#include <string>

#include "CMessageBoxes.h"
#include "DialogStyle.h"
#include "DialogWidgets.h"

namespace {
// Message boxes wrap their text at this width (pixels), or at 90% of a narrower screen.
constexpr float MESSAGE_WRAP_WIDTH = 440.0f;

// A digest of everything a frame's draw lists would draw: equal digests, equal pictures.
uint64_t LookOf(const ImDrawData* data) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](const void* bytes, size_t n) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    if (!data) return h;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        mix(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list->CmdBuffer) {
            const ImTextureID texture = c.GetTexID();
            mix(&c.ClipRect, sizeof c.ClipRect);
            mix(&texture, sizeof texture);
            mix(&c.VtxOffset, sizeof c.VtxOffset);
            mix(&c.IdxOffset, sizeof c.IdxOffset);
            mix(&c.ElemCount, sizeof c.ElemCount);
        }
    }
    return h;
}

bool IsInputEvent(Uint32 type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

// Keeps ImGui's current context on ours for the length of a call, so that two hosts (in
// tests) never mix their state.
class CContextScope {
public:
    explicit CContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~CContextScope() { ImGui::SetCurrentContext(previous_); }

private:
    ImGuiContext* previous_;
};
}  // namespace

CDialogHost::CDialogHost(SDL_Window* window, SDL_Renderer* renderer, IModeCommands& commands)
    : window_(window), renderer_(renderer), modeCommands_(commands) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written into the program's folder
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ApplyDialogStyle(ImGui::GetStyle());
    glyphs_ = std::make_unique<CDialogGlyphs>(FindDialogFonts());
    glyphs_->Build();
    ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGuiSdlRenderer::Init(renderer_);
    glyphs_->HearShownTexts(io);
    ImGui::SetCurrentContext(previous);
}

CDialogHost::~CDialogHost() {
    CContextScope scope(imgui_);
    dialog_.reset();
    ImGuiSdlRenderer::Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui_);
}

bool CDialogHost::DrawsCharacter(ImWchar c) const {
    CContextScope scope(imgui_);
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    return atlas.Fonts.Size > 0 && atlas.Fonts[0]->FindGlyphNoFallback(c) != nullptr;
}

bool CDialogHost::Open(std::unique_ptr<CDialog> dialog) {
    if (dialog_ || !dialog) return false;
    dialog_ = std::move(dialog);
    endRequested_ = false;
    navigation_.Opened();
    // No key is held as a dialog opens: ImGui hears no keys while no dialog is up, so a key
    // pressed then (the Enter that ended the last dialog, a key of the game) was never seen
    // let go, and would repeat into this one.
    CContextScope scope(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    return true;
}

void CDialogHost::ShowMessage(DialogMessage message) { messages_.push_back(std::move(message)); }

void CDialogHost::PullMessages() {
    if (!boxSource_) return;
    CMessageBoxes::Box box;
    while (boxSource_->TakeNext(box)) {
        DialogMessage message;
        message.caption = box.caption;
        message.text = box.text;
        message.errorIcon = box.kind == CMessageBoxes::ERROR_BOX;
        messages_.push_back(std::move(message));
    }
}

bool CDialogHost::ProcessEvent(const SDL_Event& event) {
    PullMessages();
    if (event.type == SDL_MOUSEMOTION) {
        mouse_ = {event.motion.x, event.motion.y};
        mouseSeen_ = true;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        mouse_ = {event.button.x, event.button.y};
        mouseSeen_ = true;
    }
    const bool input = IsInputEvent(event.type);
    if (input && !WantsInput()) return false;

    // Keys and text reach ImGui frame by frame, the rest at once.
    if (navigation_.Queue(event)) return true;
    CContextScope scope(imgui_);
    ImGui_ImplSDL2_ProcessEvent(&event);
    return input;
}

bool CDialogHost::Frame(SDL_Texture* backBuffer, bool onlyIfChanged,
                        const std::function<void()>& prepare) {
    PullMessages();
    if (!WantsInput() || !backBuffer) {
        navigation_.Clear();
        return false;
    }
    int width = 0, height = 0;
    if (SDL_QueryTexture(backBuffer, nullptr, nullptr, &width, &height) != 0) return false;

    CContextScope scope(imgui_);
    if (glyphs_->Pending()) {
        // Characters the last frame showed as boxes: the atlas and its texture again.
        glyphs_->Build();
        ImGuiSdlRenderer::DestroyDeviceObjects();
    }
    ImGuiSdlRenderer::NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The backend measures the window and reads the mouse only while the window has the
    // focus; the dialogs live in the back buffer, which the window shows centred or
    // stretched, so size and mouse are ours to give.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    if (mouseSeen_) {
        SDL_Point p = mapper_ ? mapper_(mouse_.x, mouse_.y) : mouse_;
        io.MousePos = ImVec2(static_cast<float>(p.x), static_cast<float>(p.y));
    } else {
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    const CDialogNavigation::Keys keys = navigation_.Feed();
    const bool escape = keys.escape, enter = keys.enter;
    ImGui::NewFrame();
    ListenToShownTexts();
    ForgetShownButtons();
    navigation_.BeforeDraw();

    const bool boxBefore = !messages_.empty();

    if (dialog_ && !endRequested_) {
        dialog_->Draw(*this, width, height);
        // Keys go to the message box when one is up; the dialog answers them otherwise.
        if (!boxBefore && !endRequested_) {
            if (escape)
                dialog_->Cancel(*this);
            else if (enter)
                dialog_->Accept(*this);
        }
    }
    DrawMessageBox(width, height, boxBefore && escape, boxBefore && enter);
    navigation_.AfterDraw();
    ImGui::LogFinish();
    if (glyphs_->Pending()) {
        SDL_Event wake{};  // a frame soon, with the new characters
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }

    ImGui::Render();
    // Building the dialogs costs little; drawing them on the software renderer a lot.
    const uint64_t look = LookOf(ImGui::GetDrawData());
    const bool draw = !onlyIfChanged || look != drawnLook_;
    if (draw) {
        if (prepare) prepare();
        SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, backBuffer);
        ImGuiSdlRenderer::RenderDrawData(ImGui::GetDrawData());
        SDL_SetRenderTarget(renderer_, previousTarget);
        drawnLook_ = look;
    }

    Settle();
    return draw;
}

void CDialogHost::DrawMessageBox(int width, int height, bool escape, bool enter) {
    if (messages_.empty()) return;
    // A key pressed before the box was up is not an answer to it.
    if (!messageShown_) escape = enter = false;
    const DialogMessage& message = messages_.front();
    const std::string id = message.caption + "###message" + std::to_string(messageSerial_);
    // (Open again when a dialog that appears in the same frames took the focus: focusing a
    // window closes the popups over it, and the box would wait unseen.)
    if (!messageShown_ || !ImGui::IsPopupOpen(id.c_str())) {
        ImGui::OpenPopup(id.c_str());
        messageShown_ = true;
    }
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, height * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    bool answered = false;
    BoxAnswer answer = BoxAnswer::Ok;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoCollapse;
    bool open;
    {
        CTitleLook look;
        ListenToShownTexts();
        open = ImGui::BeginPopupModal(id.c_str(), nullptr, flags);
    }
    if (open) {
        if (message.errorIcon) {
            // A red disc with a white cross, in the place of the system's error icon.
            const float size = ImGui::GetTextLineHeight() * 2.0f;
            ImVec2 at = ImGui::GetCursorScreenPos();
            ImVec2 centre(at.x + size * 0.5f, at.y + size * 0.5f);
            ImDrawList* draw = ImGui::GetWindowDrawList();
            draw->AddCircleFilled(centre, size * 0.5f, IM_COL32(200, 30, 30, 255));
            const float arm = size * 0.22f;
            draw->AddLine(ImVec2(centre.x - arm, centre.y - arm),
                          ImVec2(centre.x + arm, centre.y + arm), IM_COL32_WHITE, 2.5f);
            draw->AddLine(ImVec2(centre.x - arm, centre.y + arm),
                          ImVec2(centre.x + arm, centre.y - arm), IM_COL32_WHITE, 2.5f);
            ImGui::Dummy(ImVec2(size, size));
            ImGui::SameLine();
        }
        float wrap = MESSAGE_WRAP_WIDTH;
        if (wrap > width * 0.9f) wrap = width * 0.9f;
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        ImGui::TextUnformatted(message.text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        // The buttons centred under the text.
        const ImVec2 button(90.0f, 0.0f);
        CentreRow(message.buttons == BoxButtons::YesNo ? 2 : 1, button.x);
        if (message.buttons == BoxButtons::YesNo) {
            if (DialogButton("Yes", button)) answered = true, answer = BoxAnswer::Yes;
            ImGui::SameLine();
            if (message.noByDefault && ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
            if (DialogButton("No", button)) answered = true, answer = BoxAnswer::No;
        } else if (DialogButton("OK", button)) {
            answered = true;
        }
        if (!answered && (escape || enter)) {
            answered = true;
            if (message.buttons == BoxButtons::YesNo)
                answer = escape || message.noByDefault ? BoxAnswer::No : BoxAnswer::Yes;
        }
        if (answered) Answer(answer);
        ImGui::EndPopup();
    }
}

void CDialogHost::Answer(BoxAnswer answer) {
    if (messages_.empty()) return;
    std::function<void(BoxAnswer)> answered = std::move(messages_.front().answered);
    messages_.pop_front();
    ++messageSerial_;
    messageShown_ = false;
    ImGui::CloseCurrentPopup();  // called inside the box's popup
    if (answered) answered(answer);
}

void CDialogHost::Settle() {
    if (endRequested_) {
        dialog_.reset();
        endRequested_ = false;
    }
    if (pending_.empty()) return;
    // Taken out first: a command may open a dialog that gives commands of its own.
    std::vector<std::function<void()>> pending;
    pending.swap(pending_);
    for (auto& action : pending) action();
}

void CDialogHost::GiveCommand(ModeCommandId command) {
    pending_.push_back([this, command] { modeCommands_.ModeCommand(command); });
}

void CDialogHost::OnDeviceReset() {
    CContextScope scope(imgui_);
    ImGuiSdlRenderer::DestroyDeviceObjects();
    if (dialog_) dialog_->ReleasePictures();
}
