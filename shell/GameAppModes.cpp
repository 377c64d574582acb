// Mode commands: what the menus, the dialogs, Esc and the game's end ask the program to do.
#include <SDL.h>

#include "CAboutBox.h"
#include "CGameApp.h"
#include "InputMapping.h"
#include "CHighScoreDialog.h"
#include "CHostDialog.h"
#include "CJoinDialog.h"
#include "CMainMenu.h"
#include "CMultiplayerMenu.h"
#include "CNewHighScoreDialog.h"
#include "COptionsDialog.h"
#include "ListServerName.h"

void CGameApp::ModeCommand(int command) {
    if (!running) return;
    frames.Touch();  // a dialog opens or closes, the screen changes
    // What the engine raised before this command reaches the screen first, as it would
    // have had the events been handed over one by one.
    DrainEvents();
    switch (command) {
    case MODE_SOLO_GAME:
        StartSolo();
        break;
    case MODE_MULTIPLAYER_MENU:
        OpenDialog(std::make_unique<CMultiplayerMenu>(programFolder));
        openDialog = "multiplayer";
        break;
    case MODE_MAIN_MENU:
        if (flags.soloGame) engine->Pause();
        if (OpenDialog(std::make_unique<CMainMenu>(programFolder, flags.inNetworkGame, launcher,
                                                   [this] { SDL_MinimizeWindow(window); })))
            openDialog = "main-menu";
        break;
    case MODE_JOIN:
        OpenJoinDialog();
        break;
    case MODE_HOST_DIALOG:
        if (OpenDialog(std::make_unique<CHostDialog>(*settings, ListServerName(*settings))))
            openDialog = "host";
        break;
    case MODE_HOST:
        HostNetworkGame();
        break;
    case MODE_QUIT:
        PostLocalEvent(EVENT_QUIT);
        break;
    case MODE_LEAVE_SESSION:
        LeaveSession();
        break;
    case MODE_OPTIONS:
        if (OpenDialog(std::make_unique<COptionsDialog>(*settings, programFolder, launcher)))
            openDialog = "options";
        break;
    case MODE_MUSIC_ON:
        sound->Play(ISoundSink::START_MUSIC, 0);
        break;
    case MODE_MUSIC_OFF:
        sound->Play(ISoundSink::STOP_MUSIC, 0);
        break;
    case MODE_SOUND_LEVELS:
        sound->SetLevels(SoundLevels::Read(*settings));
        break;
    case MODE_HIGH_SCORES:
        if (OpenDialog(std::make_unique<CHighScoreDialog>(*settings))) openDialog = "high-scores";
        break;
    case MODE_NEW_HIGH_SCORE: {
        const int32_t score = engine->Score();
        if (OpenDialog(std::make_unique<CNewHighScoreDialog>(
                *settings, static_cast<uint32_t>(score < 0 ? 0 : score))))
            openDialog = "new-high-score";
        break;
    }
    case MODE_ABOUT:
        if (OpenDialog(std::make_unique<CAboutBox>(programFolder, ListServerAddress(*settings))))
            openDialog = "about";
        break;
    case MODE_RESUME:
        if (flags.soloGame && engine) engine->Resume();
        break;
    default:
        break;
    }
}

bool CGameApp::OpenDialog(std::unique_ptr<CDialog> dialog) {
    EnsureWindowed();
    if (!dialogs) return false;
    return dialogs->Open(std::move(dialog));
}

void CGameApp::StopSolo() {
    if (!flags.soloGame) return;
    engine->StopGame();
    ClearBlockSprites();
    flags.soloGame = false;
}

void CGameApp::StartSolo() {
    LeaveSession();
    StopSolo();
    settings->SetTableCount(1);
    LayoutGameScreen();
    // The solo game's server runs in-process: no socket, its answers arrive inside the
    // engine's own sends.
    server->AttachTransport(delivery.get());
    server->HostGame(SOLO_SESSION_NAME, true, 0, 1, settings.get());
    flags.serverRunning = true;
    engine->SetSessionLink(delivery.get());
    engine->SetSolo();
    engine->KeyAction(ACTION_TAKE_TABLE, 0);
    engine->StartGame();
    flags.soloGame = true;
}

