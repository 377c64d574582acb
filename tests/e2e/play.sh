#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the real game under xvfb-run with xdotool: the main menu, a solo game with moves,
# landed blocks and points, Esc pausing it under the menu, Exit; then a game lost on
# purpose, a name in the high-score table, and the table again after a restart.
# Skips (77) when xvfb-run or xdotool is missing. Screenshots stay in $MIVARA_E2E_SHOTS
# (default: a temporary folder, printed at the end).
set -u
program="${1:?usage: play.sh path/to/mivara}"
source "$(dirname "$0")/common.sh"
e2e_begin 1280x1024 mivara-e2e "$@"
settings="$XDG_CONFIG_HOME/mivara/settings.ini"
exit_question="A game is in progress. Quit Mivara anyway?"

# Screen points of the menu buttons without a game under the menu: the 800 x 600 game
# screen is centred on the 1280 x 1024 screen, the main menu centred on the game screen.
# Over a game the menu has Resume too: those clicks go where the state file shows a button.
menu_x=645; single_y=410; scores_y=563

start() {
  rm -f "$MIVARA_STATE_FILE"
  launch "$program"
  wait_for dialogName main-menu 60 || fail "the main menu does not show"
  settle
}
# menu: the main menu is up and drawn.
menu() { wait_for dialogName main-menu 30 || fail "$1"; settle; }
# alone: Single Player, then Enter in its dialog plays alone.
alone() {
  click $menu_x $single_y
  wait_for dialogName single-player 30 || fail "Single Player shows no choice"
  settle
  keys Return
}

# ---- a solo game ----
start
shot 1-main-menu
alone
wait_for solo 1 30 || fail "Single Player starts no game"
wait_for dialog 0 30 || fail "the menu stays open"
wait_for playing 1 30 || fail "the game does not play"
column=$(state pieceColumn)
tap Left
[ "$(state pieceColumn)" = $((column - 1)) ] || fail "Left does not move the piece"
tap Right Right
[ "$(state pieceColumn)" = $((column + 1)) ] || fail "Right does not move the piece"

# Pieces spread over the seven columns until a line is cleared.
# The colours are the luck of the game: one that ends without a line (a loaded machine lets
# more pieces fall short of their column) is played again from its banner's Enter.
earn_points() {
  for ((piece = 0; piece < 120 && $(state score) == 0; piece++)); do
    [ "$(state dialog)" = 1 ] && fail "the game ended without points"
    if [[ "$(state banner)" == "Game Over / Score 0"* ]]; then
      keys Return
      wait_for playing 1 30 || fail "Enter on a game over without points plays no new game"
    fi
    target=$(((piece * 3) % 7))
    moves=(Left Left Left Left Left Left)
    for ((k = 0; k < target; k++)); do moves+=(Right); done
    for ((k = 0; k < piece % 3; k++)); do moves+=(Up); done
    tap "${moves[@]}"
    drop
  done
  [ "$(state score)" -gt 0 ] || fail "no points after $piece pieces"
}
earn_points
# The lines that scored may have taken every landed block with it (seen with a score of
# 300 and an empty table): the next pieces stay.
for ((piece = 0; piece < 5 && $(state blocks) == 0; piece++)); do drop; done
[ "$(state blocks)" -gt 0 ] || fail "no landed blocks"
shot 2-solo-game

keys Escape
menu "Esc does not show the main menu"
row=$(state pieceRow); sleep 1.2
[ "$(state pieceRow)" = "$row" ] || fail "the game goes on under the menu"
shot 3-paused-under-menu
# Resume goes back to the game; Exit over it asks first, and Enter keeps the game.
press Resume
wait_for dialog 0 30 || fail "Resume does not close the menu"
row=$(state pieceRow)
for ((i = 0; i < 300 && $(state pieceRow) == row; i++)); do sleep 0.1; done
[ "$(state pieceRow)" != "$row" ] || fail "the game does not go on after Resume"
keys Escape
menu "Esc does not show the main menu again"
press Exit
wait_for messageBox "$exit_question" 30 || fail "Exit during a game does not ask"
shot 3b-exit-asks
keys Return
wait_for messageBox "" 30 || fail "Enter does not answer the question"
[ "$(state dialogName)" = main-menu ] && kill -0 $pid || fail "Enter to the question does not keep the game"
press Exit
wait_for messageBox "$exit_question" 30 || fail "Exit asks only once"
press Yes
ends "Exit"

# ---- a game lost on purpose, and the high-score table ----
start
alone
wait_for playing 1 30 || fail "the second game does not start"
earn_points  # a game without points is no high score
xdotool keydown Down
wait_for dialogName new-high-score 60 || fail "no new-high-score dialog at the end of the game"
sent keyup Down
settle
sent type --delay 60 "Tester"
keys Return
wait_for dialogName high-scores 30 || fail "the high-score table does not follow"
grep -qi '^scname0=Tester' "$settings" || fail "the name is not stored"
shot 4-high-scores
# Straight after the game, Enter plays again (the Game Over banner says so); from the menu,
# the table leads back to the menu.
keys Return
wait_for playing 1 30 || fail "Enter after the high-score table does not play again"
keys Escape
menu "Esc shows no main menu in the new game"
press Exit
press Yes
ends "the second run"

start
click $menu_x $scores_y
wait_for dialogName high-scores 30 || fail "High Scores opens no table"
shot 5-high-scores-after-restart
grep -qi '^scname0=Tester' "$settings" || fail "the table was lost across the restart"
keys Escape
menu "no menu after the table"
# The help opens inside the game, and Esc goes back to the menu.
press Help
wait_for dialogName help 30 || fail "Help opens no help"
settle
keys Down Down
shot 6-help
[ "$(state running)" = 1 ] && [ "$(state windowed)" = 1 ] || fail "Help leaves the game window"
keys Escape
menu "no menu after the help"
button_at Resume | grep -q . && fail "Resume is offered with no game under the menu"
press Exit
ends "the last run"
echo "passed; screenshots in $shots"
