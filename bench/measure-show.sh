#!/bin/bash
# The figures of the README's Performance section, measured again on this machine.
# Usage: bench/measure-show.sh [BUILD_DIR [PART]]   (default build and every part; PART is
# headless, memory, startup, scenes, window or page; needs /usr/bin/time, xvfb-run,
# xdotool, ffmpeg; writes its videos to /dev/shm and removes them). Takes about four minutes,
# most of it the show played in a window at real time.
set -u
build=$(realpath "${1:-build}")
src=$(cd "$(dirname "$0")/.." && pwd)
data=$build/data script=$src/examples/show.txt
work=$(mktemp -d /dev/shm/xmas93-measure.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }
part=${2:-all}
# "page" is the window's scenes and then the page's, side by side in one run.
want() { [ "$part" = all ] || [ "$part" = "$1" ] || { [ "$part" = page ] && [ "$1" = scenes ]; }; }

timed() {  # LABEL COMMAND...: wall and user+system seconds, peak RSS
  local label=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" > /dev/null 2> stderr.txt
  read -r wall user sys rss < time.txt
  printf '%-34s %6.2f s wall, %6.2f s CPU, peak RSS %6.1f MB\n' "$label" "$wall" "$(calc "$user + $sys")" \
    "$(calc "$rss / 1024")"
}

if want headless; then
echo "== The whole show headless ($script), 104 s of emulated time"
timed "no frames taken" "$build/xmas93" --headless --dir "$data" --script "$script"
timed "--video show.y4m (/dev/shm)" "$build/xmas93" --headless --dir "$data" --script "$script" --video show.y4m
tr '\r' '\n' < stderr.txt | grep 'real time' | tail -1
echo "  y4m: $(( $(stat -c %s show.y4m) / 1000000 )) MB"; rm -f show.y4m
timed "--video show.mkv" "$build/xmas93" --headless --dir "$data" --script "$script" --video show.mkv
tr '\r' '\n' < stderr.txt | grep 'real time' | tail -1
echo "  mkv: $(( $(stat -c %s show.mkv) / 1000000 )) MB"; rm -f show.mkv
timed "--video show.mp4" "$build/xmas93" --headless --dir "$data" --script "$script" --video show.mp4
tr '\r' '\n' < stderr.txt | grep 'real time' | tail -1
echo "  mp4: $(( $(stat -c %s show.mp4) / 1000000 )) MB"; rm -f show.mp4

fi

if want memory; then
echo "== In memory (Google Benchmark; x_real_time = emulated seconds per wall second)"
XMAS93_DATA=$data XMAS93_SCRIPT=$script "$build/bench_video" 2>/dev/null | grep -E '^(Whole|Scale)'

fi

if want startup; then
echo "== Start-up to the first frame shown, in a window on Xvfb (SDL's dummy audio), 5 runs"
gcc -shared -fPIC -O2 -o shim.so "$src/bench/first_frame_shim.c" -ldl || exit 2
for i in 1 2 3 4 5; do
  xvfb-run -a -s '-screen 0 1600x1200x24' bash -c '
    start=$(date +%s%N)
    SDL_AUDIODRIVER=dummy LD_PRELOAD=./shim.so "$0" --dir "$1" > /dev/null 2> err.txt & pid=$!
    for j in $(seq 1 100); do grep -q first-frame err.txt && break; sleep 0.05; done
    kill -TERM $pid; wait $pid
    read -r _ shown _ setup < <(grep first-frame err.txt)
    echo "  $(( (shown - start) / 1000000 )) ms, of which SDL display set-up $(( setup / 1000000 )) ms"' \
    "$build/xmas93" "$data"
done

fi