void CGameApp::LeaveSession() {
    SetGameRunning(false);
    HidePieces();
    ClearBlockSprites();
    SetLaunchButton(CButtonElement::DISABLED);
    ClearRoster();
    CloseChat();
    flags.inNetworkGame = false;
    engine->CloseSession();
    DropSessionObjects();
    SDL_Delay(LEAVE_DELAY_MS);
    if (flags.serverRunning) server->CloseGame();
    hostTransport = nullptr;
    flags.serverRunning = false;
}

void CGameApp::NewSessionObjects() {
    DropSessionObjects();
    client = std::make_unique<CTransportClient>(*engine);
    connector = std::make_unique<CSessionConnector>("Mivara", *timers, discovery, *client);
    connector->SetPlayerName(
        settings->GetString(CSettings::PLAYER_NAME, CSettings::DEFAULT_PLAYER_NAME));
}

void CGameApp::DropSessionObjects() {
    connector.reset();
    client.reset();
}

void CGameApp::OpenJoinDialog() {
    SetLaunchButton(CButtonElement::DISABLED);
    StopSolo();
    if (flags.serverRunning && server->SoloMode()) {
        // The solo game's in-process server has nobody left to serve.
        server->AttachTransport(nullptr);
        flags.serverRunning = false;
    }
    if (flags.inNetworkGame || !dialogs || dialogs->WantsInput()) {
        joinAddress.clear();
        return;
    }
    engine->CloseSession();
    NewSessionObjects();
    connector->SetJoinAddress(joinAddress);
    joinAddress.clear();
    // The engine answers the server from the first message on: the server greets a new
    // client (and the engine asks for its table) while the dialog is still closing.
    CTransportClient* link = client.get();
    engine->SetNetworkSession(link, connector->PlayerName(), [link] { link->Close(); });
    CSessionConnector* joining = connector.get();
    auto finished = [this, joining, link](int32_t result) {
        if (connector.get() != joining) return;
        if (result != CSessionConnector::DIALOG_CONNECTED) {
            engine->CloseSession();
            DropSessionObjects();
            return;
        }
        const std::string name = connector->PlayerName();
        settings->SetString(CSettings::PLAYER_NAME, name);
        engine->SetNetworkSession(link, name, [link] { link->Close(); });
        flags.inNetworkGame = true;
    };
    auto online = [this] { OpenOnlineGamesAndQuit(launcher, *settings); };
    if (OpenDialog(std::make_unique<CJoinDialog>(*connector, ListServerName(*settings), online,
                                                 finished)))
        openDialog = "join";
    else {
        engine->CloseSession();
        DropSessionObjects();
    }
}

void CGameApp::HostNetworkGame() {
    SetLaunchButton(CButtonElement::DISABLED);
    if (flags.soloGame) {
        StopSolo();
        SetGameRunning(false);
        HidePieces();
    }
    if (flags.inNetworkGame || (flags.serverRunning && !server->SoloMode())) LeaveSession();
    engine->CloseSession();
    DropSessionObjects();
    server->AttachTransport(nullptr);
    hostTransport = nullptr;
    const std::string sessionName = settings->SessionName();
    if (server->HostGame(sessionName, false, 0, settings->TableCount(), settings.get()) < 0 ||
        !hostTransport) {
        // The port is taken or the network is not there: say so and stay idle rather than
        // pretend to host a game nobody can reach.
        hostTransport = nullptr;
        flags.serverRunning = false;
        dialogs->ShowMessage({NETWORK_CAPTION, HOST_FAILED, BoxButtons::Ok, true, {}});
        return;
    }
    flags.serverRunning = true;
    // The host plays in its own game as an ordinary client, over loopback.
    NewSessionObjects();
    const std::string playerName = settings->PlayerName().empty()
                                       ? settings->GetString(CSettings::HOST_NAME, CSettings::DEFAULT_HOST_NAME)
                                       : settings->PlayerName();
    connector->SetPlayerName(playerName);
    CTransportClient* link = client.get();
    engine->SetNetworkSession(link, playerName, [link] { link->Close(); });
    if (connector->ConnectToHost(hostTransport->LocalAddress()) < 0) {
        dialogs->ShowMessage({NETWORK_CAPTION, CONNECT_FAILED, BoxButtons::Ok, true, {}});
        LeaveSession();
        return;
    }
    flags.inNetworkGame = true;
    SetLaunchButton(CButtonElement::NORMAL);
}
