#!/usr/bin/env bash
# ilbmtool side by side with its peers (cp, ffmpeg, netpbm) on the jobs users
# run: decoding to PPM and PNG, a batch of 1000 real-size pictures and
# encoding (the other IFF kinds the hosts read: kinds_bench.sh). The PNG
# rows of 4096 x 4096 pictures (8 planes, 24 planes, HAM6, HAM8) also put
# CPU time (user + sys) beside wall time in the same paired runs, and the
# size beside ffmpeg's PNG of the same pixels from a PPM.
# Each row runs ilbmtool and the peer alternately, RUNS times each (default
# 5; the batch 3), and prints the medians of wall time (and CPU time for the
# batch) and the ratio ours / peer: below 1 is faster. PNG rows compare the
# file sizes too. Then the peak memory of decoding a 16000 x 16000 8-plane
# picture to PNG and of encoding 8000 x 4000 pictures from a pipe (one run
# each), and the reduced picture's PSNR at 1920 x 1080.
#
# Pictures come from ffmpeg's mandelbrot source (truecolour, HAM through
# netpbm) and ilbm-sample (256 colours). Needs the default build (./dev
# bench makes it), netpbm, ffmpeg and GNU time (./dev deps installs them).
# KEEP=1 keeps the work folder. A loaded machine skews the ratios less than
# the times, since the runs alternate; repeat when they look disturbed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${ILBM_BUILD_DIR:-$root/build/default}/ilbmtool
tool=$bin/ilbmtool
work=$root/build/tool-bench
runs=${RUNS:-5}
jobs=15 # the batch's jobs, for both sides
mkdir -p "$work"
cd "$work"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

echo "== ilbmtool benchmark (work folder $work, load $(cut -d' ' -f1-3 /proc/loadavg))"

mandelbrot() { # WIDTH HEIGHT OUT.ppm
  ffmpeg -loglevel error -y -f lavfi -i "mandelbrot=size=$1x$2" -frames:v 1 "$3"
}

"$bin/ilbm-sample" ppm 4096 4096 x8.ppm
"$tool" encode x8.ppm x8.iff
mandelbrot 4096 4096 m24.ppm
"$tool" encode m24.ppm m24.iff
mandelbrot 4000 3000 m4000.ppm
"$tool" encode m4000.ppm m4000.iff
mandelbrot 640 480 m640.ppm
ppmtoilbm -hamforce -ham8 m640.ppm >ham8.iff 2>/dev/null
ppmtoilbm -hamforce -ham6 m24.ppm >h6-4096.iff 2>/dev/null
ppmtoilbm -hamforce -ham8 m24.ppm >h8-4096.iff 2>/dev/null

