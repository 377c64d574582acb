// SPDX-License-Identifier: GPL-3.0-or-later
// Mode commands: what the menus, the dialogs, Esc and the game's end ask the program to do.
#include <SDL.h>

#include <algorithm>

#include "CAboutBox.h"
#include "CGameApp.h"
#include "CGameScreen.h"
#include "InputMapping.h"
#include "PlayerName.h"
#include "CHelpDialog.h"
#include "CHighScoreDialog.h"
#include "CHostDialog.h"
#include "CHostedSession.h"
#include "CJoinedSession.h"
#include "CSoloSession.h"
#include "CGameReporter.h"
#include "BotLevels.h"
#include "CComputerGameSession.h"
#include "CSinglePlayerDialog.h"
#include "CJoinDialog.h"
#include "CMainMenu.h"
#include "CMessageZone.h"
#include "CMultiplayerMenu.h"
#include "CNewHighScoreDialog.h"
#include "COptionsDialog.h"
#include "COutOfRoundDialog.h"
#include "CReplayLibrary.h"
#include "CReplayRecorder.h"
#include "CReplaysDialog.h"
#include "ListServerName.h"

void CGameApp::ModeCommand(ModeCommandId command) {
    if (!running) return;
    gameWindow.Frames().Touch();  // a dialog opens or closes, the screen changes
    // What the engine raised before this command reaches the screen first, as it would
    // have had the events been handed over one by one.
    DrainEvents(true);
    switch (command) {
    case ModeCommandId::SOLO_GAME:
        StartSolo();
        break;
    case ModeCommandId::SINGLE_PLAYER_MENU:
        if (OpenDialog(std::make_unique<CSinglePlayerDialog>(*settings)))
            openDialog = "single-player";
        break;
    case ModeCommandId::COMPUTER_GAME:
        StartComputerGame();
        break;
    case ModeCommandId::MULTIPLAYER_MENU:
        OpenDialog(std::make_unique<CMultiplayerMenu>(programFolder));
        openDialog = "multiplayer";
        break;
    case ModeCommandId::MAIN_MENU: {
        // Alone (or against the computer) nobody waits: the menu holds the game still.
        if (session && session->PausesUnderMenu()) session->Pause(true);
        auto menu = std::make_unique<CMainMenu>(programFolder, WithOthers());
        // A round of ours held under the menu (alone or against the computer).
        const bool inProgress = session && session->PausesUnderMenu() && SessionEngine() &&
                                SessionEngine()->Playing();
        menu->SetGameInProgress(inProgress);
        menu->SetRoundPlaying(SessionEngine() && SessionEngine()->Playing());
        menu->SetWatching(session && session->Watching());
        if (inProgress && screen) screen->ShowPaused(true);
        if (OpenDialog(std::move(menu))) openDialog = "main-menu";
        break;
    }
    case ModeCommandId::JOIN:
        OpenJoinDialog();
        break;
    case ModeCommandId::RETRY_ROUND:
        if (session) session->RestartRound();
        break;
    case ModeCommandId::TAKE_TABLE:
        if (session) session->TakeTable();
        break;
    case ModeCommandId::HOST_DIALOG:
        if (OpenDialog(std::make_unique<CHostDialog>(*settings, ListServerName(*settings))))
            openDialog = "host";
        break;
    case ModeCommandId::HOST:
        HostNetworkGame();
        break;
    case ModeCommandId::QUIT:
        PostLocalEvent(GameEventType::QUIT);
        break;
    case ModeCommandId::LEAVE_SESSION:
        LeaveSession();
        break;
    case ModeCommandId::OPTIONS: {
        auto options = std::make_unique<COptionsDialog>(*settings, programFolder, launcher);
        options->SetSkinInUse(skin->Name());
        if (OpenDialog(std::move(options))) openDialog = "options";
        break;
    }
    case ModeCommandId::MUSIC_ON:
        sound->Play(ISoundSink::START_MUSIC, 0);
        break;
    case ModeCommandId::MUSIC_OFF:
        sound->Play(ISoundSink::STOP_MUSIC, 0);
        break;
    case ModeCommandId::SOUND_LEVELS:
        sound->SetLevels(SoundLevels::Read(*settings));
        break;
    case ModeCommandId::CONTROLS:
        controls.ReleaseAll();
        controls.Load(*settings);
        break;
    case ModeCommandId::HIGH_SCORES:
        // Straight after a new high score, its entry is marked and Enter plays again.
        if (OpenDialog(std::make_unique<CHighScoreDialog>(*settings, newHighScorePlace)))
            openDialog = "high-scores";
        newHighScorePlace = -1;
        break;
    case ModeCommandId::NEW_HIGH_SCORE: {
        const int32_t score = SessionEngine() ? SessionEngine()->Score() : 0;
        auto ask = std::make_unique<CNewHighScoreDialog>(
            *settings, static_cast<uint32_t>(score < 0 ? 0 : score));
        ask->NameField() = StoredPlayerName(*settings);
        ask->OnStored([this](int place) { newHighScorePlace = place; });
        if (OpenDialog(std::move(ask))) openDialog = "new-high-score";
        break;
    }
    case ModeCommandId::HELP:
        if (OpenDialog(std::make_unique<CHelpDialog>(programFolder))) openDialog = "help";
        break;
    case ModeCommandId::ABOUT:
        if (OpenDialog(std::make_unique<CAboutBox>(programFolder, MIVARA_HOMEPAGE)))
            openDialog = "about";
        break;
    case ModeCommandId::REPLAYS:
        if (OpenDialog(std::make_unique<CReplaysDialog>(
                replays ? replays->List() : std::vector<std::string>{},
                [this](const std::string& path) { pendingReplay = path; })))
            openDialog = "replays";
        break;
    case ModeCommandId::WATCH_REPLAY:
        if (!pendingReplay.empty()) WatchReplay(pendingReplay);
        pendingReplay.clear();
        break;
    case ModeCommandId::DISPLAY:
        gameWindow.ApplySettings();
        break;
    case ModeCommandId::RESUME:
        if (screen) screen->ShowPaused(false);
        if (session && session->PausesUnderMenu()) session->Pause(false);
        break;
    default:
        break;
    }
}

