#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window and the screen on a wide 1920 x 1080 desktop: the first start fills the
# desktop's height with the frame (black bars left and right, the frame's own shape), full
# screen shows it the same way, and a click on the Full screen button where the player sees
# it brings the window back; without stretching the frame is shown at its own size; the menus by keys alone
# into a solo game, "Paused" over the table under the menu, the game-over banner, Enter for
# the next game.
# Skips (77) when xvfb-run, xdotool or ImageMagick is missing. Screenshots stay in
# $MIVARA_E2E_SHOTS (default: a temporary folder, printed at the end).
set -u
program="${1:?usage: screen.sh path/to/mivara}"
source "$(dirname "$0")/common.sh"
e2e_begin 1920x1080 mivara-screen "$@"
# A first start: nothing set about the scaling.
sed -i '/^Strech=/d' "$XDG_CONFIG_HOME/mivara/settings.ini"
[ -n "$convert" ] || { echo "skipped: ImageMagick's convert is missing"; exit 77; }

# pixel SHOT X Y: the colour there as r,g,b
pixel() { "$convert" "$shots/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# The skin's Full screen button: 136 x 34 at (204, 410) of the 800 x 600 frame; its middle.
button_x=272; button_y=427

rm -f "$MIVARA_STATE_FILE"
launch "$program"
wait_for dialogName main-menu 60 || fail "the main menu does not show"
settle
keys Escape
wait_for dialog 0 30 || fail "Esc does not close the menu"

# bars SHOT: the frame 1.8 times over the whole height, 240 black columns on either side.
bars() {
  for at in "100 540" "238 540" "1682 540" "1819 100"; do
    [ "$(pixel "$1" $at)" = "0,0,0" ] || fail "$1: no black bar at $at"
  done
  for at in "250 540" "960 1070" "1670 10"; do
    [ "$(pixel "$1" $at)" != "0,0,0" ] || fail "$1: the frame does not reach $at"
  done
}
settle
shot 0-first-start
bars 0-first-start

click $((240 + button_x * 18 / 10)) $((button_y * 18 / 10))
wait_for windowed 0 30 || fail "the Full screen button does not switch to full screen"
settle
shot 1-full-screen
bars 1-full-screen

click $((240 + button_x * 18 / 10)) $((button_y * 18 / 10))
wait_for windowed 1 30 || fail "a click on the visible Full screen button does not bring the window back"
settle
shot 2-window-again
bars 2-window-again

# Without stretching (the player's choice, kept), the window shows the frame at its own size.
kill $pid; wait $pid 2>/dev/null
printf 'Strech=0\n' >>"$XDG_CONFIG_HOME/mivara/settings.ini"
rm -f "$MIVARA_STATE_FILE"
"$program" & pid=$!
wait_for dialogName main-menu 60 || fail "the main menu does not show again"
settle
keys Escape
wait_for dialog 0 30 || fail "Esc does not close the menu again"
settle
shot 2b-own-size
[ "$(pixel 2b-own-size 300 540)" = "0,0,0" ] || fail "the window does not show the frame at its own size"
[ "$(pixel 2b-own-size 960 540)" != "0,0,0" ] || fail "no frame in the middle at its own size"

# ---- the menus without a mouse ----
# The pointer away from the menu, so that only the keys choose.
sent mousemove 5 5
keys Escape
wait_for dialogName main-menu 30 || fail "Esc does not bring the menu back"
settle
# Into the multiplayer menu and back, then Tab down to Options and up again to Single Player.
keys Down Return
wait_for dialogName multiplayer 30 || fail "Down and Enter do not open the multiplayer menu"
settle
keys Escape
wait_for dialogName main-menu 30 || fail "Esc does not go back to the main menu"
settle
keys Tab Tab Up Up space
wait_for dialogName single-player 30 || fail "Tab, Up and Space do not open Single Player"
settle
keys Return
wait_for solo 1 30 || fail "Enter in Single Player does not start a solo game"
wait_for playing 1 30 || fail "the game started by keys does not play"
shot 3-solo-by-keys
keys Escape
wait_for dialogName main-menu 30 || fail "Esc does not pause the game under the menu"
wait_for banner Paused 30 || fail "no Paused over the table"
shot 4-paused
keys Escape
wait_for dialog 0 30 || fail "Esc does not close the pause menu"
wait_for banner "" 30 || fail "Paused stays over a running game"

# ---- the game's end ----
xdotool keydown Down
for ((i = 0; i < 600; i++)); do [[ "$(state banner)" == "Game Over / Score "* ]] && break; sleep 0.1; done
xdotool keyup Down
[ "$(state banner)" = "Game Over / Score $(state score) / Enter: play again" ] ||
  fail "no game-over banner with the score and Enter"
settle
shot 5-game-over
if [ "$(state score)" -gt 0 ]; then
  # Points: the high-score table asks for a name first (Enter takes the one it offers), then
  # shows the table, whose Play again Enter presses below.
  wait_for dialogName new-high-score 30 || fail "no new-high-score dialog"
  settle
  keys Return
  wait_for dialogName high-scores 30 || fail "no high-score table"
  settle
else
  # A game without points is no high score: nothing opens over the banner.
  [ "$(state dialog)" = 0 ] || fail "a dialog opens after a game without points"
fi
keys Return  # plays again
wait_for banner "" 30 || fail "Enter starts no new game over the banner"
wait_for playing 1 30 || fail "the next game does not play"
keys Escape
wait_for dialogName main-menu 30 || fail "no menu over the second game"
settle
keys Down Down Down Down Down Down Down Down Down Down Return  # down to Exit
# Over a game Exit asks, No first: Left goes to Yes.
wait_for messageBox "A game is in progress. Quit Mivara anyway?" 30 || fail "Exit over the game does not ask"
keys Left Return
ends "Exit chosen by keys"
echo "screenshots: $shots"
exit 0
