#!/usr/bin/env bash
# The loader module exports fill_info and fill_vtable and nothing else, and
# needs neither the shared filter nor the shared kernel: both are inside it.
set -euo pipefail
module=$1
exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "fill_info fill_vtable " ]; then
  echo "exports: $exports (want fill_info fill_vtable)" >&2
  exit 1
fi
if readelf -d "$module" | grep NEEDED | grep -E 'vxkernel|ilbmfilter'; then
  echo "the module needs the shared filter or kernel" >&2
  exit 1
fi
echo "exports: $exports; no shared filter or kernel needed"