bool CGameApp::OpenDialog(std::unique_ptr<CDialog> dialog) {
    EnsureWindowed();
    CDialogHost* dialogs = gameWindow.Dialogs();
    return dialogs && dialogs->Open(std::move(dialog));
}

CShellFlags CGameApp::Flags() const {
    CShellFlags flags;
    flags.soloGame = KeepsHighScores();
    flags.serverRunning = session && session->Server();
    flags.inNetworkGame = WithOthers();
    return flags;
}

SessionServices CGameApp::Services() {
    // The waits of a session's end run on the closer's thread: a plain sleep.
    SessionServices services{*timers, random, GateTo(eventQueue), *sound, settings.get(), {}};
    if (settings->GetInt(CSettings::PORT_MAPPING, 1) != 0)
        services.portMapper = [] { return std::make_unique<CPortMapper>(); };
    return services;
}

IEventSink& CGameApp::GateTo(IEventSink& target) {
    gates.push_back(std::make_unique<CEventGate>(target));
    nextGate = gates.back().get();
    return *nextGate;
}

void CGameApp::SetSession(std::unique_ptr<ISession> next) {
    EndSession();
    session = std::move(next);
    sessionGate = nextGate;
    nextGate = nullptr;
    if (screen) screen->SetEngine(SessionEngine());
}

void CGameApp::EndSession(bool leaving) {
    if (screen) screen->SetEngine(nullptr);
    // Nothing the game raises from now on, or raised and not yet shown, reaches the screen.
    if (sessionGate) {
        sessionGate->Close();
        sessionGate = nullptr;
        eventQueue.DiscardRaised();
    }
    if (session && session->SaysGoodbye()) {
        if (leaving) session->SetLeaveWait(ISession::LEAVE_WAIT_MS);
        if (!closer) closer = std::make_unique<CSessionCloser>();
        closer->Close(std::move(session));
    }
    session.reset();
    // The round that was being recorded, if any, is kept as it stands.
    if (recorder) recorder->Finish();
    controls.ForgetEngine();  // a later engine may come at the same address
}

void CGameApp::StartSolo() {
    const bool wasAlone = Alone();
    LeaveSession();
    if (wasAlone) ClearBlockSprites();
    settings->SetTableCount(1);
    LayoutGameScreen();
    SetSession(std::make_unique<CSoloSession>(Services()));
}

void CGameApp::StartComputerGame() {
    const bool wasAlone = Alone();
    LeaveSession();
    if (wasAlone) ClearBlockSprites();
    const int opponents =
        std::clamp(settings->GetInt(CSettings::COMPUTER_OPPONENTS, CSinglePlayerDialog::DEFAULT_OPPONENTS),
                   CSinglePlayerDialog::MIN_OPPONENTS, CSinglePlayerDialog::MAX_OPPONENTS);
    const int level =
        std::clamp(settings->GetInt(CSettings::COMPUTER_LEVEL, CSinglePlayerDialog::DEFAULT_LEVEL),
                   CSinglePlayerDialog::MIN_LEVEL, CSinglePlayerDialog::MAX_LEVEL);
    const int topLevel = std::clamp(settings->GetInt(CSettings::COMPUTER_TOP_LEVEL, 0), level,
                                    CSinglePlayerDialog::MAX_LEVEL);
    std::vector<BotConfig> bots;
    for (int i = 0; i < opponents; ++i) {
        // Seeds from the game's generator: a seeded program meets the same opponents.
        const uint32_t seed = static_cast<uint32_t>(random.Next()) * 32768u +
                              static_cast<uint32_t>(random.Next()) + 1u;
        const int own = SpreadLevel(level, topLevel, i, opponents);
        bots.push_back({own, BotName(BotBaseName(i), own), seed});
    }
    settings->SetTableCount(1 + opponents);
    LayoutGameScreen();
    const std::string name =
        StoredPlayerName(*settings);
    SetSession(std::make_unique<CComputerGameSession>(RecordedServices(), name, bots));
    // The player starts each round, as the host of a network game does.
    SetLaunchButton(CButtonElement::NORMAL);
}

