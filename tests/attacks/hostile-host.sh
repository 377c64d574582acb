#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb joins a host that turns on it (hostile_host, on 127.0.0.1):
# player-info, chat, snapshot, table-event and seat floods at 3000 a second. During each,
# how soon a key is taken in (the program's own count of input events in its state file)
# and the program's share of a core, beside the same without a flood.
#   hostile-host.sh path/to/mivara path/to/hostile_host
set -u
program="$(realpath "${1:?usage: hostile-host.sh path/to/mivara path/to/hostile_host}")"
host_program="$(realpath "${2:?usage: hostile-host.sh path/to/mivara path/to/hostile_host}")"
source "$(dirname "$(realpath "$0")")/../e2e/common.sh"
e2e_begin 1280x1024 mivara-hostile "$@"

coproc HOST { exec "$host_program" 2; }
trap 'kill "${pid:-0}" "$HOST_PID" 2>/dev/null' EXIT
read -r -t 30 word address <&"${HOST[0]}" && [ "$word" = address ] || fail "the hostile host does not start"
port="${address##*:}"

launch "$program" "mivara://127.0.0.1:$port/"
for ((i = 0; i < 600; i++)); do grep -q '^messageBox=A link asks to join' "$MIVARA_STATE_FILE" && break; sleep 0.1; done
keys Return || fail "the link's question takes no key"
wait_for dialogName join 60 || fail "the link opens no join dialog"
wait_for joinEnabled 1 60 || fail "Join stays disabled"
settle
click 640 725 || fail "Join takes no click"
wait_for network 1 60 || fail "Join does not join the hostile host"
echo start >&"${HOST[1]}"
read -r -t 30 word <&"${HOST[0]}"
wait_for playing 1 60 || fail "no round starts"

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
now_ms() { date +%s%3N; }
# answers: ten Left/Right taps, each timed from xdotool until the program took it in; prints
# "worst median" in ms.
answers() {
  local k times=() t0 n i
  for k in Left Right Left Right Left Right Left Right Left Right; do
    n=$(state inputs); t0=$(now_ms)
    xdotool key "$k"
    for ((i = 0; i < 5000; i++)); do
      [ "$(state inputs)" -ge "$((${n:-0} + 2))" ] 2>/dev/null && break
      sleep 0.002
    done
    times+=($(($(now_ms) - t0)))
    sleep 0.2
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[NR], a[int((NR+1)/2)]}'
}
# share SECONDS-SINCE CPU-BEFORE: the program's % of a core since then.
share() { awk -v c="$(cpu)" -v b="$2" -v t="$ticks" -v s="$1" 'BEGIN {printf "%.0f", 100 * (c - b) / t / s}'; }

figure() { printf '[attack] %-58s %-34s goal: %s\n' "$1" "$2" "$3"; }
c0=$(cpu); s0=$(now_ms)
read -r worst median < <(answers)
base=$(share "$(awk -v a="$(now_ms)" -v b="$s0" 'BEGIN {print (a - b) / 1000}')" "$c0")
figure "hostile host: no flood (the program's normal share)" "key taken in: worst ${worst} ms, median ${median} ms; ${base}%" "(the baseline)"
for kind in info chat snapshot table-event taken; do
  c0=$(cpu); s0=$(now_ms)
  echo "flood $kind 9000" >&"${HOST[1]}"
  read -r worst median < <(answers)
  read -r -t 120 word <&"${HOST[0]}" || fail "the $kind flood does not end"
  kill -0 "$pid" 2>/dev/null || fail "the program ended under the $kind flood"
  took=$(awk -v a="$(now_ms)" -v b="$s0" 'BEGIN {print (a - b) / 1000}')
  pct=$(share "$took" "$c0")
  rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
  met=""; { [ "$worst" -le 100 ] && [ "$pct" -le $((base + 10)) ]; } || met="  <-- NOT MET"
  figure "hostile host: 9000 $kind at 3000/s" "key: worst ${worst} ms, median ${median} ms; ${pct}%, RSS ${rss} MB" "100 ms, <= $((base + 10))%$met"
done
shot hostile-host-after
echo "screenshot in $shots"
