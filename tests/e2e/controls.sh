#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A player gives Move left another key on the Controls page of Options, plays with it, and
# finds it again after a restart; a key another control has is refused with a message.
# Skips (77) when xvfb-run or xdotool is missing. Screenshots stay in $MIVARA_E2E_SHOTS
# (default: a temporary folder, printed at the end).
set -u
program="${1:?usage: controls.sh path/to/mivara}"
if [ -z "${MIVARA_E2E_INSIDE:-}" ]; then
  for tool in xvfb-run xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
  export MIVARA_E2E_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work="$(mktemp -d /tmp/mivara-controls-XXXXXX)"
shots="${MIVARA_E2E_SHOTS:-$work/shots}"
mkdir -p "$shots"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
export MIVARA_STATE_FILE="$work/state" SDL_AUDIODRIVER=dummy MIVARA_NO_MESSAGE_BOX=1
settings="$XDG_CONFIG_HOME/mivara/settings.ini"
mkdir -p "$XDG_CONFIG_HOME/mivara"
printf '[Mivara]\nStrech=0\n' >"$settings"  # the game screen at its own size, where the clicks go

source "$(dirname "$0")/common.sh"

# Screen points on the 1280 x 1024 screen (the 800 x 600 game screen centred): the main
# menu's buttons; in Options the Controls tab where the General page puts it, then, on the
# Controls page (the dialog takes that page's size), the keys of Move left and Rotate, OK.
menu_x=645; single_y=410; options_y=512
tab_x=594; tab_y=313; key_x=670; left_y=388; rotate_y=462; ok_x=584; ok_y=752

start() {
  rm -f "$MIVARA_STATE_FILE"
  launch "$program"
  wait_for dialogName main-menu 60 || fail "the main menu does not show"
  settle
}
solo() {
  click $menu_x $single_y
  wait_for dialogName single-player 30 || fail "Single Player shows no choice"
  settle
  keys Return  # play alone
  wait_for playing 1 30 || fail "Single Player starts no game"
  wait_for dialog 0 30 || fail "the menu stays open"
  settle
}
quit() {
  keys Escape
  wait_for dialogName main-menu 30 || fail "Esc opens no menu"
  press Exit  # over the game: Resume came first, and Exit asks
  press Yes
  ends "Exit"
}

start
click $menu_x $options_y
wait_for dialogName options 30 || fail "Options does not open"
click $tab_x $tab_y && settle
shot 1-controls
click $key_x $left_y && settle
keys j
click $key_x $rotate_y && settle
keys j
shot 2-refused
grep -q "^dialog=1" "$MIVARA_STATE_FILE" || fail "no message"
keys Return && settle   # the message's OK
click $ok_x $ok_y
wait_for dialogName main-menu 30 || fail "OK does not go back to the menu"
grep -qx "KeyLeft=J" "$settings" || fail "Move left's key is not stored: $(cat "$settings")"
grep -q "^KeyRotate=$" "$settings" || fail "the refused key was stored for Rotate"

for run in first restarted; do
  solo
  column=$(state pieceColumn)
  tap Left
  [ "$(state pieceColumn)" = "$column" ] || fail "$run: the left arrow still moves the piece"
  tap j
  [ "$(state pieceColumn)" = "$((column - 1))" ] || fail "$run: J does not move the piece left"
  shot "3-playing-$run"
  quit
  [ "$run" = first ] && start
done
echo "controls: ok (shots in $shots)"
