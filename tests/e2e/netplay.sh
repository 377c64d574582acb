#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Network play with the real game: two copies, each on its own virtual X server, driven
# with xdotool and followed through their state files.
#
#  1. Alice hosts a 2-player game from the menus; Bob joins it by address through the join
#     dialog; Alice starts the round; pieces fall at both; Bob gains a spell and casts it on
#     Alice's table; Alice loses and Bob is told he won; chat from each reaches both.
#  2. Links: "mivara://127.0.0.1" and "mivara://127.0.0.1/" ask first, then open the join dialog with the
#     address in it, already searching; Join joins the running host. Then the host quits in
#     the middle of a round: the client shows "The server closed the game", and nothing else of the game.
#
# The game hosts on its own port (24680): skipped (77) when that port is taken, or when
# Xvfb, xdotool or xwd is missing. Screenshots stay in $MIVARA_E2E_SHOTS (default: a
# temporary folder, printed at the end).
set -u
program="$(realpath "${1:?usage: netplay.sh path/to/mivara}")"
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
port=24680
if command -v ss >/dev/null && [ -n "$(ss -Hlun "sport = :$port" 2>/dev/null)" ]; then
  echo "skipped: UDP port $port is taken"
  exit 77
fi

work="$(mktemp -d /tmp/mivara-netplay-XXXXXX)"
shots="${MIVARA_E2E_SHOTS:-$work/shots}"
mkdir -p "$shots"
export SDL_AUDIODRIVER=dummy MIVARA_NO_MESSAGE_BOX=1
start_time=$SECONDS

# The real ImageMagick (a stand-in may come first on PATH).
convert=""
for c in $(type -ap convert); do
  if ! head -c 2 "$c" | grep -q '#!' && "$c" -version 2>/dev/null | grep -q ImageMagick; then convert="$c"; break; fi
done

declare -A display pid xserver
cleanup() {
  local p
  touch "$work/stop-bob"  # ends keep_clear
  for p in "${pid[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${xserver[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

# A program that never wrote its state is stuck in its start: where, if gdb can tell.
stuck_threads() {
  kill -0 "${pid[$1]}" 2>/dev/null && command -v gdb >/dev/null || return 0
  echo "---- threads of $1, which never finished starting"
  timeout 60 gdb -p "${pid[$1]}" -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)' | head -n 80
}

fail() {
  local p
  echo "FAIL: $* (after $((SECONDS - start_time)) s)"
  for p in "${!pid[@]}"; do
    echo "---- state of $p"; cat "$work/$p/state" 2>/dev/null
    echo "---- output of $p"; tail -n 20 "$work/$p/log" 2>/dev/null
    [ ! -s "$work/$p/state" ] && stuck_threads "$p"
  done
  echo "screenshots in $shots"
  exit 1
}
step() { echo "[$((SECONDS - start_time)) s] $*"; }

# A virtual X server of its own for seat S (the game covers its whole desktop); a free
# display number is chosen by the server itself.
start_x() {
  local file="$work/display-$1"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  xserver[$1]=$!
  local i
  for ((i = 0; i < 300; i++)); do [ -s "$file" ] && break; sleep 0.1; done
  [ -s "$file" ] || fail "Xvfb for $1 does not start"
  display[$1]=":$(head -n 1 "$file")"
}

# start P NAME [ENV=VALUE...] [-- ARGS...]: the game for player P with a private home
# whose settings carry NAME, on P's X server.
start() {
  local p=$1 name=$2; shift 2
  local env=() args=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; args=("$@"); break; fi
    env+=("$1"); shift
  done
  local dir="$work/$p" try
  for try in 1 2 3; do
    rm -rf "$dir"; mkdir -p "$dir/home/.config/mivara"
    # EarnedCastsOnly=0: the test spell piece is made by hand, where no host dealt it.
    printf '[Mivara]\nPortMapping=0\nStrech=0\nEarnedCastsOnly=0\nName=%s\nPlayer Name=%s\n' "$name" "$name" >"$dir/home/.config/mivara/settings.ini"
    env DISPLAY="${display[$p]}" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
      XDG_DATA_HOME="$dir/home/.local/share" MIVARA_STATE_FILE="$dir/state" "${env[@]}" \
      "$program" "${args[@]}" >"$dir/log" 2>&1 &
    pid[$p]=$!
    # Now and then, on a loaded machine, a start hangs in its first talk with a fresh Xvfb
    # (the server never reads the client's greeting): that copy, its X server and the start
    # go again, with the stacks in the log. The game has not begun then; nothing is lost.
    poll 90 test -s "$dir/state" && return 0
    kill -0 "${pid[$p]}" 2>/dev/null || return 0  # it ended: the caller's wait tells why
    echo "---- $p did not finish starting in 90 s (try $try); starting it again on a new X server"
    stuck_threads "$p"
    kill -9 "${pid[$p]}" 2>/dev/null; kill "${xserver[$p]}" 2>/dev/null; wait "${pid[$p]}" "${xserver[$p]}" 2>/dev/null
    start_x "$p"
  done
}

