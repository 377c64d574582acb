// SPDX-License-Identifier: GPL-3.0-or-later
// The game screen's handlers of the engine's game and text events.
#include "CBlockSprite.h"
#include "CButtonElement.h"
#include "CastLine.h"
#include "CGameEngine.h"
#include "CGameScreen.h"
#include "CGameServer.h"
#include "CommandLine.h"
#include "CMessageZone.h"
#include "CSkin.h"
#include "CSpellPile.h"
#include "IGameScreenHost.h"
#include "IModeCommands.h"

namespace {
// Levels 2 to 6 have a text each and any other value falls to the default, so levels 7 and 12 both
// read "Monster combo !".
std::string ComboText(int32_t level) {
    switch (level) {
        case 2: return "Combo !";
        case 3: return "Double combo !";
        case 4: return "Super combo !";
        case 5: return "Mega combo !";
        case 6: return "Extrem combo !";
        default: return "Monster combo !";
    }
}
}  // namespace

// What a record's fields mean depends on its type, so each case reads only the accessors that fit
// it. Types without a case are ignored. The cases that change one player's name, seat or role in
// the roster finish with names.ChangedInBatch(), and a new case that does so has to do the same.
void CGameScreen::OnGameEvent(const GameEventRecord& r) {
    switch (static_cast<GameEventType>(r.type)) {
        case GameEventType::GAME_START:
            // What was kept about the last round's casts must not decide which casts of this one
            // get a chat line (see SpellCast).
            castBursts.Clear();
            host.RoundStarted();
            BeginGameScreen();
            break;
        case GameEventType::NEW_PIECE:
            keysActive = true;
            piece.NewPiece(r);
            break;
        case GameEventType::PIECE_CODES:
            piece.SetCodes(r);
            break;
        case GameEventType::OWN_TABLE:
            if (r.a1 == -1)
                effects.localTable = r.Table();
            break;
        case GameEventType::VIEW_TABLE:
            // -1 is accepted here, unlike for a taken seat: it stands for no table, which GameOver
            // and SpellCast test for. A number out of range leaves the current table as it was.
            if (r.Table() >= -1 && r.Table() < TABLE_COUNT)
                effects.localTable = r.Table();
            break;
        case GameEventType::SEAT_TAKEN:
            if (r.Table() >= 0 && r.Table() < TABLE_COUNT) {
                names.Roster().SetPlayerTable(r.PlayerId(), r.Table());
                names.ChangedInBatch();
            }
            break;
        case GameEventType::PLAYER_ROLE:
            names.Roster().SetWatcher(r.PlayerId(), r.Role() == Code(PlayerRole::Watcher));
            names.ChangedInBatch();
            break;
        case GameEventType::PIECE_FELL:
            piece.Falls(r.PeriodMs());
            break;
        case GameEventType::PIECE_MOVED:
            piece.MoveToColumn(r.Column());
            break;
        case GameEventType::BLOCK_ADDED:
            elements.AddBlockSprite(r.Column(), r.Row(), r.BlockCode(), r.Table(), r.BlockId());
            break;
        case GameEventType::BLOCK_REMOVED:
            BlockRemoved(r);
            break;
        case GameEventType::BLOCK_MOVED:
            elements.MoveBlockSprite(r.BlockId(), r.Table(), r.Column(), r.Row(), r.PeriodMs());
            break;
        case GameEventType::PIECE_LANDED:
            // A drop still under way stops too: it would show the landed piece again.
            piece.Hide();
            break;
        // The sprites are removed only for a valid table other than localTable, so the blocks of
        // the table this screen treats as its own stay in view.
        case GameEventType::PLAYER_LEFT: {
            // Somebody the screen never knew (or forgot with the game) leaves no line.
            const std::string name = names.Roster().PlayerName(r.PlayerId());
            if (!name.empty()) AddGameMessage(name + " has left the game");
            // Removal comes after the name was copied and its line written, because PlayerName
            // looks in this same roster.
            names.Roster().RemovePlayer(r.PlayerId());
            // Their last blocks go with them.
            if (r.Table() >= 0 && r.Table() < TABLE_COUNT && r.Table() != effects.localTable)
                elements.RemoveTableSprites(r.Table());
            names.ChangedInBatch();
            break;
        }
        case GameEventType::GAME_OVER:
            GameOver(r.OverCase(), r.PlayerId());
            break;
        case GameEventType::ROUND_RESULT:
            RoundResult(r);
            break;
        case GameEventType::REPLAY_RUN_UP:
            // While this is set, BlockRemoved takes sprites away without particles.
            runningUp = r.Value() != 0;
            break;
        case GameEventType::NEXT_PIECE:
            piece.ShowNext(r.Bottom(), r.Middle(), r.Top());
            break;
        case GameEventType::SPELL_GAINED:
            if (pile)
                pile->PushSpell(r.Spell());
            elements.ShowSpellName(r.Spell());
            break;
        // The pile drops an entry by itself; the record's spell serves only for the name to show,
        // which is updated even when there is no pile.
        case GameEventType::SPELL_TOP:
            if (pile) pile->PopSpell();
            elements.ShowSpellName(r.Spell());
            break;
        case GameEventType::QUIT:
            // The last sounds and messages get a second before the window goes.
            if (quitWait) quitWait(QUIT_DELAY_MS);
            // The wait has to come first: the shell's QuitGame disables the event queue, stops the
            // frames and ends the session.
            host.QuitGame();
            break;
        case GameEventType::LUNAR_GRAVITY: effects.particleGravity = LUNAR_PARTICLE_GRAVITY; break;
        case GameEventType::GRAVITY_END:
            // One event ends either gravity spell without saying which, so both signs are ended
            // and the particles go back to normal.
            effects.particleGravity = NORMAL_PARTICLE_GRAVITY;
            signs.EndSpellOnUs(SpellKind::LUNAR_GRAVITY);
            signs.EndSpellOnUs(SpellKind::MARS_GRAVITY);
            break;
        case GameEventType::MARS_GRAVITY: effects.particleGravity = MARS_PARTICLE_GRAVITY; break;
        case GameEventType::LSD:
            // Value 1 ends the exchange and any other value starts it. The key that normally
            // rotates starts the fast drop while the controls are exchanged; let go after the
            // exchange, it counts as rotate again, and its release would not end the drop. That is
            // why the engine is told here.
            if (r.Value() == 1) {
                // The swapped keys may have left the fast drop held down.
                if (engine)
                    engine->KeyAction(PlayerAction::FAST_DROP, 1);
                invertedControls = false;
                signs.EndSpellOnUs(SpellKind::LSD);
            } else {
                invertedControls = true;
            }
            break;
        case GameEventType::SCREEN_EFFECT:
            if (r.Value() == ScreenEffect::CRAZY_BLOCKS)
                effects.jitter.Start();
            else
                effects.vortex.Start();
            break;
        case GameEventType::BLOCK_RECOLOURED:
            elements.RecodeBlockSprite(r.BlockId(), r.Table(), r.BlockCode());
            break;
        case GameEventType::CONNECTION_OVER:
            // Nothing of the game stays: its chat goes too, and the notice says why it ended.
            if (CMessageZone* chat = elements.ChatZone()) chat->Empty();
            // This follows the emptying of the chat because AddNotice writes to that same zone;
            // the other way round the reason would be wiped at once.
            AddNotice(r.Value() == CONNECTION_CLOSED_BY_SERVER ? SERVER_CLOSED_TEXT
                                                               : "Connexion Lost");
            // Nobody is left to play with and nothing left to cast.
            ClearBlockSprites();
            names.Roster().ClearRoster();
            if (CMessageZone* players = elements.PlayersZone()) players->Empty();
            // Last, because the shell may end the session inside this call: that takes the engine
            // from this screen and discards the events raised but not yet shown.
            host.NetworkGameLost();
            break;
        case GameEventType::TABLE_COUNT:
            host.SetTableCount(r.Count());
            LayoutGameScreen();
            // The names of those already seated came before the layout; a player's own seat
            // shows them all again, a watcher has none to wait for.
            names.ChangedInBatch();
            break;
        // The time is passed on in seconds, so a HeardAtMs of 2500 becomes 2.5. A record with 0 or
        // less carries no time and takes the animation clock instead.
        case GameEventType::SPELL_CAST:
            // The moment the engine heard the cast (a replay gives its record's).
            SpellCast(r.Spell(), r.Target(), r.Caster(),
                      r.HeardAtMs() > 0 ? r.HeardAtMs() / 1000.0 : effects.animClock);
            break;
        case GameEventType::XTASY:
            // Value 0 starts the effect and any other value ends it. LSD tests differently: a 2
            // would end this effect but start that one.
            if (r.Value() == 0) {
                effects.singleColour.active = true;
                // Raised at each start and not lowered at the end, so a second start while the
                // effect is active still changes it.
                ++effects.singleColour.counter;
            } else {
                effects.singleColour.active = false;
                signs.EndSpellOnUs(SpellKind::XTASY);
            }
            break;
        case GameEventType::SPELL_ON_US:
            signs.SpellOnUs(r.Spell(), r.DurationMs());
            break;
        case GameEventType::COMBO:
            PlaySample(SoundSample::COMBO);
            AddGameMessage(ComboText(r.Value()));
            break;
        default: break;
    }
}

