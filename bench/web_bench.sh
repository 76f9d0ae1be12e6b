#!/usr/bin/env bash
# The web page on huge inputs in headless Chromium (bench/web_bench.js):
# the renderer's memory and the time to show one page of 4096 x 4096 at
# full size, with the SIMD module and the portable one, against its RGBA and
# ilbmtool's decode to PNG; the peak memory and the time to answer for 40
# pages of 4000 x 4000, one page of 16000 x 16000 and 10,000 and 100,000
# tiny pages; each against its aim. Needs the wasm and default builds (./dev wasm makes both) and
# chromium; says so and stops when they are missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/build/wasm/web
tool=${ILBM_BUILD_DIR:-$root/build/default}/ilbmtool/ilbmtool
if [ ! -f "$web/ilbm-pictures.html" ] || [ ! -x "$tool" ] || ! command -v chromium >/dev/null; then
  echo "== web page: skipped (needs ./dev wasm's builds and chromium)"
  exit 0
fi
work=$(mktemp -d "$root/build/web-bench.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
echo "== the web page on huge inputs (work folder $work)"
node "$root/bench/web_bench.js" "$web" "$tool" "$work"
