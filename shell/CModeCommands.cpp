// SPDX-License-Identifier: GPL-3.0-or-later
// Mode commands: what the menus, the dialogs, Esc and the game's end ask the program to do.
#include <SDL.h>

#include <algorithm>

#include "CModeCommands.h"

#include "CAboutBox.h"
#include "CGameApp.h"
#include "CGameScreen.h"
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
#include "ReplaySummary.h"
#include "CMultiplayerMenu.h"
#include "CommandLine.h"
#include "CNewHighScoreDialog.h"
#include "COptionsDialog.h"
#include "COutOfRoundDialog.h"
#include "CReplayLibrary.h"
#include "CReplaysDialog.h"
#include "ListServerName.h"

void CModeCommands::Run(ModeCommandId command) {
    switch (command) {
    case ModeCommandId::SOLO_GAME:
        StartSolo();
        break;
    case ModeCommandId::SINGLE_PLAYER_MENU:
        if (OpenDialog(std::make_unique<CSinglePlayerDialog>(app.Settings())))
            openDialog = "single-player";
        break;
    case ModeCommandId::COMPUTER_GAME:
        StartComputerGame();
        break;
    case ModeCommandId::MULTIPLAYER_MENU:
        OpenDialog(std::make_unique<CMultiplayerMenu>(app.ProgramFolder()));
        openDialog = "multiplayer";
        break;
    case ModeCommandId::MAIN_MENU: {
        // Alone (or against the computer) nobody waits: the menu holds the game still.
        if (app.Session() && app.Session()->PausesUnderMenu()) app.Session()->Pause(true);
        auto menu = std::make_unique<CMainMenu>(app.ProgramFolder(), app.WithOthers());
        // A round of ours held under the menu (alone or against the computer).
        const bool inProgress = app.Session() && app.Session()->PausesUnderMenu() && app.SessionEngine() &&
                                app.SessionEngine()->Playing();
        menu->SetGameInProgress(inProgress);
        menu->SetRoundPlaying(app.SessionEngine() && app.SessionEngine()->Playing());
        menu->SetWatching(app.Session() && app.Session()->Watching());
        if (inProgress && app.Screen()) app.Screen()->ShowPaused(true);
        if (OpenDialog(std::move(menu))) openDialog = "main-menu";
        break;
    }
    case ModeCommandId::JOIN:
        OpenJoinDialog();
        break;
    case ModeCommandId::RETRY_ROUND:
        if (app.Session()) app.Session()->RestartRound();
        break;
    case ModeCommandId::TAKE_TABLE:
        if (app.Session()) app.Session()->TakeTable();
        break;
    case ModeCommandId::HOST_DIALOG:
        if (OpenDialog(std::make_unique<CHostDialog>(app.Settings(), ListServerName(app.Settings()))))
            openDialog = "host";
        break;
    case ModeCommandId::HOST:
        HostNetworkGame();
        break;
    case ModeCommandId::QUIT:
        app.PostLocalEvent(GameEventType::QUIT);
        break;
    case ModeCommandId::LEAVE_SESSION:
        app.LeaveSession();
        break;
    case ModeCommandId::OPTIONS: {
        auto options = std::make_unique<COptionsDialog>(app.Settings(), app.ProgramFolder(), launcher);
        options->SetSkinInUse(app.Skin().Name());
        if (OpenDialog(std::move(options))) openDialog = "options";
        break;
    }
    case ModeCommandId::MUSIC_ON:
        app.Sound().Play(ISoundSink::START_MUSIC, 0);
        break;
    case ModeCommandId::MUSIC_OFF:
        app.Sound().Play(ISoundSink::STOP_MUSIC, 0);
        break;
    case ModeCommandId::SOUND_LEVELS:
        app.Sound().SetLevels(SoundLevels::Read(app.Settings()));
        break;
    case ModeCommandId::CONTROLS:
        app.Controls().ReleaseAll();
        app.Controls().Load(app.Settings());
        break;
    case ModeCommandId::HIGH_SCORES:
        // Straight after a new high score, its entry is marked and Enter plays again.
        if (OpenDialog(std::make_unique<CHighScoreDialog>(app.Settings(), newHighScorePlace)))
            openDialog = "high-scores";
        newHighScorePlace = -1;
        break;
    case ModeCommandId::NEW_HIGH_SCORE: {
        const int32_t score = app.SessionEngine() ? app.SessionEngine()->Score() : 0;
        auto ask = std::make_unique<CNewHighScoreDialog>(
            app.Settings(), static_cast<uint32_t>(score < 0 ? 0 : score));
        ask->NameField() = StoredPlayerName(app.Settings());
        ask->OnStored([this](int place) { newHighScorePlace = place; });
        if (OpenDialog(std::move(ask))) openDialog = "new-high-score";
        break;
    }
    case ModeCommandId::HELP:
        if (OpenDialog(std::make_unique<CHelpDialog>(app.ProgramFolder()))) openDialog = "help";
        break;
    case ModeCommandId::ABOUT:
        if (OpenDialog(std::make_unique<CAboutBox>(app.ProgramFolder(), MIVARA_HOMEPAGE)))
            openDialog = "about";
        break;
    case ModeCommandId::REPLAYS:
        if (OpenDialog(std::make_unique<CReplaysDialog>(
                app.Game().Replays() ? app.Game().Replays()->List() : std::vector<std::string>{},
                [this](const std::string& path) { pendingReplay = path; }, DescribeReplayFile)))
            openDialog = "replays";
        break;
    case ModeCommandId::WATCH_REPLAY:
        if (!pendingReplay.empty()) app.WatchReplay(pendingReplay);
        pendingReplay.clear();
        break;
    case ModeCommandId::DISPLAY:
        app.GameWindow().ApplySettings();
        break;
    case ModeCommandId::RESUME:
        // The menu gives the resume after the command chosen in it: when that command opened
        // a dialog of its own (Help, Options ..., which lead back to the menu), the game stays
        // held under it, or a solo game would fall on while the dialog has the keys.
        if (CDialogHost* dialogs = app.GameWindow().Dialogs();
            dialogs && dialogs->DialogOpen() && openDialog != "main-menu")
            break;
        if (app.Screen()) app.Screen()->ShowPaused(false);
        if (app.Session() && app.Session()->PausesUnderMenu()) app.Session()->Pause(false);
        break;
    default:
        break;
    }
}