// The last argument of AddLine tags the line: 0 for chat, LINE_SHARE_LINK for the link that can be
// copied, LINE_NOTICE for notices. ShareLinkAt relies on these tags. Without a chat zone the line
// is dropped, but the roster and shareLink are still updated.
void CGameScreen::OnTextEvent(const TextEventRecord& r) {
    switch (static_cast<TextEventKind>(r.kind)) {
        case TextEventKind::CHAT:
            if (CMessageZone* zone = elements.ChatZone())
                zone->AddLine(r.text, static_cast<int32_t>(elements.ChatColour()), 0);
            break;
        case TextEventKind::PLAYER_PRESENT:
            // The server's own voice in the chat is nobody who joined.
            if (r.a != CGameServer::ANNOUNCER_ID) AddGameMessage(r.text + " added");
            // The announcer is named in the roster too; only its "added" line is left out.
            names.Roster().SetPlayerName(r.a, r.text);
            names.ChangedInBatch();
            break;
        case TextEventKind::NO_TABLE: AddNotice(r.text); break;
        case TextEventKind::SHARE_ADDRESS:
            // The bare link is kept apart from the decorated chat line, so that copying gives the
            // link alone. A later address replaces it, for the lines already in the chat as well.
            shareLink = JoinLinkFor(r.text);
            if (CMessageZone* zone = elements.ChatZone())
                zone->AddLine(SHARE_LINK_BEFORE + shareLink + SHARE_LINK_AFTER,
                              static_cast<int32_t>(elements.ChatColour()), LINE_SHARE_LINK);
            break;
        case TextEventKind::LOCAL_ONLY: AddNotice(LOCAL_ONLY_TEXT); break;
        case TextEventKind::UNREACHABLE:
            // Only whether the text is empty counts here; its content is not shown.
            AddNotice(r.text.empty() ? NO_IPV4_TEXT : SHARED_ADDRESS_TEXT);
            break;
        // This link is a plain notice and is not stored in shareLink, so ShareLinkAt does not
        // return it.
        case TextEventKind::LAN_ADDRESS: AddNotice(LAN_LINK_BEFORE + JoinLinkFor(r.text)); break;
        case TextEventKind::LINK_STATUS: AddNotice(r.text); break;
        case TextEventKind::NOTICE: AddNotice(r.text); break;
        default:
            break;  // PLAYER_JOINED: the name follows as PLAYER_PRESENT
    }
}

