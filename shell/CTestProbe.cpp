/*
 * Lets a script follow the program: on each pass it gathers name=value lines from the application,
 * session, engine and screen and hands the whole text to the state report, which compares it with
 * the last. What hangs on a missing session, engine or screen is left out. In on-request mode a
 * signal only raises a flag, and the next AfterPass does the work in the loop. BeforeFrame acts on
 * the game instead, queueing one spell piece when it sees a game start.
 */
#include "CTestProbe.h"

#include <csignal>
#include <cstdio>

#include "CGameApp.h"
#include "CGameScreen.h"
#include "CDisplayDevice.h"
#include "CMessageZone.h"
#include "DialogWidgets.h"
#include "CTableOverlay.h"
#include "SpellCatalogue.h"

namespace {
// Written by the signal handler, hence volatile sig_atomic_t. It is a flag and not a count, so
// several signals before the next pass get one answer.
volatile std::sig_atomic_t requested = 0;
void Requested(int) { requested = 1; }
}  // namespace

CTestProbe::CTestProbe(const std::string& stateFile, int32_t spellPieceKind, bool onRequest)
    : spellPiece(spellPieceKind), onRequest(onRequest) {
    stateReport.SetPath(stateFile);
    if (onRequest) std::signal(SIGUSR1, Requested);
}

void CTestProbe::BeforeFrame(CGameApp& app) {
    ISession* session = app.Session();
    CGameEngine* engine = session ? session->Engine() : nullptr;
    const bool playing = engine && engine->Playing();
    // True only on the change from not playing to playing, as gamePlaying still holds the previous
    // frame's answer. A missing engine counts as not playing, which arms this for the next game.
    if (playing && !gamePlaying && FindSpell(spellPiece)) {
        const int32_t colour = spellPiece % COLOUR_COUNT;
        engine->QueuePiece(spellPiece, colour, colour, true);
    }
    gamePlaying = playing;
}

void CTestProbe::AfterPass(CGameApp& app) {
    if (!stateReport.Enabled())
        return;
    if (onRequest) {
        // At -1 the first pass goes through without a signal and reports answered=0; the first
        // request after it reports answered=1.
        if (answered >= 0 && !requested)
            return;
        // Cleared before the state is read, so that a signal arriving while the text is built
        // stays pending for the next pass.
        requested = 0;
        ++answered;
    }
    std::string text;
    char line[128];
    auto add = [&](const char* name, long value) {
        std::snprintf(line, sizeof line, "%s=%ld\n", name, value);
        text += line;
    };
    // Names and chat come from other players: a line break of theirs makes no line here.
    auto addText = [&](const char* name, std::string value) {
        for (char& c : value)
            if (c == '\n' || c == '\r')
                c = ' ';
        text += std::string(name) + "=" + value + "\n";
    };
    // The count differs with each answer, so the report sees a new text and writes it even when
    // the game has not changed.
    if (onRequest)
        add("answered", answered);
    add("running", app.Running());
    const CShellFlags flags = app.Flags();
    add("solo", flags.soloGame);
    add("server", flags.serverRunning);
    add("network", flags.inNetworkGame);
    add("windowed", app.Windowed());
    add("dialog", app.DialogOpen());
    add("inputs", static_cast<long>(app.InputsFramed()));
    text += "dialogName=" + app.OpenDialogName() + "\n";
    addText("messageBox", app.MessageBoxText());
    // The buttons shown, where a click on the screen (the X root window) reaches them.
    if (app.DialogOpen() && app.Window()) {
        int windowX = 0, windowY = 0;
        SDL_GetWindowPosition(app.Window(), &windowX, &windowY);
        for (const ShownButton& b : ShownButtons()) {
            const int x = static_cast<int>(b.x), y = static_cast<int>(b.y);
            // Maps the one-pixel square at the button's point and takes its middle. If x 10 maps
            // to 20..22 and the window starts at 100, the script gets 121.
            const GfxRect at = app.Display().Transform().ToOutput({x, y, x + 1, y + 1});
            addText("button", std::to_string(windowX + (at.left + at.right) / 2) + " " +
                                  std::to_string(windowY + (at.top + at.bottom) / 2) + " " + b.label);
        }
    }
    ISession* session = app.Session();
    if (CGameEngine* engine = session ? session->Engine() : nullptr) {
        // One read of the engine: the values belong to the same moment.
        OwnGameView view;
        engine->ReadOwnView(view);
        add("playing", view.playing);
        add("score", view.score);
        add("pieceColumn", view.pieceColumn);
        add("pieceRow", view.pieceRow);
        add("blocks", static_cast<long>(view.blockCount));
        add("ownTable", view.table);
        add("spells", static_cast<long>(view.pile.size()));
    }
    if (CGameScreen* screen = app.Screen()) {
        add("gameRunning", screen->GameRunning());
        if (const CTableOverlay* o = screen->Overlay()) {
            std::string banner;
            for (const std::string& l : o->BannerLines())
                banner += (banner.empty() ? "" : " / ") + l;
            addText("banner", banner);
            for (const std::string& l : o->Indicators()) addText("onUs", l);
        }
        // Every table's block sprites: our own and the others' snapshots.
        size_t sprites = 0;
        for (int t = 0; t < TABLE_COUNT; ++t) sprites += screen->Elements().TableSprites(t).size();
        add("blockSprites", static_cast<long>(sprites));
        if (CButtonElement* launch = screen->Elements().LaunchButton())
            add("launch", launch->State());
        for (const PlayerRecord& p : screen->Names().Roster().Records())
            addText(p.watcher ? "watcher" : "player", std::to_string(p.table) + " " + p.name);
        // The newest lines of the chat zone, newest first (game messages and chat alike).
        if (CMessageZone* zone = screen->Elements().ChatZone()) {
            int shown = 0;
            for (const CMessageZone::Line& l : zone->Lines()) {
                // The 17th line ends the loop, so at most 16 are reported.
                if (++shown > 16)
                    break;
                addText("chat", l.text);
            }
        }
    }
    CSessionConnector* connector = session ? session->Connector() : nullptr;
    if (connector && app.OpenDialogName() == "join") {
        add("searching", connector->Searching());
        addText("searchAddress", connector->AddressText());
        // Taken once, so that joinEnabled and the session lines describe the same list.
        const CSessionConnector::ListView list = connector->List();
        add("joinEnabled", list.joinEnabled);
        for (const std::string& line : list.lines) addText("session", line);
    }
    stateReport.Update(text);
}
