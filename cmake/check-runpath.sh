#!/usr/bin/env bash
# Every ELF file a build makes (programs, libraries, the loader module) has
# a RUNPATH (or RPATH) of absolute folders and $ORIGIN-relative ones only.
# An empty entry, ".", or any other relative one is searched from the
# folder the program is run in, so a library planted there would be loaded.
#   check-runpath.sh READELF DIR [FILE...]
# Walks DIR (and, when given, the FILEs, which must be ELF files: the
# targets the caller knows are there, so that an empty walk cannot pass).
set -euo pipefail
readelf=$1 dir=$2
shift 2

fail=0
checked=0
check() {
  local file=$1 paths entry
  paths=$("$readelf" -d "$file" 2>/dev/null |
    sed -n 's/.*(\(RUNPATH\|RPATH\)).*path: \[\(.*\)\]$/\2/p')
  checked=$((checked + 1))
  [ -n "$paths" ] || return 0
  # Every ':'-separated entry, the empty ones included (a trailing ':').
  while IFS= read -r -d ':' entry; do
    case $entry in
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      *)
        echo "check-runpath: $file: RUNPATH [$paths] has the entry" \
          "'$entry', which is read from the current folder" >&2
        fail=1
        ;;
    esac
  done <<<"$paths:"
}

is_elf() { [ "$(head -c 4 "$1" 2>/dev/null | od -An -c | tr -d ' ')" = '177ELF' ]; }

for file in "$@"; do
  is_elf "$file" || { echo "check-runpath: $file is not an ELF file" >&2; exit 1; }
done
while IFS= read -r -d '' file; do
  is_elf "$file" && check "$file"
done < <(find "$dir" -type f \( -name '*.so*' -o -perm -u+x \) \
  -not -path '*/CMakeFiles/*' -print0)
[ "$checked" -gt 0 ] || { echo "check-runpath: no ELF file in $dir" >&2; exit 1; }
[ "$fail" -eq 0 ] || exit 1
echo "check-runpath: $checked ELF files, no RUNPATH entry read from the current folder"