// The notice tag keeps such a line from acting as the share link, even when it contains one, as
// the confirmation after a copy does.
void CGameScreen::AddNotice(const std::string& text) {
    if (CMessageZone* zone = elements.ChatZone())
        zone->AddLine(text, static_cast<int32_t>(elements.ChatColour()), LINE_NOTICE);
}

// An empty result means there is nothing to copy at this point, and CopyShareLinkAt then leaves
// the clipboard alone.
std::string CGameScreen::ShareLinkAt(int px, int py) const {
    const CMessageZone* zone = elements.ChatZone();
    if (shareLink.empty() || !zone || zone->ValueAt(px, py) != LINE_SHARE_LINK) return "";
    return shareLink;
}

// The reason decides how many particles the block leaves, and only a cleared block plays a sample.
void CGameScreen::BlockRemoved(const GameEventRecord& r) {
    int particles;
    switch (static_cast<RemoveReason>(r.Reason())) {
        case RemoveReason::CLEARED:
            particles = 20, PlaySample(SoundSample::CLEARED);
            break;
        case RemoveReason::MIRROR:
            particles = 3;
            break;
        case RemoveReason::SHAKE:
            particles = 0;
            break;
        case RemoveReason::BLAST:
            particles = 60;
            break;
        // An unknown reason returns before the removal, so the sprite stays; a new reason needs
        // its own case.
        default: return;
    }
    // The sprite goes in any case, but during a replay's run-up a blast's 60 particles become 0.
    elements.RemoveBlockSprite(r.BlockId(), r.Table(), runningUp ? 0 : particles);
}