# The batch: 1000 pictures of 320 x 256 to 640 x 480, HAM6, HAM8, 32 and
# 256 colours, copies of 16 distinct ones.
mkdir -p batch
n=0
for size in 320x256 320x200 640x480 640x400; do
  w=${size%x*} h=${size#*x}
  mandelbrot "$w" "$h" base.ppm
  ppmtoilbm -hamforce -ham6 base.ppm >"batch/b$n-ham6.iff" 2>/dev/null
  ppmtoilbm -hamforce -ham8 base.ppm >"batch/b$n-ham8.iff" 2>/dev/null
  "$tool" encode base.ppm "batch/b$n-32.iff" --depth 5
  "$bin/ilbm-sample" ppm "$w" "$h" sample.ppm
  "$tool" encode sample.ppm "batch/b$n-256.iff"
  n=$((n + 1))
done
mapfile -t bases < <(ls batch)
for i in $(seq 0 999); do
  [ $i -lt ${#bases[@]} ] || cp "batch/${bases[$((i % ${#bases[@]}))]}" "batch/p$i.iff"
done
mkdir -p netpbm-out ours-out

# measure, pair, ratio, row, png_row and the results array.
source "$root/bench/lib/peer_runs.sh"

echo "== decoding"
pair ppm "$runs" "'$tool' decode x8.iff ours.ppm" "cp x8.ppm copy.ppm" "rm -f ours.ppm copy.ppm"
row "decode 4096x4096 8 planes ByteRun1 -> PPM" "$ours_wall" "cp of the same PPM" \
  "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" -
cmp -s ours.ppm x8.ppm || { echo "ilbmtool decode: output differs from the source"; exit 1; }
png_row "decode 4096x4096 8 planes ByteRun1 -> PNG" x8.iff 0.33
png_row "decode 4096x4096 24 planes -> PNG" m24.iff 0.33
# ffmpeg decodes HAM with the top bits copied into the low ones, so its
# pixels differ from ours (and from netpbm's): its PNG of our pixels is the
# fair size to compare with.
"$tool" decode ham8.iff ham8.ppm
ffmpeg -loglevel error -y -i ham8.ppm ham8-ours.png
png_row "decode 640x480 HAM8 -> PNG" ham8.iff 0.33 ham8-ours.png
png_row "decode 4000x3000 truecolour -> PNG" m4000.iff 0.33

# png_cpu_row JOB IFF: ilbmtool against ffmpeg decoding the same file to
# PNG, CPU time beside wall time (aim: at most half ffmpeg's CPU time); the
# size against ffmpeg's PNG of the same pixels, written from our PPM
# (ffmpeg's own HAM pixels differ).
png_cpu_row() {
  pair "$1" "$runs" "'$tool' decode $2 ours.png" \
    "ffmpeg -loglevel error -y -i $2 -frames:v 1 ffmpeg.png" "rm -f ours.png ffmpeg.png"
  "$tool" decode "$2" same.ppm
  ffmpeg -loglevel error -y -i same.ppm same.png
  local ours_size peer_size
  ours_size=$(stat -c %s ours.png)
  peer_size=$(stat -c %s same.png)
  row "$1, CPU" "$ours_cpu" "ffmpeg" "$peer_cpu" "$(ratio "$ours_cpu" "$peer_cpu")" 0.5 \
    "; wall ${ours_wall}s vs ${peer_wall}s; size $(mib "$ours_size") vs $(mib "$peer_size") (ffmpeg, of the PPM) = $(ratio "$ours_size" "$peer_size")"
}
png_cpu_row "decode 4096x4096 8 planes -> PNG" x8.iff
png_cpu_row "decode 4096x4096 24 planes -> PNG" m24.iff
png_cpu_row "decode 4096x4096 HAM6 -> PNG" h6-4096.iff
png_cpu_row "decode 4096x4096 HAM8 -> PNG" h8-4096.iff

echo "== batch (1000 pictures, $jobs jobs; 3 runs)"
pair batch 3 "'$tool' decode -o ours-out -j $jobs -q batch/*.iff" \
  "ls batch/*.iff | xargs -P $jobs -I{} sh -c 'ilbmtoppm {} 2>/dev/null | pnmtopng > netpbm-out/\$(basename {}).png 2>/dev/null'" \
  "rm -rf ours-out netpbm-out; mkdir -p netpbm-out"
row "batch: 1000 real-size pictures -> PNG, wall" "$ours_wall" "xargs ilbmtoppm | pnmtopng" \
  "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" 0.33
row "batch: the same, CPU time" "$ours_cpu" "xargs ilbmtoppm | pnmtopng" \
  "$peer_cpu" "$(ratio "$ours_cpu" "$peer_cpu")" 0.35

echo "== encoding"
pair e24 "$runs" "'$tool' encode m24.ppm ours.iff" \
  "ppmtoilbm -24force -compress m24.ppm > netpbm.iff" "rm -f ours.iff netpbm.iff"
row "encode 4096x4096 truecolour PPM -> 24 planes" "$ours_wall" "ppmtoilbm -24force -compress" \
  "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" 0.2
pair e8 "$runs" "'$tool' encode x8.ppm ours.iff" \
  "ppmtoilbm -compress -aga x8.ppm > netpbm.iff" "rm -f ours.iff netpbm.iff"
row "encode 256-colour PPM -> 8 planes" "$ours_wall" "ppmtoilbm -compress -aga" \
  "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" 0.25
pair reduce 3 "'$tool' encode m24.ppm ours.iff --depth 8" \
  "pnmquant 256 m24.ppm 2>/dev/null | ppmtoilbm -compress -aga > netpbm.iff" \
  "rm -f ours.iff netpbm.iff"
"$tool" decode ours.iff ours.ppm
ilbmtoppm netpbm.iff >netpbm.ppm 2>/dev/null
psnr() { # PPM [SOURCE]: its PSNR against the source (m24.ppm), in dB
  ffmpeg -loglevel info -i "$1" -i "${2:-m24.ppm}" -lavfi psnr -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p' | tail -1 | cut -c1-5
}
row "encode truecolour -> 8 planes, reduced" "$ours_wall" "pnmquant 256 | ppmtoilbm" \
  "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" 0.4 \
  "; PSNR $(psnr ours.ppm) dB vs $(psnr netpbm.ppm) dB (aim >= 42)"

echo "== 16000 x 16000, 8 planes, to PNG"
"$bin/ilbm-sample" pgm 16000 16000 - | "$tool" encode - big.iff
peak_kib=$(/usr/bin/time -f "%M" "$tool" decode big.iff big.png 2>&1 >/dev/null | tail -1)
peak_mib=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
memory=$(awk -v m="$peak_mib" 'BEGIN { print (m < 64 ? "aim met" : "AIM MISSED") }')

# Encoding streams: 8000 x 4000 pictures (96 MB of RGB) through a pipe. A
# truecolour one written with 24 planes is never held; a 256-colour one is
# held as its indexes, a byte a pixel (30.5 MiB).
encode_peak() { # SOURCE-COMMAND: ilbmtool's peak memory in MiB, encoding it
  bash -c "$1" | /usr/bin/time -f "%M" -o peak.txt "$tool" encode - streamed.iff
  awk '{ printf "%.1f", $1 / 1024 }' peak.txt
}
peak24=$(encode_peak "ffmpeg -loglevel error -f lavfi -i testsrc2=size=8000x4000 -frames:v 1 -f image2pipe -vcodec ppm -")
peak8=$(encode_peak "'$bin/ilbm-sample' ppm 8000 4000 -")
below() { awk -v m="$1" -v aim="$2" 'BEGIN { print (m < aim ? "aim met" : "AIM MISSED") }'; }

# The reduced picture's quality on a smaller mandelbrot too.
mandelbrot 1920 1080 m1920.ppm
"$tool" encode m1920.ppm m1920.iff --depth 8
"$tool" decode m1920.iff m1920-back.ppm
psnr1920=$(psnr m1920-back.ppm m1920.ppm)

echo
echo "== ilbmtool results (medians; ratio = ilbmtool / peer, load now $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%s\n' "${results[@]}"
printf 'peak memory, 16000x16000 8-plane ILBM to PNG: %s MiB, %s (aim < 64 MiB)\n' \
  "$peak_mib" "$memory"
printf 'peak memory, 8000x4000 truecolour PPM piped in -> 24 planes: %s MiB, %s (aim < 32 MiB)\n' \
  "$peak24" "$(below "$peak24" 32)"
printf 'peak memory, 8000x4000 256-colour PPM piped in -> 8 planes: %s MiB, %s (aim < 48 MiB)\n' \
  "$peak8" "$(below "$peak8" 48)"
printf 'reduced to 8 planes, 1920x1080 mandelbrot: PSNR %s dB\n' "$psnr1920"
