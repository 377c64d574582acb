#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Out of a round against the computer: two strong bots cast at each other (their aimed casts
# are told in the chat, caster and target named), we lose on purpose, the out dialog offers
# Retry, Watch and Leave; Retry starts a new round at once, Watch closes the dialog while the
# bots play on, and Start game is Retry meanwhile; Leave leaves for the main menu with
# nothing of the game left on the screen. Skips (77) without xvfb-run or xdotool.
set -u
program="${1:?usage: outcome.sh path/to/mivara}"
source "$(dirname "$0")/common.sh"
e2e_begin 1280x1024 mivara-e2e-outcome "$@"
printf 'ComputerOpponents=2\nComputerLevel=5\nPlayer Name=Zoe\n' >>"$XDG_CONFIG_HOME/mivara/settings.ini"

menu_x=645; single_y=410; computer_x=640; computer_y=597
launch_x=342; launch_y=637
said() { grep -q "^chat=$1" "$MIVARA_STATE_FILE" 2>/dev/null; }
players() { grep -c '^player=[0-9]' "$MIVARA_STATE_FILE" 2>/dev/null; }
lose() {
  xdotool keydown Down
  for ((i = 0; i < 600 && $(state playing) == 1; i++)); do sleep 0.1; done
  xdotool keyup Down
}

"$program" & pid=$!
wait_for dialogName main-menu 15 || fail "the main menu does not show"
sleep 1
click $menu_x $single_y
wait_for dialogName single-player 5 || fail "Single Player offers no choice"
sleep 1
click $computer_x $computer_y
# A loaded machine may have lost the click while the dialog settled: once more.
wait_for network 1 3 || click $computer_x $computer_y
wait_for network 1 5 || fail "Against the computer starts no game"
for ((i = 0; i < 50 && $(players) < 3; i++)); do sleep 0.1; done
[ "$(players)" = 3 ] || fail "not three players at the tables"
click $launch_x $launch_y
wait_for playing 1 5 || fail "Start game does not begin the round"
# The bots cast at each other (and at us): each aimed cast is told once, caster and target named.
cast_line() { grep -E '^chat=(Ada|Alan|Zoe)( \(bot 5\))? [a-z].* (Ada|Alan|Zoe)' "$MIVARA_STATE_FILE" | grep -v 'has lost' | head -1; }
# We spread our pieces over the table meanwhile, to last until a cast comes.
for ((i = 0; i < 150 && $(state playing) == 1; i++)); do
  [ -n "$(cast_line)" ] && break
  xdotool key Left Left Left; for ((k = 0; k < i % 6; k++)); do xdotool key Right; done
  xdotool keydown Down; sleep 0.4; xdotool keyup Down; sleep 0.2
done
line=$(cast_line)
echo "cast line: $line"
shot 1-cast-line
[ -n "$line" ] || fail "no cast told in the chat"

lose
[ "$(state playing)" = 0 ] || fail "we do not lose"
wait_for dialogName out-of-round 5 || fail "no Retry, Watch or Leave once out"
sleep 0.5
shot 2-out-of-the-round
xdotool key Return
wait_for playing 1 5 || fail "Retry does not start a new round"
wait_for dialog 0 5 || fail "the dialog stays after Retry"

lose
wait_for dialogName out-of-round 5 || fail "no out dialog the second time"
sleep 0.5
xdotool key Escape
wait_for dialog 0 5 || fail "Watch does not close the dialog"
[ "$(state launch)" = 0 ] || fail "Start game is not offered while the bots play on"
click $launch_x $launch_y
wait_for playing 1 5 || fail "Start game is not Retry while the bots play on"

lose
wait_for dialogName out-of-round 5 || fail "no out dialog the third time"
sleep 0.5
click 749 542
wait_for dialogName main-menu 5 || fail "Leave does not go to the main menu"
[ "$(state network)" = 0 ] || fail "Leave leaves the game running"
# Nothing of the game stays: names, chat, blocks, counters, the players list.
sleep 1
! grep -q '^player=' "$MIVARA_STATE_FILE" || fail "players listed after leaving"
! grep -q '^chat=' "$MIVARA_STATE_FILE" || fail "the game's chat stays after leaving"
[ "$(state blockSprites)" = 0 ] || fail "blocks stay on the screen after leaving"
shot 3-left
# On the screen too: the chat zone beside the menu shows no line (it did during the game).
[ "$(text_pixels 2-out-of-the-round 170x75+262+690)" != 0 ] || fail "the chat area check sees no text in the game"
[ "$(text_pixels 3-left 170x75+262+690)" = 0 ] || fail "the game's lines are still drawn after leaving"
menu_exit_y=767
click $menu_x $menu_exit_y
ends "Exit"
echo "screenshots: $shots"
