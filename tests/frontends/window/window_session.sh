#!/bin/bash
# Runs xmas93 in a window on the X display this runs under (xvfb-run, no window manager) and
# plays one scenario on it; what the program printed lands in WORK_DIR (stdout.txt,
# stderr.txt) with its exit code (exit_code.txt). Usage: SCENARIO BINARY DATA_DIR WORK_DIR
#   alsa         no sound card (ALSA with an empty configuration); closed once the window shows
#   windowclose  the window destroyed from outside, as `xdotool windowclose` does
#   blocked      the show's thread stuck in a write to a FIFO nobody reads (the trace), then
#                the window closed
#   fulltrace    --trace to a full disk (/dev/full); closed once the window shows
#   menu         the device menu grabbed from the screen into screen.png
#   fullscreen   Alt+Enter, then the whole screen grabbed into screen.png
#   hangup       on the data set beside the program (a scratch directory in WORK_DIR/tmp):
#                SIGHUP once the window shows, as a closed terminal sends
#   xgone        the same, then the X server killed under the window
#   whim         the secret part to its end (silence at 8000 Hz, keys at 3 s and 45 s), then
#                the whole screen grabbed into screen.png
#   settings     with the settings file config/xmas93/xmas93.conf that WORK_DIR holds and the
#                start's hint on: the screen grabbed into hint.png at once and into later.png
#                after the hint's time; Ctrl+F9 and Ctrl+F8 pressed, then closed
# Every scenario but settings runs without the hint, so that the screen is the show's alone;
# the settings file is WORK_DIR's own (XDG_CONFIG_HOME), never the user's.
scenario=$1 binary=$2 data=$3 work=$4
cd "$work" || exit 2
# In a sanitizer build, the D-Bus and X libraries SDL loads keep a few allocations until the
# process ends; leak reports about them would only hide the exit code under test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config
args=(--dir "$data")
[ "$scenario" = settings ] || args+=(--no-hint)
case $scenario in
  alsa) : > empty.conf; export SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$PWD/empty.conf ;;
  blocked)
    # A reader that never reads, with the pipe shrunk to one page where python3 can do that.
    mkfifo trace.fifo
    if command -v python3 > /dev/null; then
      python3 -c 'import fcntl, os, time
fd = os.open("trace.fifo", os.O_RDONLY)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
time.sleep(600)' & reader=$! fill=4
    else
      sleep 600 < trace.fifo & reader=$! fill=15
    fi
    args+=(--trace trace.fifo) ;;
  fulltrace) args+=(--trace /dev/full) ;;
  whim) args+=(whim) ;;
  hangup|xgone) args=(); mkdir -p tmp; export TMPDIR=$PWD/tmp ;;
esac
start=$(date +%s)
"$binary" "${args[@]}" > stdout.txt 2> stderr.txt &
pid=$!
finish() {  # waits at most 20 s for the program to end by itself, then kills it
  for i in $(seq 1 200); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done
  kill -0 $pid 2> /dev/null && { echo "still running: killed" >> stderr.txt; kill -KILL $pid; }
  wait $pid
  echo $? > exit_code.txt
  [ -n "${reader:-}" ] && kill $reader
  exit 0
}
window=$(timeout 30 xdotool search --sync --name '^xmas93$' | head -1)
[ -n "$window" ] || { echo "no window appeared" >&2; kill -KILL $pid; exit 3; }
sleep 1
xdotool mousemove --window "$window" 200 200  # the pointer gives the focus without a window manager
sleep 0.3
grab() {  # FILE: the whole X screen as a PNG
  ffmpeg -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 "$1"
}
case $scenario in
  alsa|fulltrace) kill -TERM $pid ;;
  hangup) kill -HUP $pid ;;
  xgone)  # the server's pid is in its lock file
    kill -TERM "$(tr -d ' ' < "/tmp/.X${DISPLAY#:}-lock")" ;;
  windowclose) xdotool windowclose "$window" ;;
  blocked)
    # The show starts; its trace of the opening's palette writes soon fills the FIFO.
    xdotool type h; sleep 0.5; xdotool type 22050; xdotool key Return
    sleep $fill
    kill -0 $pid 2> /dev/null || { echo "ended before the close" >> stderr.txt; finish; }
    kill -TERM $pid ;;
  menu)
    sleep 1
    grab screen.png
    kill -TERM $pid ;;
  fullscreen)
    xdotool key alt+Return; sleep 1.5
    grab screen.png
    kill -TERM $pid ;;
  settings)
    grab hint.png
    xdotool key ctrl+F9; sleep 0.3; xdotool key ctrl+F8; sleep 0.3
    while [ $(( $(date +%s) - start )) -lt 11 ]; do sleep 0.2; done
    grab later.png
    kill -TERM $pid ;;
  whim)
    at() { while [ $(( $(date +%s) - start )) -lt $1 ]; do sleep 0.2; done; }
    xdotool type p; sleep 0.3; xdotool type 8000; xdotool key Return
    at 3; xdotool key a
    at 45; xdotool key a
    for i in $(seq 1 600); do
      xdotool search --name "ended with exit code" > /dev/null && break
      sleep 0.1
    done
    sleep 0.5
    grab screen.png
    kill -TERM $pid ;;
esac
finish
