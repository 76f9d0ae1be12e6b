#!/usr/bin/env bash
# ilbmtool against netpbm and ffmpeg on a 4096 x 4096 picture of 256 colours
# (8 planes, ByteRun1), medians of 5 runs by hyperfine; then the peak memory
# of decoding a 16000 x 16000 8-plane picture to PNG (one run).
#
# Needs the default build (./dev bench makes it), hyperfine, netpbm, ffmpeg
# and GNU time (./dev deps installs them). KEEP=1 keeps the work folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${ILBM_BUILD_DIR:-$root/build/default}/ilbmtool
tool=$bin/ilbmtool
work=$root/build/tool-bench
mkdir -p "$work"
cd "$work"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

echo "== ilbmtool benchmark (work folder $work)"
"$bin/ilbm-sample" ppm 4096 4096 X.ppm
"$tool" encode X.ppm X.iff
"$tool" info X.iff

# The medians, in seconds, of a hyperfine JSON export, in command order.
medians() {
  awk -F: '/"median"/ { gsub(/[ ,]/, "", $2); printf "%.3f\n", $2 }' "$1"
}

# ratio PEER OURS: how many times faster ours is.
ratio() {
  awk -v peer="$1" -v ours="$2" 'BEGIN { printf "%.1f", peer / ours }'
}

# verdict RATIO AIM
verdict() {
  awk -v r="$1" -v aim="$2" 'BEGIN { print (r >= aim ? "aim met" : "aim missed") }'
}

# Every command writes a fresh output file (the prepare step removes it):
# replacing an existing file makes ext4 flush it on rename or truncate, which
# measures the disk rather than the conversion.
hyperfine --style basic --runs 5 --warmup 1 --export-json decode.json \
  --prepare 'rm -f out.ppm netpbm.ppm ffmpeg.ppm' \
  -n "ilbmtool decode" "'$tool' decode X.iff out.ppm" \
  -n "ilbmtoppm" "ilbmtoppm X.iff > netpbm.ppm 2>/dev/null" \
  -n "ffmpeg" "ffmpeg -loglevel error -y -i X.iff ffmpeg.ppm"
# netpbm's default of 5 planes cannot hold 256 colours: ask for 8 planes.
hyperfine --style basic --runs 5 --warmup 1 --export-json encode.json \
  --prepare 'rm -f out.iff netpbm.iff' \
  -n "ilbmtool encode" "'$tool' encode X.ppm out.iff" \
  -n "ppmtoilbm" "ppmtoilbm -maxplanes 8 -compress X.ppm > netpbm.iff 2>/dev/null"

mapfile -t decode < <(medians decode.json)
mapfile -t encode < <(medians encode.json)
"$tool" decode X.iff out.ppm
cmp -s out.ppm X.ppm || { echo "ilbmtool decode: output differs from the source"; exit 1; }

vs_netpbm=$(ratio "${decode[1]}" "${decode[0]}")
vs_ffmpeg=$(ratio "${decode[2]}" "${decode[0]}")
vs_ppmtoilbm=$(ratio "${encode[1]}" "${encode[0]}")

echo "== 16000 x 16000, 8 planes, to PNG"
"$bin/ilbm-sample" pgm 16000 16000 - | "$tool" encode - big.iff
peak_kib=$(/usr/bin/time -f "%M" "$tool" decode big.iff big.png 2>&1 >/dev/null | tail -1)
peak_mib=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
memory=$(awk -v m="$peak_mib" 'BEGIN { print (m < 64 ? "aim met" : "aim missed") }')

echo
echo "== ilbmtool results (median of 5 runs)"
printf 'decode 4096x4096: %ss; %sx faster than ilbmtoppm (%ss), %s (aim 5x)\n' \
  "${decode[0]}" "$vs_netpbm" "${decode[1]}" "$(verdict "$vs_netpbm" 5)"
printf 'decode 4096x4096: %sx faster than ffmpeg (%ss), %s (aim 5x)\n' \
  "$vs_ffmpeg" "${decode[2]}" "$(verdict "$vs_ffmpeg" 5)"
printf 'encode 4096x4096: %ss; %sx faster than ppmtoilbm (%ss), %s (aim 4x)\n' \
  "${encode[0]}" "$vs_ppmtoilbm" "${encode[1]}" "$(verdict "$vs_ppmtoilbm" 4)"
printf 'peak memory, 16000x16000 8-plane ILBM to PNG: %s MiB, %s (aim < 64 MiB)\n' \
  "$peak_mib" "$memory"
