#!/bin/sh
# Runs one of the REXX benches that look nodes up (NAME.rexx beside this
# file) in one regina process, over the nodelist fixture that
# nodelist_lookup_bench writes into a scratch folder. Run after a plain build:
#   bench/fixture_rexx_bench.sh NAME [BUILD_DIR [CALLS [ROUNDS]]]
set -eu
bench=$(cd "$(dirname "$0")" && pwd)
name=$1
build=$(cd "${2:-$bench/../build}" && pwd)
for f in "$build/src/libkelpanto.so" "$build/bench/libkelbenchnoop.so" "$build/bench/nodelist_lookup_bench"; do
  [ -f "$f" ] || { echo "$f is missing: build $build first" >&2; exit 1; }
done
command -v regina >/dev/null || { echo "regina is not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/nodelist_lookup_bench" --write-fixture="$work"
export LD_LIBRARY_PATH="$build/src:$build/bench${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# The library just built, before any installed one in Regina's own folder.
export REGINA_ADDON_DIR="$build/src/regina"
export KELPANTO_PROFILE="$work/profile.ini"
# roundStats, the round statistics the REXX benches share, is found there.
export REGINA_MACROS="$bench"
regina "$bench/$name.rexx" "$work" "${3:-20000}" "${4:-9}"