// The second value is a player's id for PLAYER_LOST but a number of players for WE_LOST. Several
// cases can arrive for one round, so gameOverShown keeps ALL_OVER and PLAYER_LOST from showing the
// sign over one already there.
void CGameScreen::GameOver(int32_t which, int32_t playerId) {
    // Alone, the own game over ends the game; with others, the round ends for everyone.
    const bool solo = host.Alone();
    switch (static_cast<GameOverCase>(which)) {
        case GameOverCase::ALL_OVER:
            if (solo) {
                ShowGameOver(false);
                // The score is looked at only in a game that keeps high scores, and counts as 0
                // without an engine. A qualifying score leads to the high-score command in place
                // of the "Game Over !" line.
                if (host.KeepsHighScores() && host.ScoreQualifies(engine ? engine->Score() : 0)) {
                    PlaySample(SoundSample::GAME_OVER);
                    Mode(ModeCommandId::NEW_HIGH_SCORE);
                } else {
                    AddGameMessage("Game Over !");
                    PlaySample(SoundSample::GAME_OVER);
                }
            } else {
                if (host.LaunchStartsRounds()) SetLaunchButton(CButtonElement::NORMAL);
                EndGameScreen();
                // A watcher has no table of its own to write over.
                if (!gameOverShown && effects.localTable >= 0) ShowGameOver(false);
                AddGameMessage("Game Over !");
                PlaySample(SoundSample::GAME_OVER);
            }
            break;
        case GameOverCase::PLAYER_LOST:
            if (!solo) AddGameMessage(names.Roster().PlayerName(playerId) + " has lost the game");
            // The table a watcher looks at ends as its player's own screen shows it.
            if (!solo && !gameOverShown && effects.localTable >= 0 && names.Roster().PlayerTable(playerId) == effects.localTable)
                ShowGameOver(false);
            break;
        case GameOverCase::WE_LOST:
            // Done when alone too, but the sign is then left to ALL_OVER.
            EndGameScreen();
            if (!solo) {
                ShowGameOver(false);
                const int32_t othersPlaying = playerId;  // this case's second value
                // With 2 or more others still playing the round goes on without us, and the shell
                // offers a retry; with 1 or 0 it is not told.
                if (othersPlaying > 1) host.OutOfRound();
            }
            break;
        case GameOverCase::WE_WON:
            if (!solo) {
                AddGameMessage("Congratulations you're the winner !");
                ShowGameOver(true);
            }
            break;
        default: break;
    }
}

// Despite its name, tens holds the last two digits, which catches 11 to 13 in every hundred: 12
// gives "12th" and 111 gives "111th", while 22 gives "22nd".
std::string CGameScreen::PlaceText(int32_t place, int32_t players) {
    const int32_t tens = place % 100, units = place % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) suffix = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
    return std::to_string(place) + suffix + " of " + std::to_string(players);
}

// A winner id of 0 means nobody won. The result can come after the game-over sign is up, which the
// end of this method allows for.
void CGameScreen::RoundResult(const GameEventRecord& r) {
    if (host.Alone()) return;
    const int32_t winner = r.PlayerId();
    const bool weWon = r.WeWon() == 1;
    // The winner reads its own congratulations (the win above); everyone else reads the name.
    if (winner != 0 && !weWon) {
        const std::string name = names.Roster().PlayerName(winner);
        // A winner whose name the roster does not have still gets a line, as "A player".
        AddGameMessage((name.empty() ? std::string("A player") : name) + " wins the round");
    } else if (winner == 0) {
        AddGameMessage("Nobody wins the round");
    }
    // -1 stands for no winning table, so a round nobody won does not keep the table of an earlier
    // winner.
    winnerTable = winner != 0 ? r.Table() : -1;
    PlaceWinnerMark();
    // Only places from 2 up to the number of players are told: 3 of 5 passes, while 0 of 5, 1 of 5
    // and 6 of 5 stop here.
    if (weWon || r.Place() < 2 || r.Count() < 2 || r.Place() > r.Count())
        return;
    roundPlace = r.Place();
    roundPlayers = r.Count();
    AddGameMessage("You finish " + PlaceText(roundPlace, roundPlayers));
    // The sign went up before the place was known, so it is shown again once roundPlace and
    // roundPlayers are set.
    if (gameOverShown) ShowGameOver(false);
}

void CGameScreen::SpellCast(int32_t kind, int32_t target, int32_t caster, double when) {
    if (host.Alone()) return;
    // An id is ours when its player sits at localTable. The test for 0 or more matters to a
    // watcher: with localTable at -1, each player without a seat would otherwise match. An id
    // missing from the roster is not ours.
    auto ours = [this](int32_t id) {
        for (const PlayerRecord& p : names.Roster().Records())
            if (p.id == id) return p.table >= 0 && p.table == effects.localTable;
        return false;
    };
    // castBursts judges from the time, the caster and whether we are involved if this cast gets a
    // line; a refused one is dropped silently.
    if (!castBursts.Tell(when, caster, ours(caster), ours(target))) return;
    const std::string line = CastLine(skin.SpellText(kind), names.Roster().PlayerName(caster),
                                      names.Roster().PlayerName(target), caster == target);
    if (!line.empty()) AddGameMessage(line);
}