if want scenes; then
echo "== The whole process's CPU in a window on Xvfb (SDL's dummy audio), 4 s of each scene from /proc"
cp -r "$data" scenes-data
xvfb-run -a -s '-screen 0 1600x1200x24' bash -c '
  SDL_AUDIODRIVER=dummy "$0" --dir "$1" > /dev/null 2>&1 & pid=$!
  window=$(timeout 30 xdotool search --sync --name "^xmas93$" | head -1)
  start=$(date +%s)
  ticks() { local stat rest; stat=$(cat /proc/$pid/stat); rest=${stat##*) }; set -- $rest; echo $(( ${12} + ${13} )); }
  at() { while [ $(( $(date +%s) - start )) -lt $1 ]; do sleep 0.1; done; }
  measure() {  # LABEL: the share of one core over the next 4 s
    local a b t0 t1; a=$(ticks); t0=$(date +%s%N); sleep 4; b=$(ticks); t1=$(date +%s%N)
    printf "  %-40s %5.1f %% of one core\n" "$1" "$(awk "BEGIN { print 100 * ($b - $a) / $(getconf CLK_TCK) / (($t1 - $t0) / 1e9) }")"
  }
  xdotool mousemove --window "$window" 200 200; sleep 0.5
  measure "the device menu (text mode, cursor blinking)"
  xdotool type h; sleep 0.5; xdotool type 22050; xdotool key Return
  at 26; measure "the snowfall scene"
  at 32; xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
  at 36; measure "the ten-second picture (a still picture)"
  at 50; measure "the main scene"
  kill -TERM $pid; wait $pid' "$build/xmas93" "$work/scenes-data"
rm -rf scenes-data

fi

if want window; then
echo "== The whole show in a window on Xvfb at real time (SDL's dummy audio)"
cp -r "$data" window-data  # the show writes its temporary files beside its data
xvfb-run -a -s '-screen 0 1600x1200x24' bash -c '
  /usr/bin/time -f "%e %U %S %M" -o window-time.txt env SDL_AUDIODRIVER=dummy "$0" --dir "$1" > /dev/null 2>&1 &
  timepid=$!
  window=$(timeout 30 xdotool search --sync --name "^xmas93$" | head -1)
  pid=$(pgrep -P $timepid -x xmas93)
  start=$(date +%s)
  # Once a second: user + system ticks of each thread, as "tid name ticks".
  while kill -0 $pid 2> /dev/null; do
    for t in /proc/$pid/task/*; do
      stat=$(cat $t/stat 2> /dev/null) || continue
      rest=${stat##*) }; set -- $rest
      echo "${t##*/} $(cat $t/comm 2> /dev/null | tr " " _) $(( ${12} + ${13} ))"
    done >> samples.txt
    sleep 1
  done &
  sampler=$!
  xdotool mousemove --window "$window" 200 200; sleep 1
  xdotool type h; sleep 0.5; xdotool type 22050; xdotool key Return
  # As examples/show.txt: ESC ends the snowfall scene at 32 s and the main scene at 60 s.
  at() { while [ $(( $(date +%s) - start )) -lt $1 ]; do sleep 0.2; done; }
  # The main scene polls the controller for the ESC press once a frame: hold the key that long.
  hold() { xdotool keydown $1; sleep 0.2; xdotool keyup $1; }
  at 32; hold Escape
  at 60; hold Escape
  at 98
  # The greeting drops a key that came early and waits for the next: press until it ends.
  for j in $(seq 1 30); do
    xdotool search --name "ended with exit code" > /dev/null && break
    hold Return; sleep 2
  done
  kill $sampler
  # Per thread its last sample (the show thread ends before the window does).
  awk -v ticks=$(getconf CLK_TCK) -v main=$pid '\''{ cpu[$1] = $3; name[$1] = $2 }
    END { for (t in cpu) if (cpu[t] > 0) printf "  thread %-12s %7.2f s CPU%s\n", name[t], cpu[t] / ticks,
          t == main ? " (main: events, RGB conversion, scaling and presenting)" : "" }'\'' samples.txt | sort -k3 -rn
  xdotool key space; sleep 3
  kill -0 $pid 2> /dev/null && { echo "  (still running: ended by SIGTERM)"; kill -TERM $pid; }
  wait $timepid' "$build/xmas93" "$work/window-data"
rm -rf window-data
read -r wall user sys rss < <(tail -1 window-time.txt)
printf '  whole process: %.1f s wall, %.2f s CPU (%.2f%% of one core), peak RSS %.1f MB\n' "$wall" \
  "$(calc "$user + $sys")" "$(calc "100 * ($user + $sys) / $wall")" "$(calc "$rss / 1024")"
fi

if want page; then
# The same scenes in headless Chromium, smooth and then sharp scaling (make web; the page's tests
# installed puppeteer-core).
for scaling in "" --sharp; do
  XMAS93_NATIVE_BUILD=${XMAS93_NATIVE_BUILD:-$build} node "$src/bench/web-bench.js" --scenes $scaling
done
fi
