#!/bin/bash
# Starts xmas93 in a window on the X display this runs under (xvfb-run), waits for the device
# menu, takes a screenshot with Ctrl+F5 and one with PrtScr, then ends it the way a window
# manager's close does (SIGTERM arrives as SDL's quit). Usage: BINARY DATA_DIR WORK_DIR
binary=$1 data=$2 work=$3
cd "$work" || exit 2
# In a sanitizer build, the D-Bus and X libraries SDL loads keep a few allocations until the
# process ends; leak reports about them would only hide the exit code under test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# The settings file is the work directory's own, never the user's.
SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config "$binary" --dir "$data" > stdout.txt 2> stderr.txt &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^xmas93$' | head -1)
[ -n "$window" ] || { echo "no window appeared" >&2; kill -KILL $pid; exit 3; }
sleep 2  # the menu is drawn within milliseconds of emulated time; leave the host ample time
xdotool mousemove --window "$window" 200 200  # the pointer gives the focus without a window manager
sleep 0.3
# Each key is pressed again until its screenshot appears: on a loaded machine the first frame
# may not be on show yet when the key arrives.
shoot() {  # KEY NUMBER
  for i in $(seq 1 15); do
    xdotool key --clearmodifiers "$1"
    for j in $(seq 1 20); do [ -e "xmas93-$2.png" ] && return 0; sleep 0.1; done
  done
  return 1
}
shoot ctrl+F5 0001
shoot Print 0002
sleep 0.5
kill -TERM $pid
wait $pid
echo $? > exit_code.txt
