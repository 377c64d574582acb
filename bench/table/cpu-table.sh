#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's load as a player runs it, measured on the real program under Xvfb beside
# Debian's peer games in the same run, and printed as one table: music on (the default), a
# scripted player pressing keys at a person's pace, the share of one core (user + system
# time from /proc/PID/stat) in a solo game, stretched over 1920 x 1080, in a sixteen-player
# network game, with the main menu idle and with a dialog open; the seconds from a game over
# to the next game through the new high score, the table, the menu and the Single Player
# dialog; resident memory in a solo game; start-up to the first window (and, for the game,
# to its first frame); one mivara-server with 32 rooms of 16 tables and 16 bots; the cast's
# trip between players. Peers where installed (bench/table/install-peers): flobopuyo's solo
# game and memory, ltris's start-up. Each figure is taken REPEATS times (3) over
# SECONDS_PER_RUN seconds (6) and printed as min / median / max; the goals take medians.
# Every screen the table lists must be reached: one that is not ends the run with status 1.
# The game's state is read through its probe on request (MIVARA_STATE_ON_REQUEST), which
# costs nothing between two requests and none is sent while a figure is measured.
# Usage: cpu-table.sh BUILD_DIR
set -u
build="$(realpath "${1:?usage: cpu-table.sh BUILD_DIR}")"
program="$build/bin/mivara"
server="$build/bin/mivara-server"
peers="$build/bench-table/mivara-bench-peers"
firstwindow="$build/bench-table/mivara-bench-first-window"
netplay="$build/bench/bench_netplay"
flobopuyo=/usr/games/flobopuyo
ltris=/usr/games/ltris
repeats="${REPEATS:-3}"
seconds="${SECONDS_PER_RUN:-6}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "bench table: $tool is missing"; exit 1; }
done
for p in "$program" "$firstwindow" "$server"; do
  [ -x "$p" ] || { echo "bench table: $p is not built"; exit 1; }
done

# Pinned to the machine's quietest cores (BENCH_CORES="2,5,7" picks them; CORES=3 of them by
# default): the script, the X server, the game, the peers and the scripted player all run
# there, so that every program of one run meets the same contention. Other programs of the
# machine are not kept off those cores: the figures are CPU time, which contention changes
# little, but a busy machine still shows in them.
quiet_cores() {
  local n=$1
  { head -n "$(($(nproc) + 1))" /proc/stat | sed -n 's/^cpu\([0-9]\+\) /\1 /p'; sleep 1
    head -n "$(($(nproc) + 1))" /proc/stat | sed -n 's/^cpu\([0-9]\+\) /\1 /p'; } |
    awk -v n="$n" '{ busy = $2 + $3 + $4 + $7 + $8; if ($1 in first) d[$1] = busy - first[$1]; else first[$1] = busy }
      END { for (c in d) print d[c], c }' | sort -n | head -n "$n" | awk '{ print $2 }' | sort -n | paste -sd,
}
if command -v taskset >/dev/null; then
  cores="${BENCH_CORES:-$(quiet_cores "${CORES:-3}")}"
  taskset -cp "$cores" $$ >/dev/null && echo "bench table: pinned to cores $cores (load average $(cut -d' ' -f1-3 /proc/loadavg))"
fi

