# Sourced by the end-to-end scripts once WORK is set: a private Xvfb screen, a window manager when a
# script needs one, and the clean-up of everything they started, whatever way the script ends.
[ -n "${WORK:-}" ] || { echo "FAIL: no work folder given" >&2; exit 1; }  # it is emptied below
XVFB_PID= WM_PID= GAME_PID=
# A player of its own, new each run: the game keeps what a run switched to or resized to (one
# script's 600 x 450 window would otherwise open the next script's game at that size) and every
# game it plays.
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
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

# alive [NAME]: the game is still running, or the script fails with the end of its standard error
# (WORK/NAME.err, game.err by default)
alive() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended early; stderr: $(grep -v '^ALSA' "$WORK/${1:-game}.err" | tail -5)"
}

# The game's window now. SDL may make its window twice while it sets up the renderer, the first
# one gone a moment after it was shown: an id is only good once it has stayed.
game_window() { xdotool search --name '^TALVERINES DM$' 2>/dev/null | head -1; }
# find_window [NAME]: waits for the game's window to be on screen as the same window for half a
# second, and sets WID; NAME is the run's, for its stderr (see alive)
find_window() {
  local id last= seen=0
  WID=
  for _ in $(seq 300); do  # 30 s: a sanitizer build on a busy machine starts slowly
    id=$(game_window)
    if [ -n "$id" ] && [ "$id" = "$last" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      seen=$((seen + 1))
    else
      seen=0
    fi
    last=$id
    [ "$seen" -ge 5 ] && { WID=$id; return 0; }
    alive "$@"
    sleep 0.1
  done
  fail "${1:-game}: no window stayed on screen"
}

# shot NAME: the whole screen into WORK/NAME.png
shot() { import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot"; }
# share NAME CROP TEST: the share of a region's pixels (ImageMagick's crop geometry) that pass an
# ImageMagick -fx test
share() { convert "$WORK/$1.png" -crop "$2" +repage -fx "$3" -format '%[fx:mean]' info:; }
# same_picture NAME NAME [CROP]: whether two screenshots hold the same pixels, in a region if given
same_picture() {
  local crop=(${3:+-crop "$3" +repage})
  [ "$(convert "$WORK/$1.png" "${crop[@]}" rgb:- | md5sum)" = "$(convert "$WORK/$2.png" "${crop[@]}" rgb:- | md5sum)" ]
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# skip_without_wm: the exit code ctest counts as skipped when openbox is not installed
skip_without_wm() { command -v openbox >/dev/null || { echo "openbox is not installed: skipped"; exit 77; }; }
start_wm() {
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  sleep 1
}
