# SPDX-License-Identifier: GPL-3.0-or-later
# The real program as the victim of a flood, shared by hostile-host.sh and room-flood.sh;
# sourced after tests/e2e/common.sh and e2e_begin (the program in $pid).

# join_link PORT: the program started with a link to 127.0.0.1:PORT joins that game, and
# its round is on.
join_link() {
  local i
  launch "$program" "mivara://127.0.0.1:$1/"
  for ((i = 0; i < 600; i++)); do grep -q '^messageBox=A link asks to join' "$MIVARA_STATE_FILE" && break; sleep 0.1; done
  keys Return || fail "the link's question takes no key"
  wait_for dialogName join 60 || fail "the link opens no join dialog"
  wait_for joinEnabled 1 60 || fail "Join stays disabled"
  settle
  click 640 725 || fail "Join takes no click"
  wait_for network 1 60 || fail "Join does not join"
}

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
now_ms() { date +%s%3N; }
seconds_since() { awk -v a="$(now_ms)" -v b="$1" 'BEGIN {print (a - b) / 1000}'; }
# answers: ten Left/Right taps, each timed from xdotool until the program took it in (its
# count of input events); prints "worst median" in ms.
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
# share SECONDS CPU-BEFORE: the program's % of a core over those seconds.
share() { awk -v c="$(cpu)" -v b="$2" -v t="$ticks" -v s="$1" 'BEGIN {printf "%.0f", 100 * (c - b) / t / s}'; }
figure() { printf '[attack] %-58s %-34s goal: %s\n' "$1" "$2" "$3"; }

# floods WHO IN OUT KIND...: the baseline, then for each KIND "flood KIND 9000" written to
# OUT (the flooder's input) while the keys are timed, until the flooder says so on IN.
floods() {
  local who=$1 in=$2 out=$3 kind c0 s0 worst median base word pct rss met
  shift 3
  c0=$(cpu); s0=$(now_ms)
  read -r worst median < <(answers)
  base=$(share "$(seconds_since "$s0")" "$c0")
  figure "$who: no flood (the program's normal share)" "key taken in: worst ${worst} ms, median ${median} ms; ${base}%" "(the baseline)"
  for kind in "$@"; do
    c0=$(cpu); s0=$(now_ms)
    echo "flood $kind 9000" >&"$out"
    read -r worst median < <(answers)
    read -r -t 120 word <&"$in" || fail "the $kind flood does not end"
    kill -0 "$pid" 2>/dev/null || fail "the program ended under the $kind flood"
    pct=$(share "$(seconds_since "$s0")" "$c0")
    rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
    met=""; { [ "$worst" -le 100 ] && [ "$pct" -le $((base + 10)) ]; } || met="  <-- NOT MET"
    figure "$who: 9000 $kind at 3000/s" "key: worst ${worst} ms, median ${median} ms; ${pct}%, RSS ${rss} MB" "100 ms, <= $((base + 10))%$met"
  done
}
