#!/bin/bash
# modrender against libxmp's xmp player, whole process, each writing the same module to a WAV
# at 44100 Hz with nearest-sample resampling: wall time (hyperfine) and peak RSS (/usr/bin/time),
# then the peak RSS of a one-hour render, which must not grow with the length.
# Usage: bench/measure-modrender.sh [BUILD_DIR [MODULE...]]
# (default build/, its data set's DATA3 and ri-li-data's menu.mod; needs hyperfine, /usr/bin/time
# and Debian's xmp package; writes into /dev/shm and removes what it wrote).
set -u
build=$(realpath "${1:-build}")
shift $(( $# > 0 ? 1 : 0 ))
modules=("$@")
if [ ${#modules[@]} -eq 0 ]; then
  modules=("$build/data/DATA3")
  menu=/usr/share/games/ri-li/Ri-li/Sounds/menu.mod
  [ -f "$menu" ] && modules+=("$menu")
fi
for tool in hyperfine xmp /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "measure-modrender: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d /dev/shm/modrender-measure.XXXXXX)
trap 'rm -rf "$work"' EXIT

calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
seconds_of() {  # the WAV's length from its data size (both write a 44-byte header here)
  calc "($(stat -c %s "$1") - 44) / (44100 * 4)"
}
rss_mb() {  # COMMAND...: peak resident set in MB
  /usr/bin/time -f %M -o "$work/rss.txt" "$@" > /dev/null 2>&1
  calc "$(tail -1 "$work/rss.txt") / 1024"
}

ours=("$build/modrender")
theirs=(xmp --norc --nocmd -q -i nearest -f 44100 -d wav)
for module in "${modules[@]}"; do
  echo "== $module"
  "${ours[@]}" "$module" "$work/ours.wav" || exit 1
  "${theirs[@]}" -o "$work/theirs.wav" "$module" > /dev/null 2>&1 || exit 1
  echo "  rendered: modrender $(seconds_of "$work/ours.wav") s, xmp $(seconds_of "$work/theirs.wav") s of sound"
  hyperfine -N --warmup 3 --runs 40 --export-json "$work/times.json" \
    -n modrender "${ours[*]} '$module' $work/ours.wav" \
    -n xmp "${theirs[*]} -o $work/theirs.wav '$module'" > /dev/null 2>&1 || exit 1
  python3 - "$work/times.json" << 'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
ours, theirs = r["modrender"], r["xmp"]
for name, x in (("modrender", ours), ("xmp", theirs)):
    print(f"  {name:9s} median {1000 * x['median']:6.1f} ms, mean {1000 * x['mean']:6.1f} ± {1000 * x['stddev']:.1f}"
          f" (min {1000 * x['min']:.1f}, max {1000 * x['max']:.1f}); CPU {1000 * (x['user'] + x['system']):.1f} ms"
          f" ({1000 * x['user']:.1f} user, {1000 * x['system']:.1f} system)")
print(f"  modrender is {theirs['median'] / ours['median']:.2f}x xmp's speed by the medians"
      f" ({theirs['mean'] / ours['mean']:.2f}x by the means, {theirs['min'] / ours['min']:.2f}x by the fastest runs)")
EOF
  echo "  peak RSS: modrender $(rss_mb "${ours[@]}" "$module" "$work/ours.wav") MB, xmp $(rss_mb "${theirs[@]}" -o "$work/theirs.wav" "$module") MB"
done

echo "== One hour of ${modules[0]} (restarting at its end): peak RSS"
echo "  modrender --seconds 3600: $(rss_mb "${ours[@]}" "${modules[0]}" "$work/ours.wav" --seconds 3600) MB ($(( $(stat -c %s "$work/ours.wav") / 1000000 )) MB written)"
rm -f "$work/ours.wav"
echo "  xmp --loop -t 3600:       $(rss_mb "${theirs[@]}" --loop -t 3600 -o "$work/theirs.wav" "${modules[0]}") MB"
