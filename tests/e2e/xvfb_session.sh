# Sourced by the end-to-end scripts once WORK is set: a private Xvfb screen, a window manager when a
# script needs one, and the clean-up of everything they started, whatever way the script ends.
[ -n "${WORK:-}" ] || { echo "FAIL: no work folder given" >&2; exit 1; }  # it is emptied below
XVFB_PID= WM_PID= GAME_PID=
ERR=game  # the run whose standard error a failure shows (WORK/ERR.err)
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
# (WORK/NAME.err, WORK/ERR.err by default)
alive() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended early; stderr: $(grep -v '^ALSA' "$WORK/${1:-$ERR}.err" | tail -5)"
}

# The game's window now. SDL may make its window twice while it sets up the renderer, the first
# one gone a moment after it was shown: an id is only good once it has stayed.
game_window() { xdotool search --name '^TALVERINES DM$' 2>/dev/null | head -1; }
# find_window [NAME]: waits for the game's window to be on screen as the same window for half a
# second, and sets WID; NAME is the run's, for its stderr (see alive)
find_window() {
  local id last= seen=0
  WID=
  for _ in $(seq 1200); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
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
# until_shot NAME CHECK...: screenshots into WORK/NAME.png until the command CHECK passes on one,
# for up to two minutes: the game draws what a key asked for when its loop comes to it, which a
# busy machine or a sanitizer build delays
until_shot() {
  local name=$1; shift
  for _ in $(seq 480); do
    alive
    shot "$name"
    "$@" && return 0
    sleep 0.25
  done
  return 1
}
# until_changed NAME REF: screenshots until one differs from REF's and the next one is the same:
# the screen a key asked for, drawn and held (a paused game's picture stands still)
until_changed() {
  for _ in $(seq 480); do
    alive
    shot "$1"
    if ! same_picture "$1" "$2"; then
      sleep 0.25
      cp "$WORK/$1.png" "$WORK/$1-before.png"
      shot "$1"
      same_picture "$1" "$1-before" && { rm -f "$WORK/$1-before.png"; return 0; }
    fi
    sleep 0.25
  done
  return 1
}
# until_moving NAME: screenshots until two in a row differ: the game plays
until_moving() {
  for _ in $(seq 480); do
    alive
    shot "$1-1"; sleep 0.25; shot "$1-2"
    same_picture "$1-1" "$1-2" || return 0
  done
  return 1
}

# ticks_in FILE: how far the game writing the recording FILE has got: its lag lines are flushed
# every half second of ticks (0 before the first)
ticks_in() { awk '$1 == "lag" { t = $3 } $1 == "end" { t = $2 } END { print t + 0 }' "$1" 2>/dev/null || echo 0; }
# wait_ticks FILE TICK: waits for the game to have played to TICK in the recording FILE it writes:
# the game's own clock, which a busy machine slows down along with everything else
wait_ticks() {
  for _ in $(seq 2400); do  # 10 minutes: a sanitizer build on a busy machine runs few ticks a second
    [ "$(ticks_in "$1")" -ge "$2" ] && return 0
    alive
    sleep 0.25
  done
  fail "the game never came to tick $2 in $1 (at $(ticks_in "$1"))"
}
# kept_run SINCE: the run the game keeps in its data folder, begun after the file SINCE was made
kept_run() { find "$XDG_DATA_HOME/talverines/runs" -name '*.rec' -newer "$1" 2>/dev/null | head -1; }
# wait_kept_ticks SINCE TICK: wait_ticks for the run kept since SINCE, once it is there
wait_kept_ticks() {
  for _ in $(seq 480); do
    [ -n "$(kept_run "$1")" ] && { wait_ticks "$(kept_run "$1")" "$2"; return; }
    alive
    sleep 0.25
  done
  fail "the game keeps no run"
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# skip_without_wm: the exit code ctest counts as skipped when openbox is not installed
skip_without_wm() { command -v openbox >/dev/null || { echo "openbox is not installed: skipped"; exit 77; }; }
start_wm() {
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  sleep 1
}