work="$(mktemp -d /tmp/mivara-bench-XXXXXX)"
export SDL_AUDIODRIVER=dummy MIVARA_NO_MESSAGE_BOX=1
xpid="" gpid="" ppid_="" kpid=""
cleanup() {
  [ "$BASHPID" = "$$" ] || return 0  # not in the subshells of $(figure ...)
  for p in $kpid $gpid $ppid_ $xpid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
tick=$(getconf CLK_TCK)
die() {
  echo "bench table: $*" >&2
  [ -n "${SHOTS:-}" ] && xwd -root -silent | convert xwd:- "png:$SHOTS/failed-$(date +%s).png"
  kill -TERM $$
  exit 1
}
trap 'exit 1' TERM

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

# ask: the game writes its state once, now (it counts the requests it answered).
ask() {
  local before i
  before=$(sed -n 's/^answered=//p' "$work/state" 2>/dev/null)
  kill -USR1 "$gpid" 2>/dev/null || return 1
  for ((i = 0; i < 200; i++)); do
    [ "$(sed -n 's/^answered=//p' "$work/state" 2>/dev/null)" != "$before" ] && return 0
    sleep 0.01
  done
  return 1
}
state() { sed -n "s/^$1=//p" "$work/state" 2>/dev/null; }
wait_for() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    ask && [ "$(state "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# launch [SETTINGS LINES...] [-- ARGS]: the game with a fresh home, music on; sets gpid and
# waits for its start-up (the state's first write).
launch() {
  local args=() i
  rm -rf "$work/home" "$work/state"
  mkdir -p "$work/home/.config/mivara"
  { echo "[Mivara]"; echo "PortMapping=0"; echo "Name=Bench"
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do echo "$1"; shift; done; } \
    >"$work/home/.config/mivara/settings.ini"
  [ "${1:-}" = "--" ] && { shift; args=("$@"); }
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    MIVARA_STATE_FILE="$work/state" MIVARA_STATE_ON_REQUEST=1 ${SPELL_PIECE:+MIVARA_TEST_SPELL_PIECE=$SPELL_PIECE} \
    "$program" "${args[@]}" >"$work/log" 2>&1 &
  gpid=$!
  for ((i = 0; i < 300; i++)); do [ -s "$work/state" ] && return 0; sleep 0.05; done
  die "the game did not start ($(tail -n 3 "$work/log"))"
}
# finish: the program asked to end (as on the window's close), forced after 5 s.
finish() {
  local i
  stop_player
  kill "$gpid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
}
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# busy: the program's share of one core over the next $seconds seconds, in per cent; its
# resident memory at the end goes to $work/rss.
busy() {
  local a b t0 t1
  a=$(cpu_ticks "$gpid"); t0=$(date +%s%N)
  sleep "$seconds"
  b=$(cpu_ticks "$gpid"); t1=$(date +%s%N)
  rss_mb "$gpid" >"$work/rss"
  awk -v d=$((b - a)) -v hz="$tick" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }'
}
# The scripted player: a key about every 0.3 s, moving and turning the piece, now and then
# holding the drop for a moment, as a person plays.
player() {
  local n=0 keys=(Left Right Up Left Right Right Up Left)
  while :; do
    if ((n % 9 == 8)); then xdotool keydown Down; sleep 0.4; xdotool keyup Down
    else xdotool key "${keys[n % 8]}"; fi
    n=$((n + 1)); sleep 0.3
  done
}
start_player() { player >/dev/null 2>&1 & kpid=$!; }
stop_player() { [ -n "$kpid" ] && kill "$kpid" 2>/dev/null && wait "$kpid" 2>/dev/null; kpid=""; xdotool keyup Down 2>/dev/null; }
# The dialogs see the pointer arrive before the button goes down, as a hand would do it.
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; }
# point X Y: where a point of the 800 x 600 game screen is on a W x H display: centred at
# its own size, or scaled to fit keeping its shape (stretched).
point() {
  awk -v x="$1" -v y="$2" -v w="$W" -v h="$H" -v fit="$stretched" 'BEGIN {
    s = 1; if (fit == 1) { s = w / 800; if (h / 600 < s) s = h / 600 }
    printf "%d %d", (w - 800 * s) / 2 + x * s, (h - 600 * s) / 2 + y * s }'
}
menu_up() { wait_for dialogName main-menu 15 || die "no main menu"; sleep 1; }
# From the main menu: Single Player, then Enter on "Play alone".
play_alone() {
  click $(point 405 198)
  wait_for dialogName single-player 10 || die "Single Player opens no dialog"
  sleep 0.5
  xdotool key Return
  wait_for playing 1 10 || die "Play alone starts no game"
}

