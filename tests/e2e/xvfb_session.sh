# Sourced by the end-to-end scripts once WORK is set: a private Xvfb screen, a window manager when a
# script needs one, and the clean-up of everything they started, whatever way the script ends.
XVFB_PID= WM_PID= GAME_PID=
cleanup() {
  for pid in $GAME_PID $WM_PID $XVFB_PID; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# start_xvfb GEOMETRY [LOG]: Xvfb picks a free display number itself and tells it through a pipe;
# -r: no key auto-repeat, so a held key gives one press
start_xvfb() {
  local log=${2:-$WORK/xvfb.log} num
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 "$1" -r -noreset -nolisten tcp >"$log" 2>&1 &
  XVFB_PID=$!
  read -r -t 10 -u 3 num || fail "Xvfb on $1 did not start: $(cat "$log")"
  export DISPLAY=:$num
}

# stop_xvfb: for scripts that try several screens in turn
stop_xvfb() { kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=; }

# skip_without_wm: the exit code ctest counts as skipped when openbox is not installed
skip_without_wm() { command -v openbox >/dev/null || { echo "openbox is not installed: skipped"; exit 77; }; }
start_wm() {
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  sleep 1
}
