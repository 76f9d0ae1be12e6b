#!/usr/bin/env bash
# `ilbmtool info` of "CAT " files of many pages (1000, 4000 and 10,000
# copies of a 32 x 16 picture), text and JSON: the medians of RUNS runs
# (default 3) against the aim of at most 1 s for 4000 pages. Describing the
# pages one by one through fltInfo, which walks the whole CAT for any page,
# took the square of the pages: 3.8 s and 54.0 s (15a3c5a).
#
# Then `decode --all-pages` of 1000 and 10,000 pages, to PNG files in a
# folder of the work folder and in one in memory (/dev/shm, when there is
# one): wall and CPU time (user + system) of one run, against the aim of
# 1 s for 1000 pages and 10 s for 10,000. Each output is flushed to disk
# and its folder after it (files/safe_output.h), so on a disk the wall time
# is mostly the disk's. Loading each page through fltLoad in the file, which
# walks the whole CAT, took 2.2 s and 18.4 s on disk, 0.7 s and 10.2 s in
# memory (3388d92); through a view of each page alone, as info describes
# them, 0.74 s and 7.3 s, 0.15 s and 1.2 s.
#
# Needs the default build (./dev bench makes it). KEEP=1 keeps the work
# folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${ILBM_BUILD_DIR:-$root/build/default}/ilbmtool
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/pages-bench.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
cd "$work"
echo "== many pages (work folder $work, load $(cut -d' ' -f1-3 /proc/loadavg))"

"$bin/ilbm-sample" ppm 32 16 page.ppm
"$bin/ilbmtool" encode page.ppm page.iff

be32() { # VALUE: four bytes, most significant first
  local v=$1
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v >> 24 & 255)) \
    $((v >> 16 & 255)) $((v >> 8 & 255)) $((v & 255)))"
}

cat_of() { # PAGES OUT: a CAT of that many copies of page.iff
  local bytes
  bytes=$(($1 * $(stat -c %s page.iff)))
  { printf 'CAT '; be32 $((bytes + 4)); printf 'ILBM'
    for ((i = 0; i < $1; i++)); do cat page.iff; done; } >"$2"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

seconds() { # COMMAND...: the median wall time of RUNS runs
  for ((r = 0; r < ${RUNS:-3}; r++)); do
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", e - s }'
  done | median
}

for pages in 1000 4000 10000; do
  cat_of "$pages" "cat$pages.iff"
  listed=$("$bin/ilbmtool" info "cat$pages.iff" | wc -l)
  [ "$listed" = "$pages" ] || { echo "info listed $listed of $pages pages"; exit 1; }
  text=$(seconds "$bin/ilbmtool" info "cat$pages.iff")
  json=$(seconds "$bin/ilbmtool" info "cat$pages.iff" --json --chunks)
  verdict=$(awk -v t="$text" -v j="$json" -v p="$pages" \
    'BEGIN { aim = p / 4000; print (t <= aim && j <= aim ? "aim met" : "AIM MISSED") }')
  printf 'info of a %s-page CAT: %s s, --json --chunks %s s (%s: at most %s s)\n' \
    "$pages" "$text" "$json" "$verdict" "$(awk -v p="$pages" 'BEGIN { print p / 4000 }')"
done

decode_all() { # PAGES FOLDER: one run's wall and CPU seconds, and the verdict
  rm -rf "$2" && mkdir -p "$2"
  local start=$EPOCHREALTIME times
  /usr/bin/time -o "$work/time.txt" -f '%U %S' "$bin/ilbmtool" decode \
    --all-pages "cat$1.iff" "$2/page.png" >/dev/null
  times=$(cat "$work/time.txt")
  local written
  written=$(find "$2" -name 'page-*.png' | wc -l)
  [ "$written" = "$1" ] || { echo "decode wrote $written of $1 pages"; exit 1; }
  rm -rf "$2"
  awk -v s="$start" -v e="$EPOCHREALTIME" -v t="$times" -v p="$1" 'BEGIN {
    split(t, c, " "); wall = e - s; cpu = c[1] + c[2]; aim = p / 1000
    printf "%.3f s wall, %.2f s CPU (%s: at most %s s)\n", wall, cpu,
      (wall <= aim ? "aim met" : "AIM MISSED"), aim }'
}

for pages in 1000 10000; do
  printf 'decode --all-pages of a %s-page CAT, to disk: %s\n' "$pages" \
    "$(decode_all "$pages" "$work/out")"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm=$(mktemp -d /dev/shm/pages-bench.XXXXXX)
    printf 'decode --all-pages of a %s-page CAT, in memory: %s\n' "$pages" \
      "$(decode_all "$pages" "$shm/out")"
    rm -rf "$shm"
  fi
done