bool CModeCommands::OpenDialog(std::unique_ptr<CDialog> dialog) {
    app.EnsureWindowed();
    CDialogHost* dialogs = app.GameWindow().Dialogs();
    return dialogs && dialogs->Open(std::move(dialog));
}

void CModeCommands::StartSolo() {
    const bool wasAlone = app.Alone();
    app.LeaveSession();
    if (wasAlone) app.ScreenHolder().ClearBlockSprites();
    app.Settings().SetTableCount(1);
    app.ScreenHolder().LayoutGameScreen();
    app.Game().Set(std::make_unique<CSoloSession>(app.Game().Services()));
}

void CModeCommands::StartComputerGame() {
    const bool wasAlone = app.Alone();
    app.LeaveSession();
    if (wasAlone) app.ScreenHolder().ClearBlockSprites();
    const int opponents =
        std::clamp(app.Settings().GetInt(CSettings::COMPUTER_OPPONENTS, CSinglePlayerDialog::DEFAULT_OPPONENTS),
                   CSinglePlayerDialog::MIN_OPPONENTS, CSinglePlayerDialog::MAX_OPPONENTS);
    const int level =
        std::clamp(app.Settings().GetInt(CSettings::COMPUTER_LEVEL, CSinglePlayerDialog::DEFAULT_LEVEL),
                   CSinglePlayerDialog::MIN_LEVEL, CSinglePlayerDialog::MAX_LEVEL);
    const int topLevel = std::clamp(app.Settings().GetInt(CSettings::COMPUTER_TOP_LEVEL, 0), level,
                                    CSinglePlayerDialog::MAX_LEVEL);
    std::vector<BotConfig> bots;
    for (int i = 0; i < opponents; ++i) {
        // Seeds from the game's generator: a seeded program meets the same opponents.
        const uint32_t seed = static_cast<uint32_t>(app.Random().Next()) * 32768u +
                              static_cast<uint32_t>(app.Random().Next()) + 1u;
        const int own = SpreadLevel(level, topLevel, i, opponents);
        bots.push_back({own, BotName(BotBaseName(i), own), seed});
    }
    app.Settings().SetTableCount(1 + opponents);
    app.ScreenHolder().LayoutGameScreen();
    const std::string name =
        StoredPlayerName(app.Settings());
    app.Game().Set(std::make_unique<CComputerGameSession>(app.Game().RecordedServices(), name, bots));
    // The player starts each round, as the host of a network game does.
    app.ScreenHolder().SetLaunchButton(CButtonElement::NORMAL);
}

void CModeCommands::OfferRetry() {
    if (!app.Session() || !app.Session()->OffersRetry()) return;
    // Nobody needs to wait for the bots: a new round at once, the launch button or the dialog.
    app.ScreenHolder().SetLaunchButton(CButtonElement::NORMAL);
    if (app.GameWindow().Dialogs() && !app.DialogOpen() && OpenDialog(std::make_unique<COutOfRoundDialog>()))
        openDialog = "out-of-round";
}

