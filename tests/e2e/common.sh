# What the single-program end-to-end scripts share; sourced after they set MIVARA_STATE_FILE,
# $shots and start "$program" as $pid.

# The real ImageMagick (a stand-in may come first on PATH); empty when there is none.
convert=""
for c in $(type -ap convert); do
  if ! head -c 2 "$c" | grep -q '#!' && "$c" -version 2>/dev/null | grep -q ImageMagick; then convert="$c"; break; fi
done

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
# The dialogs see the pointer arrive before the button goes down, as a hand would do it.
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; }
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
