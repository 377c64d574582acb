# SPDX-License-Identifier: GPL-3.0-or-later
# What the single-program end-to-end scripts share; sourced first. The helpers below use
# $MIVARA_STATE_FILE and $shots (e2e_begin sets them) and $pid (the program started).

# e2e_begin SIZE PREFIX ARGS...: runs the script again under xvfb-run on a SIZE screen
# ("1280x1024"), or exits 77 (skipped) when a tool is missing; inside, gives the program a
# home, settings, state file and screenshot folder ($MIVARA_E2E_SHOTS) of its own, in $work.
e2e_begin() {
  local size="$1" prefix="$2"
  shift 2
  if [ -z "${MIVARA_E2E_INSIDE:-}" ]; then
    for tool in xvfb-run xdotool xwd; do
      command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
    done
    export MIVARA_E2E_INSIDE=1
    exec xvfb-run -a -s "-screen 0 ${size}x24" "$0" "$@"
  fi
  work="$(mktemp -d "/tmp/$prefix-XXXXXX")"
  shots="${MIVARA_E2E_SHOTS:-$work/shots}"
  mkdir -p "$shots"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  # A hosted game asks no router: a test sends nothing beyond the machine. The game screen
  # at its own size (not stretched over the desktop as at a first start), where the scripts
  # click.
  mkdir -p "$XDG_CONFIG_HOME/mivara"
  printf '[Mivara]\nPortMapping=0\nStrech=0\n' >"$XDG_CONFIG_HOME/mivara/settings.ini"
  export MIVARA_STATE_FILE="$work/state" SDL_AUDIODRIVER=dummy MIVARA_NO_MESSAGE_BOX=1
}

# The real ImageMagick (a stand-in may come first on PATH); empty when there is none.
convert=""
for c in $(type -ap convert); do
  if ! head -c 2 "$c" | grep -q '#!' && "$c" -version 2>/dev/null | grep -q ImageMagick; then convert="$c"; break; fi
done

# launch COMMAND...: starts the program (in $pid) and waits until it has written its state.
# Now and then, on a loaded machine, a start hangs in its first talk with the X server (the
# server never reads the greeting, while other clients of it are answered): that copy is
# killed, with its stacks in the log, and started again. Nothing of a game has begun then.
launch() {
  local try i
  for try in 1 2 3; do
    rm -f "$MIVARA_STATE_FILE"
    "$@" & pid=$!
    for ((i = 0; i < 900; i++)); do
      [ -s "$MIVARA_STATE_FILE" ] && return 0
      kill -0 "$pid" 2>/dev/null || return 0  # it ended: the caller's wait tells why
      sleep 0.1
    done
    echo "---- the program did not finish starting in 90 s (try $try); starting it again"
    command -v gdb >/dev/null &&
      timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)' | head -n 80
    kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  done
}

fail() { echo "FAIL: $*"; [ -f "$MIVARA_STATE_FILE" ] && cat "$MIVARA_STATE_FILE"; kill "${pid:-0}" 2>/dev/null; exit 1; }
state() { sed -n "s/^$1=//p" "$MIVARA_STATE_FILE" 2>/dev/null; }
# wait_for NAME VALUE SECONDS
wait_for() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
shot() {
  if [ -n "$convert" ]; then xwd -root -silent | "$convert" xwd:- "png:$shots/$1.png"
  else xwd -root -silent -out "$shots/$1.xwd"; fi
}
# sent XDOTOOL-ARGS...: sends the input, then waits until a frame of the program has taken
# in an input event sent after this began (so the program has seen it, at any speed).
sent() { sent_n 1 "$@"; }
# sent_n COUNT XDOTOOL-ARGS...: the same, for COUNT input events (a key is two: down and up).
sent_n() {
  local want=$1 n i now
  shift
  n=$(state inputs)
  xdotool "$@"
  for ((i = 0; i < 1500; i++)); do
    now=$(state inputs)
    [ -n "$now" ] && [ "$now" -ge "$((${n:-0} + want))" ] && return 0
    kill -0 "${pid:-0}" 2>/dev/null || return 0  # it ended on this input
    sleep 0.02
  done
  echo "the program takes in no input after: xdotool $*"
  return 1
}
# settle: two more frames built (each asked for by a nudge of the pointer), so that a dialog
# just opened is laid out and listens.
settle() { sent mousemove_relative 1 0 && sent mousemove_relative -- -1 0; }
# keys KEY...: each key down in one frame and up in a later one, as a finger would: the
# dialogs hear a key only in the frames that take it in.
keys() {
  local k
  for k in "$@"; do sent keydown "$k" && sent keyup "$k" || return 1; done
}
# tap KEY...: each down and up at once, for the game (short of the held keys' repeat at any
# speed), all sent together and all taken in.
tap() { sent_n $((2 * $#)) key "$@"; }
# The dialogs see the pointer arrive before the button goes down, as a hand would do it.
click() { sent mousemove "$(($1 + 1))" "$2" mousemove "$1" "$2" && settle && sent click 1; }
# button_at LABEL [STATE-FILE]: "X Y", where the state file says the button is on the screen.
button_at() {
  sed -n "s/^button=\([0-9-]* [0-9-]*\) $1\$/\1/p" "${2:-$MIVARA_STATE_FILE}" 2>/dev/null | head -1
}
# press LABEL: clicks the dialog button of that label, once it is shown (half a minute).
press() {
  local at="" i
  for ((i = 0; i < 300; i++)); do at=$(button_at "$1") && [ -n "$at" ] && break; sleep 0.1; done
  [ -n "$at" ] || fail "no button \"$1\" shows"
  # shellcheck disable=SC2086
  click $at
}
# drop: the fast drop held until the piece has landed (the table or the score changed).
drop() {
  local blocks score i
  blocks=$(state blocks) score=$(state score)
  xdotool keydown Down
  for ((i = 0; i < 300; i++)); do
    [ "$(state blocks)" != "$blocks" ] || [ "$(state score)" != "$score" ] && break
    [ "$(state playing)" = 1 ] || break
    sleep 0.02
  done
  sent keyup Down
}
# ends NAME: the program exits within 10 s (the quit waits one second) with status 0.
ends() {
  local i
  for ((i = 0; i < 100; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; local status=$?
      [ "$status" = 0 ] || fail "$1: exit status $status"
      return 0
    fi
    sleep 0.1
  done
  fail "$1: the program does not end"
}
# text_pixels SHOT WxH+X+Y: how many pixels of the screenshot's area are the skin's orange
# message text (for an area that must show no text); empty without ImageMagick.
text_pixels() {
  [ -n "$convert" ] && [ -f "$shots/$1.png" ] || return 0
  "$convert" "$shots/$1.png" -crop "$2" +repage -fx '(r>0.7&&b<0.45)?1:0' -format '%[fx:round(mean*w*h)]' info:
}