void CModeCommands::OpenJoinDialog() {
    app.ScreenHolder().SetLaunchButton(CButtonElement::DISABLED);
    // A game alone or a replay is left whole: its names, chat and tables go with it.
    if (app.Session() && !app.WithOthers()) app.LeaveSession();
    if (app.WithOthers() || !app.GameWindow().Dialogs() || app.DialogOpen()) {
        joinAddress.clear();
        joinWatch = false;
        return;
    }
    app.Game().End();
    auto join = std::make_unique<CJoinedSession>(
        app.Game().RecordedServices(), discovery,
        StoredPlayerName(app.Settings()), joinAddress,
        joinWatch);
    // Opened from the menu, the dialog proposes the address a game was last joined at.
    if (joinAddress.empty())
        join->Connector()->SetAddressText(app.Settings().GetString(CJoinDialog::ADDRESS_SETTING, ""));
    joinAddress.clear();
    joinWatch = false;
    // The engine answers the server from the first message on: the server greets a new
    // client (and the engine asks for its table) while the dialog is still closing.
    CJoinedSession* joining = join.get();
    app.Game().Set(std::move(join));
    // The online games are fetched while the dialog is open, never by the window thread.
    onlineGames = std::make_unique<COnlineGames>(CGameReporter::GamesJsonUrl(app.Settings()));
    auto finished = [this, joining](int32_t result) {
        onlineGames.reset();
        if (app.Session() != joining) return;
        if (result != CSessionConnector::DIALOG_CONNECTED) {
            app.Game().End();
            return;
        }
        KeepPlayerName(app.Settings(), joining->Connector()->PlayerName());
        const std::string address = joining->Connector()->AddressText();
        if (!address.empty()) app.Settings().SetString(CJoinDialog::ADDRESS_SETTING, address);
        // A join to watch makes a watching session of the joined one, in its place.
        if (std::unique_ptr<CWatchingSession> watching = joining->Connected()) {
            app.Game().Replace(std::move(watching));
        }
    };
    auto online = [this] { OpenOnlineGamesAndQuit(launcher, app.Settings()); };
    if (OpenDialog(std::make_unique<CJoinDialog>(*joining->Connector(), ListServerName(app.Settings()),
                                                 online, finished, onlineGames.get())))
        openDialog = "join";
    else
        app.Game().End();
}

void CModeCommands::HostNetworkGame() {
    app.ScreenHolder().SetLaunchButton(CButtonElement::DISABLED);
    if (app.Alone()) {
        app.ScreenHolder().ClearBlockSprites();
        app.Game().End();
        app.ScreenHolder().SetGameRunning(false);
        app.ScreenHolder().HidePieces();
    }
    if (app.Session()) app.LeaveSession();
    // The game left last gives its port back before ours takes it.
    app.Game().WaitForLeft();
    const std::string playerName =
        app.Settings().PlayerName().empty() ? StoredPlayerName(app.Settings()) : app.Settings().PlayerName();
    auto hosted = std::make_unique<CHostedSession>(app.Game().RecordedServices(), app.Settings().SessionName(),
                                                   app.Settings().TableCount(), playerName);
    const CHostedSession::State state = hosted->Status();
    if (state == CHostedSession::State::HostFailed) {
        // The port is taken or the network is not there: say so and stay idle rather than
        // pretend to host a game nobody can reach.
        app.GameWindow().Dialogs()->ShowMessage({CGameApp::NETWORK_CAPTION, CGameApp::HOST_FAILED, BoxButtons::Ok, true, {}});
        return;
    }
    app.Game().Set(std::move(hosted));
    if (state == CHostedSession::State::ConnectFailed) {
        app.GameWindow().Dialogs()->ShowMessage({CGameApp::NETWORK_CAPTION, CGameApp::CONNECT_FAILED, BoxButtons::Ok, true, {}});
        app.LeaveSession();
        return;
    }
    app.ScreenHolder().SetLaunchButton(CButtonElement::NORMAL);
}

// A link came from outside (a web page, another program): nothing is sent to its host until
// the player has read where it leads and agreed.
void CModeCommands::AskBeforeJoining() {
    // Answered inside the dialogs' frame: what follows waits for the frame's end.
    app.GameWindow().Dialogs()->ShowMessage({CGameApp::NETWORK_CAPTION, LinkQuestion(joinAddress, joinWatch),
                                             BoxButtons::YesNo, false,
                                             [this](BoxAnswer answer) { linkAnswer = answer; }});
}

void CModeCommands::FollowLinkIfAgreed() {
    if (!linkAnswer) return;
    const bool agreed = *linkAnswer == BoxAnswer::Yes;
    linkAnswer.reset();
    if (agreed) {
        app.ModeCommand(ModeCommandId::JOIN);
        return;
    }
    joinAddress.clear();
    joinWatch = false;
    app.ModeCommand(ModeCommandId::MAIN_MENU);
}
