#!/bin/sh
# Compares RxKelNodelist in a REXX loop with the C floor of a lookup plus a
# no-op external call (goal: at most 1.2 times that). Run from the project
# root after a plain build: bench/nodelist_rexx_bench.sh [CALLS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-rexx-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/nodelist_lookup_bench" --write-fixture="$work"
export LD_LIBRARY_PATH="$build/src${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export KELPANTO_PROFILE="$work/profile.ini"
regina "$root/bench/nodelist_rexx_bench.rexx" "$work" "${1:-20000}"
"$build/bench/nodelist_lookup_bench" --benchmark_filter='Lookup|Floor' 2>/dev/null | grep '^BM_'
