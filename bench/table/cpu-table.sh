#!/usr/bin/env bash
# The game's own load, measured on the real program under Xvfb and printed as one table:
# the share of one core (user + system time from /proc/PID/stat) in a solo game, in a
# solo game stretched over a 1920 x 1080 screen, in a sixteen-player network game, with
# the main menu idle and with a dialog open; the cast's trip between players; the time
# from the program's start to its first frame. Each figure is taken REPEATS times (3)
# over SECONDS_PER_RUN seconds (6) and printed as min / median / max.
# Usage: cpu-table.sh BUILD_DIR
set -u
build="$(realpath "${1:?usage: cpu-table.sh BUILD_DIR}")"
program="$build/bin/mivara"
peers="$build/bench-table/mivara-bench-peers"
netplay="$build/bench/bench_netplay"
repeats="${REPEATS:-3}"
seconds="${SECONDS_PER_RUN:-6}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "bench table: $tool is missing"; exit 1; }
done
[ -x "$program" ] || { echo "bench table: $program is not built"; exit 1; }

work="$(mktemp -d /tmp/mivara-bench-XXXXXX)"
export SDL_AUDIODRIVER=dummy MIVARA_NO_MESSAGE_BOX=1
xpid="" gpid="" ppid_=""
cleanup() {
  [ "$BASHPID" = "$$" ] || return 0  # not in the subshells of $(figure ...)
  for p in $gpid $ppid_ $xpid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
tick=$(getconf CLK_TCK)

# start_x WIDTH HEIGHT: a virtual X server of that size on a display it picks itself.
start_x() {
  stop_x
  local file="$work/display"
  rm -f "$file"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  xpid=$!
  local i
  for ((i = 0; i < 300; i++)); do [ -s "$file" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n 1 "$file")"
}
stop_x() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null; xpid=""; }

state() { sed -n "s/^$1=//p" "$work/state" 2>/dev/null; }
wait_for() {
  local i
  for ((i = 0; i < $3 * 20; i++)); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.05; done
  return 1
}
# launch [SETTINGS LINES...] [-- ARGS]: the game with a fresh home; sets gpid and the
# nanoseconds of its start.
launch() {
  local args=()
  rm -rf "$work/home" "$work/state"
  mkdir -p "$work/home/.config/mivara"
  { echo "[Mivara]"; echo "Music=0"; echo "PortMapping=0"; echo "Name=Bench"; echo "Player Name=Bench"
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do echo "$1"; shift; done; } \
    >"$work/home/.config/mivara/settings.ini"
  [ "${1:-}" = "--" ] && { shift; args=("$@"); }
  launched=$(date +%s%N)
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    MIVARA_STATE_FILE="$work/state" "$program" "${args[@]}" >"$work/log" 2>&1 &
  gpid=$!
}
# finish: the game asked to end (it quits as on the window's close), forced after 5 s.
finish() {
  local i
  kill "$gpid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
}
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# busy: the game's share of one core over the next $seconds seconds, in per cent.
busy() {
  local a b t0 t1
  a=$(cpu_ticks "$gpid"); t0=$(date +%s%N)
  sleep "$seconds"
  b=$(cpu_ticks "$gpid"); t1=$(date +%s%N)
  awk -v d=$((b - a)) -v hz="$tick" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }'
}
# The dialogs see the pointer arrive before the button goes down, as a hand would do it.
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; }
# point X Y: where a point of the 800 x 600 game screen is on a W x H display: centred at
# its own size, or scaled to fit keeping its shape (stretched).
point() {
  awk -v x="$1" -v y="$2" -v w="$W" -v h="$H" -v fit="$stretched" 'BEGIN {
    s = 1; if (fit == 1) { s = w / 800; if (h / 600 < s) s = h / 600 }
    printf "%d %d", (w - 800 * s) / 2 + x * s, (h - 600 * s) / 2 + y * s }'
}
menu_up() { wait_for dialogName main-menu 15 && sleep 1; }

