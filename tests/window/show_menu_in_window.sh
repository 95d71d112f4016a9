#!/bin/bash
# Starts xmas93 in a window on the X display this runs under (xvfb-run), waits for the device
# menu, takes a screenshot with Ctrl+F5 and one with PrtScr, then ends it the way a window
# manager's close does (SIGTERM arrives as SDL's quit). Usage: BINARY DATA_DIR WORK_DIR
binary=$1 data=$2 work=$3
cd "$work" || exit 2
SDL_AUDIODRIVER=dummy "$binary" --dir "$data" > stdout.txt 2> stderr.txt &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^xmas93$' | head -1)
[ -n "$window" ] || { echo "no window appeared" >&2; kill -KILL $pid; exit 3; }
sleep 2  # the menu is drawn within milliseconds of emulated time; leave the host ample time
xdotool mousemove --window "$window" 200 200  # the pointer gives the focus without a window manager
sleep 0.3
xdotool key --clearmodifiers ctrl+F5
for i in $(seq 1 100); do [ -e xmas93-0001.png ] && break; sleep 0.1; done
xdotool key --clearmodifiers Print
for i in $(seq 1 100); do [ -e xmas93-0002.png ] && break; sleep 0.1; done
sleep 0.5
kill -TERM $pid
wait $pid
echo $? > exit_code.txt
