#!/usr/bin/env bash
# The other IFF kinds the hosts read beside the filter, decoded to PNG by
# ilbmtool against ffmpeg (its iff demuxer reads ILBM, PBM, ACBM and ANIM):
# 4096 x 4096 pictures of 8 planes from ilbm-kind-pictures (a 256-colour
# pattern of short runs) as PBM (ByteRun1), ACBM, ILBM of vertical coding,
# an ANIM's first frame (ByteRun1) and an ILBM with a mask plane; PBM against
# netpbm too; and ILBMs whose colours change from line to line (an 8-plane
# picture with a Huffman-coded PCHG chunk changing 8 colours a row, and a
# HAM6 picture with a SHAM chunk), which ffmpeg does not read, against
# netpbm's pipeline alone, aiming at 0.2 of its time. ffmpeg decodes a vertically coded BODY's first VDAT chunk into
# every plane, so it has no reading of that kind to time: its row runs
# ffmpeg on the ByteRun1 ILBM of the same pixels, and says so.
# Each row runs ilbmtool and the peer alternately, RUNS times each (default
# 5), and prints the medians of wall time and the ratio ours / peer, with the
# PNGs' sizes. The aim, at most 0.15 of ffmpeg's time, is the one for the
# hosts' reader on the filter's shared decoding kernels.
# Needs the default build (./dev bench makes it), netpbm, ffmpeg and GNU
# time (./dev deps installs them). KEEP=1 keeps the work folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ILBM_BUILD_DIR:-$root/build/default}
tool=$build/ilbmtool/ilbmtool
kind_pictures=$build/bench/ilbm-kind-pictures
work=$root/build/kinds-bench
runs=${RUNS:-5}
aim=0.15
mkdir -p "$work"
cd "$work"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

# measure, pair, ratio, row, png_row and the results array.
source "$root/bench/lib/peer_runs.sh"

echo "== IFF kinds benchmark (work folder $work, load $(cut -d' ' -f1-3 /proc/loadavg))"
side=4096
"$kind_pictures" pbm $side $side 8 1 0 pbm.lbm
"$kind_pictures" acbm $side $side 8 0 0 acbm.lbm
"$kind_pictures" ilbm $side $side 8 2 0 vertical.iff
"$kind_pictures" ilbm $side $side 8 1 0 byterun1.iff
"$kind_pictures" anim $side $side 8 1 0 first.anim
"$kind_pictures" ilbm $side $side 8 1 1 masked.iff
"$kind_pictures" pchg $side $side 8 1 0 pchg.iff
"$kind_pictures" sham $side $side 6 1 0 sham.iff
line_aim=0.2

png_row "decode PBM ByteRun1 -> PNG" pbm.lbm $aim
pair pbm_netpbm "$runs" "'$tool' decode pbm.lbm ours.png" \
  "ilbmtoppm pbm.lbm 2>/dev/null | pnmtopng > netpbm.png 2>/dev/null" \
  "rm -f ours.png netpbm.png"
row "decode PBM ByteRun1 -> PNG" "$ours_wall" "ilbmtoppm | pnmtopng" \
  "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" $aim
png_row "decode ACBM -> PNG" acbm.lbm $aim
png_row "decode ILBM vertical coding -> PNG" vertical.iff $aim "" byterun1.iff
png_row "decode ANIM (first frame, ByteRun1) -> PNG" first.anim $aim
# Ours is RGBA (the mask as alpha), ffmpeg's the palette without the mask.
png_row "decode ILBM with a mask plane -> PNG" masked.iff $aim
for lines in pchg sham; do
  pair "${lines}_netpbm" "$runs" "'$tool' decode $lines.iff ours.png" \
    "ilbmtoppm $lines.iff 2>/dev/null | pnmtopng > netpbm.png 2>/dev/null" \
    "rm -f ours.png netpbm.png"
  row "decode ILBM per-line palettes (${lines^^}) -> PNG" "$ours_wall" \
    "ilbmtoppm | pnmtopng" "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" \
    $line_aim
done

echo
echo "== IFF kinds results (medians of $runs; ratio = ilbmtool / peer, load now $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%s\n' "${results[@]}"
