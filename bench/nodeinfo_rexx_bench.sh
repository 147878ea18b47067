#!/bin/sh
# What RxKelNodeinfo adds to RxKelNodelist, against a floor that sets the
# same seven stem variables in one variable-pool request (goal: at most 1.2
# times that floor), in one regina run with the loops taking turns. Run
# after a plain build: bench/nodeinfo_rexx_bench.sh [BUILD_DIR [CALLS [ROUNDS]]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
for f in "$build/src/libkelpanto.so" "$build/bench/libkelbenchnoop.so" "$build/bench/nodelist_lookup_bench"; do
  [ -f "$f" ] || { echo "$f is missing: build $build first" >&2; exit 1; }
done
command -v regina >/dev/null || { echo "regina is not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-nodeinfo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/nodelist_lookup_bench" --write-fixture="$work"
export LD_LIBRARY_PATH="$build/src:$build/bench${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export KELPANTO_PROFILE="$work/profile.ini"
# roundStats, the round statistics the REXX benches share, is found there.
export REGINA_MACROS="$root/bench"
regina "$root/bench/nodeinfo_rexx_bench.rexx" "$work" "${2:-20000}" "${3:-9}"
