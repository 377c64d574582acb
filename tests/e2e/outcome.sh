#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Out of a round against the computer: an aimed cast is told in the chat, caster and target
# named (ours, at a bot's table, from a spell piece the probe gives us early in each game: the
# strong bots cast too, but when is theirs to choose); we lose on purpose, the out dialog offers
# Retry, Watch and Leave; Retry starts a new round at once, Watch closes the dialog while the
# bots play on, and Start game is Retry meanwhile; Leave leaves for the main menu with
# nothing of the game left on the screen. Skips (77) without xvfb-run or xdotool.
set -u
program="${1:?usage: outcome.sh path/to/mivara}"
source "$(dirname "$0")/common.sh"
e2e_begin 1280x1024 mivara-e2e-outcome "$@"
# EarnedCastsOnly=0: our spell piece is made by hand, where the game's server dealt none.
printf 'ComputerOpponents=2\nComputerLevel=5\nPlayer Name=Zoe\nEarnedCastsOnly=0\n' >>"$XDG_CONFIG_HOME/mivara/settings.ini"

menu_x=645; single_y=410; computer_x=640; computer_y=597
launch_x=342; launch_y=637
said() { grep -q "^chat=$1" "$MIVARA_STATE_FILE" 2>/dev/null; }
players() { grep -c '^player=[0-9]' "$MIVARA_STATE_FILE" 2>/dev/null; }
lose() {
  xdotool keydown Down
  for ((i = 0; i < 600 && $(state playing) == 1; i++)); do sleep 0.1; done
  xdotool keyup Down
}

# Our second piece of each game holds a spell block that clears as it lands (kind 7: a row).
launch env MIVARA_TEST_SPELL_PIECE=7 "$program"
wait_for dialogName main-menu 60 || fail "the main menu does not show"
click $menu_x $single_y
wait_for dialogName single-player 30 || fail "Single Player offers no choice"
click $computer_x $computer_y
wait_for network 1 30 || fail "Against the computer starts no game"
for ((i = 0; i < 300 && $(players) < 3; i++)); do sleep 0.1; done
[ "$(players)" = 3 ] || fail "not three players at the tables"
click $launch_x $launch_y
wait_for playing 1 30 || fail "Start game does not begin the round"
# Our aimed cast is told, caster and target named (the bots' casts may come before it).
cast_line() { grep -E "^chat=Zoe added a row to (Ada|Alan) \(bot 5\)'s game$" "$MIVARA_STATE_FILE" | head -1; }
xdotool keydown Down
for ((i = 0; i < 600; i++)); do [ "$(state spells)" = 0 ] && [ "$(state playing)" = 1 ] || break; sleep 0.1; done
sent keyup Down
[ "$(state spells)" != 0 ] || fail "no spell in our pile"
tap 2  # at table 2, a bot's
for ((i = 0; i < 300; i++)); do [ -z "$(cast_line)" ] || break; sleep 0.1; done
line=$(cast_line)
echo "cast line: $line"
shot 1-cast-line
[ -n "$line" ] || fail "our cast at table 2 is not told in the chat"

lose
[ "$(state playing)" = 0 ] || fail "we do not lose"
wait_for dialogName out-of-round 30 || fail "no Retry, Watch or Leave once out"
sleep 0.5
shot 2-out-of-the-round
keys Return
wait_for playing 1 30 || fail "Retry does not start a new round"
wait_for dialog 0 30 || fail "the dialog stays after Retry"

lose
wait_for dialogName out-of-round 30 || fail "no out dialog the second time"
sleep 0.5
keys Escape
wait_for dialog 0 30 || fail "Watch does not close the dialog"
[ "$(state launch)" = 0 ] || fail "Start game is not offered while the bots play on"
click $launch_x $launch_y
wait_for playing 1 30 || fail "Start game is not Retry while the bots play on"

lose
wait_for dialogName out-of-round 30 || fail "no out dialog the third time"
sleep 0.5
click 749 542
wait_for dialogName main-menu 30 || fail "Leave does not go to the main menu"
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
press Exit
ends "Exit"
echo "screenshots: $shots"