solo() {
  launch "Strech=$stretched"
  menu_up || return 1
  click $(point 405 198)
  wait_for playing 1 10 && sleep 1
}
menu_idle() { launch; menu_up; }
dialog_open() {
  launch
  menu_up || return 1
  click $(point 405 249)
  wait_for dialogName multiplayer 10 && sleep 0.5 || return 1
  click $(point 405 247)
  wait_for dialogName host 10 && sleep 1
}
network() {
  [ -x "$peers" ] || return 1
  "$peers" 15 >"$work/peers" 2>&1 &
  ppid_=$!
  local i port=""
  for ((i = 0; i < 200; i++)); do port=$(sed -n 's/^port=//p' "$work/peers"); [ -n "$port" ] && break; sleep 0.05; done
  [ -n "$port" ] || return 1
  launch -- "mivara://127.0.0.1:$port/"
  wait_for dialogName join 15 || return 1
  wait_for joinEnabled 1 15 || return 1
  click $(point 454 513)
  wait_for playing 1 20 && sleep 1
}
stop_peers() { [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null && wait "$ppid_" 2>/dev/null; ppid_=""; }

# figure NAME SETUP: REPEATS runs of SETUP then busy; prints "min / median / max".
summary() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
  printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
figure() {
  local setup=$1 r
  for ((r = 0; r < repeats; r++)); do
    if $setup; then
      # SHOTS=folder: a picture of each measured screen, to see what was measured.
      [ -n "${SHOTS:-}" ] && xwd -root -silent | convert xwd:- "png:$SHOTS/$setup-$W.png"
      busy; echo
    else
      echo "bench table: $setup did not reach its screen" >&2
      [ -n "${SHOTS:-}" ] && xwd -root -silent | convert xwd:- "png:$SHOTS/$setup-$W-failed.png"
    fi
    finish; stop_peers
  done | summary
}
startup() {
  local r stamp
  for ((r = 0; r < repeats; r++)); do
    launch
    wait_for dialogName main-menu 15 || { finish; continue; }
    # The state file is first written right after the first frame.
    stamp=$(stat -c %.9Y "$work/state")
    finish
    awk -v a="$launched" -v b="$stamp" 'BEGIN { printf "%.0f\n", (b * 1e9 - a) / 1e6 }'
  done | summary
}
cast() {
  local r
  for ((r = 0; r < repeats; r++)); do
    "$netplay" 2>/dev/null | sed -n 's/.*cast send -> target receipt: median \([0-9]*\) us.*/\1/p'
  done | summary
}

# ONLY="solo800 network ..." measures those figures only (the others print "-").
only="${ONLY:-solo800 menu dialog network startup solo1080 cast}"
wanted() { case " $only " in *" $1 "*) return 0 ;; esac; return 1; }
solo800=- menu=- dialog=- net=- first=- solo1080=- casts=-
W=800 H=600 stretched=0
start_x $W $H
wanted solo800 && solo800=$(figure solo)
wanted menu && menu=$(figure menu_idle)
wanted dialog && dialog=$(figure dialog_open)
wanted network && net=$(figure network)
wanted startup && first=$(startup)
W=1920 H=1080 stretched=1
if wanted solo1080; then start_x $W $H; solo1080=$(figure solo); fi
stop_x
wanted cast && [ -x "$netplay" ] && casts=$(cast)

echo "| Figure | Today | Goal |"
echo "|---|---|---|"
echo "| solo game, 800×600 window, share of one core | $solo800 % | ≤ 3 % |"
echo "| solo game, stretched to 1920×1080 | $solo1080 % | ≤ 6 % |"
echo "| 16-player network game on screen, 800×600 | $net % | ≤ 5 % |"
echo "| main menu idle / a dialog open | $menu % / $dialog % | ≤ 1 % / ≤ 3 % |"
echo "| cast, caster to target, 16 players on loopback, median | $casts µs | ≤ 80 µs |"
echo "| start-up to the first frame | $first ms | ≤ 100 ms |"
