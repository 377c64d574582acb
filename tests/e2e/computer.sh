#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game against the computer in the real program under xvfb-run with xdotool: Single
# Player, one opponent, Against the computer; the bot sits down beside us, Start game
# begins the round, both tables fill, Esc holds the game under the menu, a round lost on
# purpose ends with the messages of a network game and no high-score table, and Start game
# begins the next one. Skips (77) when xvfb-run or xdotool is missing. Screenshots stay in
# $MIVARA_E2E_SHOTS (default: a temporary folder).
set -u
program="${1:?usage: computer.sh path/to/mivara}"
source "$(dirname "$0")/common.sh"
e2e_begin 1280x1024 mivara-e2e "$@"

# The players at the tables (the game's announcer, id -1, sits at none).
# Screen points on the 1280 x 1024 screen (the 800 x 600 game screen centred): the main
# menu's Single Player, the Single Player dialog's fewer-opponents arrow and its Against the
# computer button, and the skin's Start game button.
menu_x=645; single_y=410; fewer_x=686; fewer_y=478; computer_x=640; computer_y=597
launch_x=342; launch_y=637
players() { grep -c '^player=[0-9]' "$MIVARA_STATE_FILE" 2>/dev/null; }
said() { grep -q "^chat=$1" "$MIVARA_STATE_FILE" 2>/dev/null; }

launch "$program"
wait_for dialogName main-menu 60 || fail "the main menu does not show"
click $menu_x $single_y
wait_for dialogName single-player 30 || fail "Single Player offers no choice"
click $fewer_x $fewer_y && settle && click $fewer_x $fewer_y && settle
shot 1-single-player
click $computer_x $computer_y
wait_for network 1 30 || fail "Against the computer starts no game"
wait_for dialog 0 30 || fail "the dialog stays open"
[ "$(state solo)" = 0 ] || fail "a game against the computer is no solo game"
for ((i = 0; i < 300 && $(players) < 2; i++)); do sleep 0.1; done
[ "$(players)" = 2 ] || fail "not two players at the tables"
grep -q '^player=1 Ada (bot 2)$' "$MIVARA_STATE_FILE" || fail "the bot is not seated under its name"
[ "$(state playing)" = 0 ] || fail "the round starts before Start game"

click $launch_x $launch_y
wait_for playing 1 30 || fail "Start game does not begin the round"
for ((piece = 0; piece < 6; piece++)); do
  tap Left Up
  drop
done
[ "$(state blocks)" -gt 0 ] || fail "no blocks on our table"
shot 2-against-the-computer

keys Escape
wait_for dialogName main-menu 30 || fail "Esc does not show the main menu"
row=$(state pieceRow); sleep 1.2
[ "$(state pieceRow)" = "$row" ] || fail "our table goes on under the menu"
shot 3-held-under-the-menu
keys Escape
wait_for dialog 0 30 || fail "the menu does not close"

# Lost on purpose: the bot is the last one standing.
xdotool keydown Down
for ((i = 0; i < 600 && $(state playing) == 1; i++)); do sleep 0.1; done
xdotool keyup Down
[ "$(state playing)" = 0 ] || fail "the round does not end"
for ((i = 0; i < 300; i++)); do said "Game Over !" && break; sleep 0.1; done
said "Player has lost the game" || fail "no message that we lost"
said "Game Over !" || fail "no message that the round is over"
sleep 1
[ "$(state dialog)" = 0 ] || fail "a dialog opens after the round (no high scores here)"
shot 4-round-over

click $launch_x $launch_y
wait_for playing 1 30 || fail "Start game does not begin the next round"
keys Escape
wait_for dialogName main-menu 30 || fail "no menu for the exit"
press Exit  # over the round: Resume came first, and Exit asks
press Yes
ends "Exit"
echo "screenshots: $shots"
