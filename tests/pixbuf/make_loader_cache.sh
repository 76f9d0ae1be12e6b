#!/usr/bin/env bash
# make_loader_cache.sh QUERY_LOADERS SYSTEM_MODULEDIR MODULE OUT: a loader
# cache of every system loader and MODULE, as GDK_PIXBUF_MODULE_FILE needs
# (it replaces the system's cache).
set -euo pipefail
query_loaders=$1 moduledir=$2 module=$3 out=$4
"$query_loaders" "$moduledir"/*.so "$module" >"$out.tmp"
mv "$out.tmp" "$out"
