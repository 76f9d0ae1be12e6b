#!/usr/bin/env bash
# ilbmtool as a user installs it: into a fresh prefix, run from there with no
# LD_LIBRARY_PATH, its libraries found inside the prefix by $ORIGIN alone, its man page
# rendered by man without a warning and naming every command and option that
# --help lists, and its bash completion loaded.
#   tool_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
unset LD_LIBRARY_PATH
tool=$prefix/bin/ilbmtool

fail() {
  echo "tool_install: $*" >&2
  exit 1
}

version=$("$tool" --version) || fail "$tool --version failed"
[[ $version =~ ^ilbmtool\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version printed '$version', not 'ilbmtool' and a version"

# The libraries the loader finds for the tool and, alone, for the filter
# (which needs the kernel) are the prefix's own.
check_libraries() {
  local file=$1 lib found
  shift
  for lib in "$@"; do
    found=$(ldd "$file" | sed -n "s/^[[:space:]]*$lib => //p")
    case $found in
      "$prefix"/*) ;;
      *) fail "$file: $lib => ${found:-(not needed)}, not in $prefix" ;;
    esac
  done
}
check_libraries "$tool" libilbmfilter.so.0 libvxkernel.so.0
check_libraries "$(find "$prefix" -name libilbmfilter.so.0)" libvxkernel.so.0
# And they find them by $ORIGIN alone: no RUNPATH entry read from the
# folder the tool is run in.
bash "$(dirname "$0")/../../cmake/check-runpath.sh" readelf "$prefix" "$tool" \
  >"$work/runpath.log" || fail "$(cat "$work/runpath.log")"

# Nor from the prefix folder itself: every RUNPATH entry of every installed
# ELF file names the library folder, so a library dropped in the prefix is
# never loaded, not even one that the system would otherwise provide.
libdir=$(realpath "$(dirname "$(find "$prefix" -name libilbmfilter.so.0)")")
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')
  IFS=: read -ra entries <<<"$runpath"
  for entry in "${entries[@]}"; do
    folder=$(realpath -m "${entry/\$ORIGIN/$(dirname "$file")}")
    [ "$folder" = "$libdir" ] ||
      fail "$file: RUNPATH [$runpath] has '$entry' ($folder), not the library folder $libdir"
  done
done < <(find "$prefix" -type f \( -name '*.so*' -o -perm -u+x \) -print0)
# The proof: a copy of a system library the tool needs, in the prefix.
system_lib=$(ldd "$tool" | sed -n 's/^[[:space:]]*\(libpng[^ ]*\) => \(\/[^ ]*\).*/\1 \2/p' | head -1)
[ -n "$system_lib" ] || fail "ldd $tool names no system libpng"
read -r name path <<<"$system_lib"
cp "$path" "$prefix/$name"
found=$(ldd "$tool" | sed -n "s/^[[:space:]]*$name => \([^ ]*\).*/\1/p")
rm "$prefix/$name"
[ "$found" = "$path" ] || fail "$name dropped in $prefix is loaded: $found"

# The installed tool converts: a 2 x 2 PPM to ILBM and back.
printf 'P6\n2 2\n255\n\377\0\0\0\377\0\0\0\377\377\377\377' >"$work/in.ppm"
"$tool" encode "$work/in.ppm" "$work/in.iff"
"$tool" decode "$work/in.iff" "$work/out.ppm"
cmp "$work/in.ppm" "$work/out.ppm" || fail "the picture changed on its way"

page=$prefix/share/man/man1/ilbmtool.1
[ -f "$page" ] || fail "no share/man/man1/ilbmtool.1"
if command -v man >/dev/null; then
  # Wide, so that no option is broken across lines.
  MANWIDTH=1000 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/man.txt" \
    2>"$work/man.err" || fail "man -l $page failed: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
  grep -q "^ *ilbmtool - " "$work/man.txt" || fail "the man page has no NAME line"
  grep -qF "${version#ilbmtool }" "$work/man.txt" ||
    fail "the man page does not show the version ${version#ilbmtool }"
  commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
  [ -n "$commands" ] || fail "no commands in ilbmtool --help"
  for command in $commands; do
    grep -qE "^ +$command( |$)" "$work/man.txt" ||
      fail "the man page has no section for $command"
    # Each option as --help lists it: "  -o,--output-dir DIR  ...".
    for option in $("$tool" "$command" --help |
      sed -n '/^Options:/,/^$/s/^  \(-[^ ]*\).*/\1/p' | tr ',' ' '); do
      grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|$)" "$work/man.txt" ||
        fail "the man page does not name $command's option $option"
    done
  done
  echo "tool_install: the man page renders and names every command and option"
else
  echo "tool_install: man is missing; the man page is installed but not rendered"
fi

completion=$prefix/share/bash-completion/completions/ilbmtool
[ -f "$completion" ] || fail "no share/bash-completion/completions/ilbmtool"
loaded=$(bash --norc --noprofile -c 'source "$1" && complete -p ilbmtool' _ "$completion") ||
  fail "bash cannot load $completion"
[ "$loaded" = "complete -F _ilbmtool ilbmtool" ] || fail "the completion loads as '$loaded'"
echo "tool_install: $version runs from $prefix with its man page and completion"
