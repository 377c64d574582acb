#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb joins a host that turns on it (hostile_host, on 127.0.0.1):
# player-info, chat, snapshot, table-event, seat and Add Four Rows floods at 3000 a second. During each,
# how soon a key is taken in (the program's own count of input events in its state file)
# and the program's share of a core, beside the same without a flood.
#   hostile-host.sh path/to/mivara path/to/hostile_host
set -u
program="$(realpath "${1:?usage: hostile-host.sh path/to/mivara path/to/hostile_host}")"
host_program="$(realpath "${2:?usage: hostile-host.sh path/to/mivara path/to/hostile_host}")"
here="$(dirname "$(realpath "$0")")"
source "$here/../e2e/common.sh"
e2e_begin 1280x1024 mivara-hostile "$@"
source "$here/victim.sh"

coproc HOST { exec "$host_program" 2; }
trap 'kill "${pid:-0}" "$HOST_PID" 2>/dev/null' EXIT
read -r -t 30 word address <&"${HOST[0]}" && [ "$word" = address ] || fail "the hostile host does not start"
join_link "${address##*:}"
echo start >&"${HOST[1]}"
read -r -t 30 word <&"${HOST[0]}"
wait_for playing 1 60 || fail "no round starts"
floods "hostile host" "${HOST[0]}" "${HOST[1]}" info chat snapshot table-event taken spell
shot hostile-host-after
echo "screenshot in $shots"
