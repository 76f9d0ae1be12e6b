#!/usr/bin/env bash
# A batch's cost per file as the jobs grow: 2,000 pictures of 320 x 256 (32
# colours) decoded to PNG on tmpfs (/dev/shm) with -j 4 and with a job per
# core, RUNS times each (default 3) alternately; the medians of wall and CPU
# time (user + system) and the system time alone. The aims: at a job per
# core, at most 1.15 x the CPU of -j 4 and at most 0.7 of its wall. A loaded
# machine has no cores to spare: say the load beside the figures.
# Needs the default build (./dev bench makes it) and GNU time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${ILBM_BUILD_DIR:-$root/build/default}/ilbmtool
tool=$bin/ilbmtool
runs=${RUNS:-3}
cores=$(nproc)
[ -d /dev/shm ] || { echo "== batch benchmark: no /dev/shm, skipped"; exit 0; }
work=$(mktemp -d /dev/shm/ilbm-batch-bench.XXXXXX)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
cd "$work"
echo "== batch benchmark (work folder $work, load $(cut -d' ' -f1-3 /proc/loadavg))"

"$bin/ilbm-sample" ppm 320 256 sample.ppm
"$tool" encode sample.ppm base.iff --depth 5 2>/dev/null
mkdir in
for i in $(seq 1 2000); do cp base.iff "in/p$i.iff"; done

# run JOBS: wall, CPU and system seconds of one batch.
run() {
  rm -rf out && mkdir out
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%U %S" -o time.txt "$tool" decode -o out -j "$1" -q in/*.iff
  awk -v s="$start" -v e="$EPOCHREALTIME" '{ printf "%.3f %.3f %.3f\n", e - s, $1 + $2, $2 }' time.txt
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >four.txt
: >all.txt
for ((i = 0; i < runs; i++)); do
  run 4 >>four.txt
  run "$cores" >>all.txt
done
for f in four all; do
  for c in 1 2 3; do
    eval "${f}_$c=$(cut -d' ' -f$c $f.txt | median)"
  done
done
awk -v w4="$four_1" -v c4="$four_2" -v s4="$four_3" -v wa="$all_1" -v ca="$all_2" \
  -v sa="$all_3" -v n="$cores" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  printf "-j 4:  %.3f s wall, %.3f s CPU (%.3f s system)\n", w4, c4, s4
  printf "-j %d: %.3f s wall, %.3f s CPU (%.3f s system)\n", n, wa, ca, sa
  printf "CPU %.2f x -j 4 (aim <= 1.15: %s), wall %.2f of -j 4 (aim <= 0.7: %s); load %s\n",
    ca / c4, (ca / c4 <= 1.15 ? "aim met" : "AIM MISSED"),
    wa / w4, (wa / w4 <= 0.7 ? "aim met" : "AIM MISSED"), load }'
