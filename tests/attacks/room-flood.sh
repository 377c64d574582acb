#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb plays in a mivara-server room on 127.0.0.1 with a bot, while
# another player of the room (hostile_player) floods the server with table requests,
# snapshots, chat and outs at 3000 a second. During each, how soon a key is taken in and
# the program's share of a core, beside the same without a flood.
#   room-flood.sh path/to/mivara path/to/mivara-server path/to/hostile_player
set -u
usage="usage: room-flood.sh path/to/mivara path/to/mivara-server path/to/hostile_player"
program="$(realpath "${1:?$usage}")"
server_program="$(realpath "${2:?$usage}")"
player_program="$(realpath "${3:?$usage}")"
here="$(dirname "$(realpath "$0")")"
source "$here/../e2e/common.sh"
e2e_begin 1280x1024 mivara-roomflood "$@"
source "$here/victim.sh"

"$server_program" --port 0 --private --no-console --no-port-mapping --tables 4 --bots 2 --countdown 2 \
  --pause 2 >"$work/room.log" 2>&1 &
room=$!
trap 'kill "${pid:-0}" "$room" "${FLOODER_PID:-0}" 2>/dev/null' EXIT
port=""
for ((i = 0; i < 300; i++)); do
  port=$(sed -n 's/.*open on UDP port \([0-9]*\).*/\1/p' "$work/room.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the room does not open"
join_link "$port"
wait_for playing 1 60 || fail "no round starts"
coproc FLOODER { exec "$player_program" "127.0.0.1:$port" Mallory; }
read -r -t 30 word <&"${FLOODER[0]}" && [ "$word" = joined ] || fail "the flooder does not join"
floods "room flood" "${FLOODER[0]}" "${FLOODER[1]}" table snapshot chat out
shot room-flood-after
grep -iE "flood|limit|budget|dropped" "$work/room.log" | head -n 8
echo "screenshot in $shots"