void CGameApp::LeaveSession() {
    SetGameRunning(false);
    HidePieces();
    ClearBlockSprites();
    SetLaunchButton(CButtonElement::DISABLED);
    ClearRoster();
    CloseChat();
    if (screen) {
        screen->ForgetShareLink();
        // The game's chat and messages go with it.
        if (CMessageZone* chat = screen->ChatZone()) chat->Empty();
    }
    // The session says goodbye, waits for its last messages and closes its server, off
    // this thread: the window answers at once.
    EndSession(true);
}

void CGameApp::OutOfRound() {
    if (!session || !session->OffersRetry()) return;
    // Nobody needs to wait for the bots: a new round at once, the launch button or the dialog.
    SetLaunchButton(CButtonElement::NORMAL);
    if (gameWindow.Dialogs() && !DialogOpen() && OpenDialog(std::make_unique<COutOfRoundDialog>()))
        openDialog = "out-of-round";
}

void CGameApp::NetworkGameLost() {
    // Only a game someone else hosts: a host keeps its own server for the players on it.
    if (!session || !session->EndsWhenLinkLost()) return;
    SetGameRunning(false);
    CloseChat();
    EndSession();
}

void CGameApp::OpenJoinDialog() {
    SetLaunchButton(CButtonElement::DISABLED);
    // A game alone or a replay is left whole: its names, chat and tables go with it.
    if (session && !WithOthers()) LeaveSession();
    if (WithOthers() || !gameWindow.Dialogs() || DialogOpen()) {
        joinAddress.clear();
        joinWatch = false;
        return;
    }
    EndSession();
    auto join = std::make_unique<CJoinedSession>(
        RecordedServices(), discovery,
        StoredPlayerName(*settings), joinAddress,
        joinWatch);
    // Opened from the menu, the dialog proposes the address a game was last joined at.
    if (joinAddress.empty())
        join->Connector()->SetAddressText(settings->GetString(CJoinDialog::ADDRESS_SETTING, ""));
    joinAddress.clear();
    joinWatch = false;
    // The engine answers the server from the first message on: the server greets a new
    // client (and the engine asks for its table) while the dialog is still closing.
    CJoinedSession* joining = join.get();
    SetSession(std::move(join));
    // The online games are fetched while the dialog is open, never by the window thread.
    onlineGames = std::make_unique<COnlineGames>(CGameReporter::GamesJsonUrl(*settings));
    auto finished = [this, joining](int32_t result) {
        onlineGames.reset();
        if (session.get() != joining) return;
        if (result != CSessionConnector::DIALOG_CONNECTED) {
            EndSession();
            return;
        }
        KeepPlayerName(*settings, joining->Connector()->PlayerName());
        const std::string address = joining->Connector()->AddressText();
        if (!address.empty()) settings->SetString(CJoinDialog::ADDRESS_SETTING, address);
        // A join to watch makes a watching session of the joined one, in its place.
        if (std::unique_ptr<CWatchingSession> watching = joining->Connected()) {
            session = std::move(watching);
            if (screen) screen->SetEngine(SessionEngine());
        }
    };
    auto online = [this] { OpenOnlineGamesAndQuit(launcher, *settings); };
    if (OpenDialog(std::make_unique<CJoinDialog>(*joining->Connector(), ListServerName(*settings),
                                                 online, finished, onlineGames.get())))
        openDialog = "join";
    else
        EndSession();
}

void CGameApp::HostNetworkGame() {
    SetLaunchButton(CButtonElement::DISABLED);
    if (Alone()) {
        ClearBlockSprites();
        EndSession();
        SetGameRunning(false);
        HidePieces();
    }
    if (session) LeaveSession();
    // The game left last gives its port back before ours takes it.
    if (closer) closer->WaitIdle();
    const std::string playerName =
        settings->PlayerName().empty() ? StoredPlayerName(*settings) : settings->PlayerName();
    auto hosted = std::make_unique<CHostedSession>(RecordedServices(), settings->SessionName(),
                                                   settings->TableCount(), playerName);
    const CHostedSession::State state = hosted->Status();
    if (state == CHostedSession::State::HostFailed) {
        // The port is taken or the network is not there: say so and stay idle rather than
        // pretend to host a game nobody can reach.
        gameWindow.Dialogs()->ShowMessage({NETWORK_CAPTION, HOST_FAILED, BoxButtons::Ok, true, {}});
        return;
    }
    SetSession(std::move(hosted));
    if (state == CHostedSession::State::ConnectFailed) {
        gameWindow.Dialogs()->ShowMessage({NETWORK_CAPTION, CONNECT_FAILED, BoxButtons::Ok, true, {}});
        LeaveSession();
        return;
    }
    SetLaunchButton(CButtonElement::NORMAL);
}