state() { sed -n "s/^$2=//p" "$work/$1/state" 2>/dev/null; }
has_line() { grep -qxF -- "$2" "$work/$1/state" 2>/dev/null; }
# poll SECONDS COMMAND...: true as soon as the command succeeds.
poll() {
  local limit=$(($1 * 10)) i; shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
is() { [ "$(state "$1" "$2")" = "$3" ]; }
above() { local v; v=$(state "$1" "$2"); [ -n "$v" ] && [ "$v" -gt "$3" ]; }
# wait_for P NAME VALUE SECONDS MESSAGE
wait_for() { poll "$4" is "$1" "$2" "$3" || fail "$5"; }
# wait_line P LINE SECONDS MESSAGE: the state file holds that whole line.
wait_line() { poll "$3" has_line "$1" "$2" || fail "$4"; }

on() { local p=$1; shift; DISPLAY="${display[$p]}" "$@"; }
# sent P XDOTOOL-ARGS...: sends the input to P, then waits until a frame of P's program has
# taken in an input event sent after this began (so it has seen it, at any speed).
sent() {
  local p=$1 n i now; shift
  n=$(state "$p" inputs)
  on "$p" xdotool "$@"
  for ((i = 0; i < 300; i++)); do
    now=$(state "$p" inputs)
    [ -n "$now" ] && [ "$now" -gt "${n:-0}" ] && return 0
    kill -0 "${pid[$p]:-0}" 2>/dev/null || return 0  # it ended on this input
    sleep 0.1
  done
  fail "$p takes in no input after: xdotool $*"
}
# settle P: two more frames built at P (each asked for by a nudge of the pointer), so that
# a dialog just opened is laid out and listens.
settle() { sent "$1" mousemove_relative 1 0; sent "$1" mousemove_relative -- -1 0; }
# keys P KEY...: each key down in one frame and up in a later one (a dialog hears a key only
# in the frames that take it in).
keys() {
  local p=$1 k; shift
  for k in "$@"; do sent "$p" keydown "$k"; sent "$p" keyup "$k"; done
}
# tap P KEY...: down and up at once, for the game: short of the held keys' repeat.
tap() {
  local p=$1 k; shift
  for k in "$@"; do sent "$p" key "$k"; done
}
# The dialogs see the pointer arrive before the button goes down, as a hand would do it.
click() { sent "$1" mousemove "$(($2 + 1))" "$3" mousemove "$2" "$3"; settle "$1"; sent "$1" click 1; }
# press P LABEL: clicks P's dialog button of that label where P's state file shows it.
press() {
  local at="" i
  for ((i = 0; i < 300; i++)); do
    at=$(sed -n "s/^button=\([0-9-]* [0-9-]*\) $2\$/\1/p" "$work/$1/state" 2>/dev/null | head -1)
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || fail "$1 shows no button \"$2\""
  # shellcheck disable=SC2086
  click "$1" $at
}
shot() {
  if [ -n "$convert" ]; then on "$1" xwd -root -silent | "$convert" xwd:- "png:$shots/$2.png"
  else on "$1" xwd -root -silent -out "$shots/$2.xwd"; fi
}
# ends P: the program exits within 20 s with status 0.
ends() {
  local i
  for ((i = 0; i < 200; i++)); do
    if ! kill -0 "${pid[$1]}" 2>/dev/null; then
      wait "${pid[$1]}"; local status=$?
      unset "pid[$1]"
      [ "$status" = 0 ] || fail "$1: exit status $status"
      return 0
    fi
    sleep 0.1
  done
  fail "$1 does not end"
}

# Screen points (the 800 x 600 game screen centred on the 1280 x 1024 desktop). The menus
# are centred on the game screen, the join dialog too.
menu_x=645; multi_y=461                     # main menu: Multiplayer (no game under it)
host_y=464; join_y=512                      # multiplayer menu: Host Game, Join Game
address_x=688; address_y=399                # join dialog: the IP address edit
search_x=419; search_y=437                  # ... Start Search
join_x=640; join_y2=725                     # ... Join (Cancel, Join, Watch)
launch_x=342; launch_y=638                  # the game screen's launch button
chat_x=490; chat_y=783                      # ... and its chat line

menu() { wait_for "$1" dialogName main-menu 120 "$2"; settle "$1"; }
# host P: from the main menu, Multiplayer -> Host Game -> Enter (the host dialog's OK).
host() {
  click "$1" $menu_x $multi_y
  wait_for "$1" dialogName multiplayer 60 "Multiplayer opens no menu at $1"
  click "$1" $menu_x $host_y
  wait_for "$1" dialogName host 60 "Host Game opens no host dialog at $1"
  settle "$1"
  keys "$1" Return
  wait_for "$1" server 1 30 "$1 does not host"
  wait_for "$1" network 1 60 "$1 is not in its own game"
  wait_for "$1" launch 0 60 "the launch button stays disabled at the host"
}
# join_dialog_joins P HOSTNAME: the join dialog lists the host's session; Join joins it.
join_dialog_joins() {
  wait_for "$1" searching 1 60 "the search does not run at $1"
  poll 30 grep -q '^session=My game (1) ([0-9]*ms)$' "$work/$1/state" ||
    fail "$1 does not list the hosted session"
  wait_for "$1" joinEnabled 1 60 "Join stays disabled at $1"
  click "$1" $join_x $join_y2
  wait_for "$1" network 1 30 "Join does not join at $1"
  wait_for "$1" dialog 0 60 "the join dialog stays open at $1"
}
# seated P TABLE NAME: P's roster shows NAME at TABLE.
seated() { wait_line "$1" "player=$2 $3" 30 "$1 does not see $3 at table $2"; }
# keep_clear P STOPFILE (in the background): P's new pieces, which start in the middle
# column, are moved aside, to one column after the other, so that P outlives the other.
keep_clear() {
  local moves=(Left Right "Left Left" "Right Right" "Left Left Left" "Right Right Right") n=0
  while [ ! -e "$2" ]; do
    if [ "$(state "$1" pieceColumn)" = 3 ]; then
      on "$1" xdotool key ${moves[n % 6]}
      n=$((n + 1))
    fi
    sleep 0.2
  done
}
# falling P: the piece at P moves down by itself.
falling() {
  local row; row=$(state "$1" pieceRow)
  poll 15 above "$1" pieceRow "$row" || fail "no piece falls at $1"
}

start_x A
start_x B

# ---- 1. hosting, joining by address, a round with a spell, a winner and chat ----
step "Alice hosts, Bob joins by address"
start A Alice
# Bob's second piece of each game holds a spell block that clears as it lands.
start B Bob MIVARA_TEST_SPELL_PIECE=7
menu A "no main menu at Alice"
menu B "no main menu at Bob"
host A
seated A 0 Alice

click B $menu_x $multi_y
wait_for B dialogName multiplayer 60 "Multiplayer opens no menu at Bob"
click B $menu_x $join_y
wait_for B dialogName join 60 "Join Game opens no join dialog"
is B searching 0 || fail "the join dialog searches before Start Search"
click B $address_x $address_y
sent B type --delay 60 "127.0.0.1"
wait_for B searchAddress 127.0.0.1 60 "the address edit does not take the address"
click B $search_x $search_y
join_dialog_joins B
for p in A B; do seated $p 0 Alice; seated $p 1 Bob; done

step "Alice starts the round"
click A $launch_x $launch_y
for p in A B; do wait_for $p playing 1 30 "the round does not start at $p"; done
wait_for A launch 2 60 "the launch button stays enabled during the round"
falling A
falling B

step "Bob gains a spell and casts it on Alice"
on B xdotool keydown Down
poll 60 above B spells 0 || { on B xdotool keyup Down; fail "Bob gains no spell"; }
sent B keyup Down
before=$(state A blocks)
tap B space
cast="Bob added a row to Alice's game"
wait_line A "chat=$cast" 20 "Alice is not told of the cast"
wait_line B "chat=$cast" 20 "Bob is not told of his cast"
wait_for B spells 0 60 "the spell stays in Bob's pile"
# The row lands in Alice's own table: her blocks grow by more than a piece's three.
poll 10 above A blocks $((before + 3)) || fail "no row arrives in Alice's table ($before blocks before)"
keep_clear B "$work/stop-bob" & bob_steers=$!
sleep 1.5  # a snapshot of each table reaches the other (one every 1.5 s)
shot A 1-alice-mid-game
shot B 2-bob-mid-game
poll 10 above A blockSprites "$(state A blocks)" || fail "Alice's screen shows no block of Bob's table"

step "Alice loses, Bob wins"
on A xdotool keydown Down
poll 90 is A playing 0 || { on A xdotool keyup Down; fail "Alice's game does not end"; }
on A xdotool keyup Down
wait_line B "chat=Congratulations you're the winner !" 20 "Bob is not told he won"
wait_line B "chat=Alice has lost the game" 10 "Bob is not told Alice lost"
touch "$work/stop-bob"; wait $bob_steers
wait_line A "chat=Game Over !" 20 "Alice is not told the game is over"
has_line A "chat=Congratulations you're the winner !" && fail "Alice is told she won"
wait_for A launch 0 60 "the launch button is not enabled again after the round"
shot A 3-alice-lost
shot B 4-bob-won

step "chat from each reaches both"
for p in A B; do
  name=Alice; [ $p = B ] && name=Bob
  click $p $chat_x $chat_y
  settle $p
  sent $p type --delay 40 "hello from $name"
  keys $p Return
  for q in A B; do wait_line $q "chat=$name> hello from $name" 20 "$q does not get $name's chat line"; done
done
shot B 5-bob-chat

step "Bob leaves"
keys B Escape
menu B "Esc shows no main menu at Bob"
press B Exit
ends B
wait_line A "chat=Bob has left the game" 20 "Alice is not told Bob left"
seconds_1=$((SECONDS - start_time))

# ---- 2. links, and the host quitting ----
for link in "mivara://127.0.0.1" "mivara://127.0.0.1/"; do
  step "the link $link joins"
  start B Carol -- "$link"
  # A link from outside says where it leads and waits for the player's OK.
  wait_line B "messageBox=A link asks to join the game at 127.0.0.1, port 24680. Join it?" 120 "$link asks nothing first"
  is B dialogName "" || fail "$link opens a dialog before the player agrees"
  keys B Return
  wait_for B dialogName join 120 "$link opens no join dialog"
  wait_for B searchAddress 127.0.0.1 60 "$link does not preset the address"
  has_line B "searching=1" || fail "$link does not search at once"
  join_dialog_joins B
  seated A 1 Carol
  seated B 0 Alice
  [ "${link: -1}" = / ] && break
  keys B Escape
  menu B "Esc shows no main menu at Carol"
  press B Exit
  ends B
  wait_line A "chat=Carol has left the game" 20 "Alice is not told Carol left"
done
# The second Carol plays.
shot B 6-link-joined
step "the host quits in the middle of a round"
click A $launch_x $launch_y
for p in A B; do wait_for $p playing 1 30 "the second round does not start at $p"; done
on B xdotool keydown Down
poll 30 above B blockSprites 0 || { on B xdotool keyup Down; fail "no blocks on Carol's screen"; }
on B xdotool keyup Down
keys A Escape
menu A "Esc shows no main menu at Alice"
press A Exit  # in the middle of the round: it asks first
wait_line A "messageBox=A game is in progress. Quit Mivara anyway?" 30 "Exit in a round does not ask Alice"
press A Yes
ends A
wait_line B "chat=The server closed the game" 30 "Carol is not told the host closed the game"
wait_for B network 0 60 "Carol still believes she is in a network game"
wait_for B blockSprites 0 60 "Carol's tables are not cleared"
! grep -q "^player=" "$work/B/state" || fail "Carol's players list outlives the game"
! grep -q "^playing=" "$work/B/state" || fail "Carol's game goes on without a host"
sleep 1  # the link's own end follows the host's word
[ "$(grep -cxF "chat=The server closed the game" "$work/B/state")" = 1 ] || fail "the end of the game is told more than once"
! grep -q "^chat=Connexion Lost" "$work/B/state" || fail "a host that quits is told like a lost link"
! grep -qE "^chat= *has left the game" "$work/B/state" || fail "a nameless player left"
[ "$(grep -c "^chat=" "$work/B/state")" = 1 ] || fail "the game's chat outlives it"
shot B 7-connexion-lost
keys B Escape
menu B "Esc shows no main menu at Carol"
press B Exit
ends B

echo "passed in $((SECONDS - start_time)) s (game, spell, winner and chat: $seconds_1 s); screenshots in $shots"
