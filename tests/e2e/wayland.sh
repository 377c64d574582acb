#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on a Wayland desktop with no X server: a headless sway compositor, the game on
# SDL's Wayland driver, and its main menu shown. Also: with no display at all the game says
# so and exits 1 instead of running unseen. Skips (77) when sway is not installed.
set -u
program="$(realpath "${1:?usage: wayland.sh path/to/mivara}")"
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/sway.log" ] && tail -5 "$work/sway.log"; exit 1; }

work="$(mktemp -d /tmp/mivara-wayland-XXXXXX)"
compositor=""
trap '[ -n "$compositor" ] && kill "$compositor" 2>/dev/null; rm -rf "$work"' EXIT

# No display: one sentence and status 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$work" SDL_AUDIODRIVER=dummy \
  timeout 20 "$program" >"$work/nodisplay.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "with no display the game ended with $status, not 1"
grep -q "no display found" "$work/nodisplay.log" || fail "with no display the game did not say so"

command -v sway >/dev/null || skip "sway is not installed"
# sway refuses to run as root: as root, the compositor and the game run as nobody.
as=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "setpriv is missing"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody "$work"
fi
chmod 700 "$work"
printf 'output HEADLESS-1 resolution 1024x768\n' >"$work/sway.cfg"
"${as[@]}" env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.cfg" >"$work/sway.log" 2>&1 &
compositor=$!
socket=""
for ((i = 0; i < 600; i++)); do
  socket="$(cd "$work" && ls wayland-[0-9] 2>/dev/null | head -1)"
  [ -n "$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || fail "sway did not start"
  sleep 0.05
done
[ -n "$socket" ] || fail "sway made no Wayland socket"

"${as[@]}" env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY="$socket" \
  SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy MIVARA_STATE_FILE="$work/state" \
  MIVARA_NO_MESSAGE_BOX=1 "$program" >"$work/game.log" 2>&1 &
game=$!
shown=""
for ((i = 0; i < 600; i++)); do
  grep -q '^dialogName=main-menu$' "$work/state" 2>/dev/null && { shown=1; break; }
  kill -0 "$game" 2>/dev/null || break
  sleep 0.05
done
kill -TERM "$game" 2>/dev/null
wait "$game" 2>/dev/null
[ -n "$shown" ] || { cat "$work/game.log"; fail "the game showed no main menu on Wayland"; }
echo "ok: the main menu on Wayland, and a sentence without a display"
