# What the peer benchmarks share (sourced by tool_bench.sh and
# kinds_bench.sh): timing a command, alternating runs of ours and a peer,
# medians, ratios and the result rows. Expects $tool (ilbmtool) and $runs.
# Not executable: ./dev bench runs only bench/*.sh.

# measure COMMAND: wall and CPU seconds of one run. The wall clock is the
# shell's, to the microsecond (GNU time's %e has two decimals: too coarse for
# the ratios of jobs of a tenth of a second).
measure() {
  local start=$EPOCHREALTIME end
  /usr/bin/time -f "%U %S" -o time.txt bash -c "$1" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%.3f %.3f\n", e - s, $1 + $2 }' time.txt
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# pair NAME RUNS OURS PEER [PREPARE]: alternate runs, PREPARE before each
# pair of them; sets ours_wall,
# peer_wall, ours_cpu, peer_cpu (medians).
pair() {
  local name=$1 n=$2 ours=$3 peer=$4 prepare=${5:-true} i
  : >ours.txt
  : >peer.txt
  for ((i = 0; i < n; i++)); do
    # A fresh output each time: replacing a file makes ext4 flush it on
    # rename, which measures the disk rather than the conversion.
    bash -c "$prepare"
    measure "$ours" >>ours.txt
    measure "$peer" >>peer.txt
  done
  ours_wall=$(cut -d' ' -f1 ours.txt | median)
  peer_wall=$(cut -d' ' -f1 peer.txt | median)
  ours_cpu=$(cut -d' ' -f2 ours.txt | median)
  peer_cpu=$(cut -d' ' -f2 peer.txt | median)
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() {
  [ "$2" = - ] && { echo "no aim"; return; }
  awk -v r="$1" -v aim="$2" 'BEGIN { print (r <= aim ? "aim met" : "AIM MISSED") }'
}
mib() { awk -v b="$1" 'BEGIN { if (b < 1e6) printf "%.1f kB", b / 1e3; else printf "%.2f MB", b / 1e6 }'; }

results=()
row() { # JOB OURS PEER-NAME PEER RATIO AIM [EXTRA]
  results+=("$(printf '%-44s | %7ss | %-28s %7ss | %5s (aim <= %s, %s)%s' \
    "$1" "$2" "$3" "$4" "$5" "$6" "$(verdict "$5" "$6")" "${7:-}")")
}

# png_row JOB IFF AIM [SIZE-REFERENCE.png] [PEER-IFF]: decode to PNG against
# ffmpeg decoding the same file (or PEER-IFF, a file of the same pixels it
# reads), sizes too: against ffmpeg's PNG, or the reference given.
png_row() {
  local peer_input=${5:-$2}
  pair "$1" "$runs" "'$tool' decode $2 ours.png" \
    "ffmpeg -loglevel error -y -i $peer_input -frames:v 1 ffmpeg.png" "rm -f ours.png ffmpeg.png"
  local ours_size peer_size size_ratio
  ours_size=$(stat -c %s ours.png)
  peer_size=$(stat -c %s "${4:-ffmpeg.png}")
  size_ratio=$(ratio "$ours_size" "$peer_size")
  row "$1" "$ours_wall" "ffmpeg${5:+, ILBM of the pixels}" "$peer_wall" "$(ratio "$ours_wall" "$peer_wall")" "$3" \
    "; size $(mib "$ours_size") vs $(mib "$peer_size")${4:+ (ffmpeg, of our pixels)} = $size_ratio ($(verdict "$size_ratio" 1.05) at 1.05)"
}
