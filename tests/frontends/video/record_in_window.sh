#!/bin/bash
# Starts xmas93 in a window on the X display this runs under (xvfb-run), waits for the device
# menu, then records twice with Ctrl+F7 (start, a second or so, stop; again), mutes and unmutes
# with Ctrl+F8, starts a third recording and closes the window while it runs.
# Usage: BINARY DATA_DIR WORK_DIR [no-ffmpeg]
# With no-ffmpeg the program runs with a PATH that has no ffmpeg on it.
binary=$1 data=$2 work=$3 mode=$4
cd "$work" || exit 2
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
path=$PATH
[ "$mode" = no-ffmpeg ] && path=/nonexistent
SDL_AUDIODRIVER=dummy PATH=$path "$binary" --dir "$data" > stdout.txt 2> stderr.txt &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^xmas93$' | head -1)
[ -n "$window" ] || { echo "no window appeared" >&2; kill -KILL $pid; exit 3; }
sleep 2
xdotool mousemove --window "$window" 200 200
sleep 0.3
# Presses KEY until TEXT appears on the program's stdout. A press that arrives is answered
# within milliseconds; the long wait before pressing again keeps a slow answer from being
# taken for a lost key (a second press would toggle back).
press_until() {  # KEY TEXT
  for i in $(seq 1 5); do
    xdotool key --clearmodifiers "$1"
    for j in $(seq 1 50); do grep -qF "$2" stdout.txt && return 0; sleep 0.1; done
  done
  echo "no '$2' after $1" >&2
  return 1
}
wait_for() {  # TEXT
  for j in $(seq 1 300); do grep -qF "$1" stdout.txt && return 0; sleep 0.1; done
  echo "no '$1'" >&2
  return 1
}
ok=0
for n in 0001 0002; do
  press_until ctrl+F7 "recording xmas93-rec-$n" || ok=1
  sleep 1.5
  xdotool key --clearmodifiers ctrl+F7
  wait_for "xmas93-rec-$n.$([ "$mode" = no-ffmpeg ] && echo y4m || echo mkv) saved" || ok=1
done
press_until ctrl+F8 "sound muted" || ok=1
press_until ctrl+F8 "sound on" || ok=1
press_until ctrl+F7 "recording xmas93-rec-0003" || ok=1
sleep 1
kill -TERM $pid
wait $pid
echo $? > exit_code.txt
exit $ok