solo() {
  launch "Strech=$stretched"
  menu_up
  play_alone
  sleep 1
  start_player
}
solo_check() { ask && [ "$(state playing)" = 1 ] || die "the solo game ended while it was measured"; }
menu_idle() { launch; menu_up; }
dialog_open() {
  launch
  menu_up
  click $(point 405 249)
  wait_for dialogName multiplayer 10 || die "Multiplayer opens no menu"
  sleep 0.5
  click $(point 405 247)
  wait_for dialogName host 10 || die "Host opens no dialog"
  sleep 1
}
network() {
  [ -x "$peers" ] || die "$peers is not built"
  "$peers" 15 >"$work/peers" 2>&1 &
  ppid_=$!
  local i port=""
  for ((i = 0; i < 200; i++)); do port=$(sed -n 's/^port=//p' "$work/peers"); [ -n "$port" ] && break; sleep 0.05; done
  [ -n "$port" ] || die "the network game's other players did not start"
  launch -- "mivara://127.0.0.1:$port/"
  # A link from outside asks first where it leads; Enter answers Yes.
  wait_for messageBox "A link asks to join the game at 127.0.0.1, port $port. Join it?" 15 ||
    die "the link asks nothing first"
  sleep 0.5
  xdotool key Return
  wait_for dialogName join 15 || die "the link opens no join dialog"
  wait_for joinEnabled 1 15 || die "the join dialog never offers Join"
  sleep 0.5
  click $(point 399 518)  # Join, between Cancel and Watch
  wait_for playing 1 20 || die "joining the network game starts no round"
  sleep 1
  start_player
}
network_check() { ask && [ "$(state playing)" = 1 ] || die "the network round ended while it was measured"; }
stop_peers() { [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null && wait "$ppid_" 2>/dev/null; ppid_=""; }

summary() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
  printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
median() { awk -F' / ' '{ print ($2 == "" ? "-" : $2) }' <<<"$1"; }
# figure SETUP [CHECK]: REPEATS runs of SETUP then busy (then CHECK); "min / median / max".
# The resident memory of each run is kept in $work/rss-SETUP.
figure() {
  local setup=$1 check=${2:-true} r value
  rm -f "$work/rss-$setup"
  for ((r = 0; r < repeats; r++)); do
    $setup
    [ -n "${SHOTS:-}" ] && xwd -root -silent | convert xwd:- "png:$SHOTS/$setup-$W-$r.png"
    value=$(busy)
    stop_player
    $check
    cat "$work/rss" >>"$work/rss-$setup"; echo >>"$work/rss-$setup"
    echo "$value"
    finish; stop_peers
  done | summary
}

# The seconds from a game over to the next game, as a player goes through them: the new
# high score (a name typed), the table, the menu, Single Player, Play alone. Prints the
# program's share of one core over them. A spell piece early in the game gives it points.
between_games() {
  local a b t0 t1
  SPELL_PIECE=7 launch
  menu_up
  play_alone
  sleep 2
  xdotool keydown Down
  local i
  for ((i = 0; i < 600; i++)); do ask && [ "$(state playing)" = 0 ] && break; sleep 0.1; done
  xdotool keyup Down
  [ "$(state playing)" = 0 ] || die "the game never ended"
  a=$(cpu_ticks "$gpid"); t0=$(date +%s%N)
  wait_for dialogName new-high-score 10 || die "no new high score after a game with points"
  sleep 1.5
  xdotool type --delay 200 "Bench"
  sleep 0.5
  xdotool key Return
  wait_for dialogName high-scores 10 || die "the high-score table does not follow"
  sleep 2
  xdotool key Escape
  wait_for dialogName main-menu 10 || die "the high-score table does not lead to the menu"
  sleep 1.5
  play_alone
  b=$(cpu_ticks "$gpid"); t1=$(date +%s%N)
  awk -v d=$((b - a)) -v hz="$tick" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f %.1f\n", 100 * d / hz / (ns / 1e9), ns / 1e9 }' \
    >>"$work/between-time"
  awk -v d=$((b - a)) -v hz="$tick" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f\n", 100 * d / hz / (ns / 1e9) }'
  finish
}
between() { local r; rm -f "$work/between-time"; for ((r = 0; r < repeats; r++)); do between_games; done | summary; }

# Start-up to the first picture in a window (any program, the same way), and for the game
# also to the probe's first write (after its first frame and the main menu's).
first_window() { "$firstwindow" "$@" 2>/dev/null | sed -n 's/^ms=\([0-9.]*\) mapped=[0-9.]* pid=\([0-9]*\)$/\1 \2/p'; }
startup_game() {
  local r out pid ms
  rm -f "$work/first-frame"
  for ((r = 0; r < repeats * 2; r++)); do
    rm -rf "$work/home" "$work/state"; mkdir -p "$work/home/.config/mivara"
    printf '[Mivara]\nPortMapping=0\n' >"$work/home/.config/mivara/settings.ini"
    local launched=$(date +%s%N)
    out=$(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" MIVARA_STATE_FILE="$work/state" \
      MIVARA_STATE_ON_REQUEST=1 first_window "$program")
    [ -n "$out" ] || die "the game shows no window"
    ms=${out% *} pid=${out#* }
    gpid=$pid
    local i
    for ((i = 0; i < 100; i++)); do [ -s "$work/state" ] && break; sleep 0.05; done
    awk -v a="$launched" -v b="$(stat -c %.9Y "$work/state")" 'BEGIN { printf "%.0f\n", (b * 1e9 - a) / 1e6 }' >>"$work/first-frame"
    finish
    echo "$ms"
  done | summary
}
startup_peer() {
  local r out
  [ -x "$1" ] || { echo "-"; return; }
  for ((r = 0; r < repeats * 2; r++)); do
    rm -rf "$work/peerhome"; mkdir -p "$work/peerhome"
    out=$(HOME="$work/peerhome" first_window "$1")
    [ -n "$out" ] || die "$1 shows no window"
    gpid=${out#* }; finish
    echo "${out% *}"
  done | summary
}
# flobopuyo's solo game (Single Player Game, Medium), played by the same scripted player.
flobopuyo_solo() {
  rm -rf "$work/peerhome"; mkdir -p "$work/peerhome"
  HOME="$work/peerhome" "$flobopuyo" >"$work/peer.log" 2>&1 &
  gpid=$!
  local i
  for ((i = 0; i < 100; i++)); do timeout 2 xdotool search --onlyvisible --name '^FloboPuyo$' >/dev/null 2>&1 && break; sleep 0.1; done
  ((i < 100)) || die "flobopuyo shows no window ($(tail -n 2 "$work/peer.log"))"
  sleep 2; xdotool key Return; sleep 1; xdotool key Return; sleep 3
  start_player
}
flobopuyo_check() { kill -0 "$gpid" 2>/dev/null || die "flobopuyo ended while it was measured"; }

# One mivara-server of 32 rooms of 16 tables with 16 bots each: its share of one core once
# the rooms play, and its threads.
server_load() {
  local r
  for ((r = 0; r < repeats; r++)); do
    "$server" --rooms 32 --tables 16 --bots 16 --port 0 --private --no-console --no-port-mapping \
      --countdown 1 >"$work/server.log" 2>&1 &
    gpid=$!
    sleep 15
    kill -0 "$gpid" 2>/dev/null || die "mivara-server ended ($(tail -n 2 "$work/server.log"))"
    awk '/^Threads/ { print $2 }' "/proc/$gpid/status" >"$work/threads"
    busy
    echo
    finish
  done | summary
}
cast() {
  local r
  for ((r = 0; r < repeats; r++)); do
    # A run where no cast arrived measured nothing: it gives no figure rather than 0 µs.
    "$netplay" 2>/dev/null | awk '/casts \(0 arrived\)/ { none = 1 }
      /cast send -> target receipt: median/ && !none { sub(/.*median /, ""); print $1 + 0 }'
  done | summary
}

# ONLY="solo800 network ..." measures those figures only (the others print "-").
only="${ONLY:-solo800 flobopuyo menu dialog network between startup solo1080 server cast}"
wanted() { case " $only " in *" $1 "*) return 0 ;; esac; return 1; }
solo800=- flobo=- menu=- dialog=- net=- gap=- first=- frame=- lfirst=- solo1080=- srv=- casts=-
rss=- frss=- threads=- gapTime=-
W=800 H=600 stretched=0
start_x $W $H
if wanted solo800; then solo800=$(figure solo solo_check); rss=$(summary <"$work/rss-solo"); fi
if wanted flobopuyo && [ -x "$flobopuyo" ]; then
  flobo=$(figure flobopuyo_solo flobopuyo_check); frss=$(summary <"$work/rss-flobopuyo_solo")
fi
wanted menu && menu=$(figure menu_idle)
wanted dialog && dialog=$(figure dialog_open)
wanted network && net=$(figure network network_check)
if wanted between; then gap=$(between); gapTime=$(awk '{ print $2 }' "$work/between-time" | summary); fi
if wanted startup; then
  first=$(startup_game); frame=$(summary <"$work/first-frame")
  lfirst=$(startup_peer "$ltris")
fi
W=1920 H=1080 stretched=1
if wanted solo1080; then start_x $W $H; solo1080=$(figure solo solo_check); fi
stop_x
if wanted server; then srv=$(server_load); threads=$(cat "$work/threads"); fi
wanted cast && [ -x "$netplay" ] && casts=$(cast)

# goal VALUE GOAL: "met" or "not met" (or "-" without both).
goal() { awk -v v="$1" -v g="$2" 'BEGIN { if (v == "-" || g == "-" || v == "" || g == "") print "-"; else print (v + 0 <= g + 0 ? "met" : "not met") }'; }
times() { awk -v v="$1" -v f="$2" 'BEGIN { if (v == "-" || v == "") print "-"; else printf "%.2f", v * f }'; }
soloGoal=$(times "$(median "$flobo")" 0.6)
startGoal=$(times "$(median "$lfirst")" 0.8)
gapGoal=$(times "$(median "$solo800")" 2)
echo "| Figure | Mivara | Peer, same run | Goal | |"
echo "|---|---|---|---|---|"
echo "| solo game played, 800×600, music on, share of one core | $solo800 % | flobopuyo $flobo % | ≤ 0.6 × flobopuyo ($soloGoal %) | $(goal "$(median "$solo800")" "$soloGoal") |"
echo "| the same, stretched to 1920×1080 | $solo1080 % | | ≤ 6 % | $(goal "$(median "$solo1080")" 6) |"
echo "| 16-player network game played, 800×600 | $net % | | ≤ 5 % | $(goal "$(median "$net")" 5) |"
echo "| main menu idle / a dialog open | $menu % / $dialog % | | ≤ 1 % / ≤ 3 % | $(goal "$(median "$menu")" 1) / $(goal "$(median "$dialog")" 3) |"
echo "| game over to the next game ($gapTime s) | $gap % | | ≤ 2 × the solo game ($gapGoal %) | $(goal "$(median "$gap")" "$gapGoal") |"
echo "| start-up to the first frame on screen, music on | $first ms (probe: $frame ms) | ltris $lfirst ms | ≤ 0.8 × ltris ($startGoal ms) | $(goal "$(median "$first")" "$startGoal") |"
echo "| resident memory, solo game | $rss MB | flobopuyo $frss MB | ≤ 45 MB | $(goal "$(median "$rss")" 45) |"
echo "| \`mivara-server --rooms 32 --tables 16 --bots 16\` | $srv % ($threads threads) | | ≤ 25 % | $(goal "$(median "$srv")" 25) |"
echo "| cast, caster to target, 16 players on loopback, median | $casts µs | | ≤ 80 µs | $(goal "$(median "$casts")" 80) |"
