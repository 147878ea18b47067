#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each for
# a bounded time, JOBS at a time:
#   scripts/fuzz.sh [SECONDS [JOBS [TARGET...]]]
# The default, 10 seconds each, is the short run of scripts/test.sh. A long
# run: scripts/fuzz.sh 14400 6  (four hours each, six at once). The corpus
# that grows stays in build-fuzz/corpus/ (or $KELPANTO_FUZZ_CORPUS) for the
# next run; a finding is saved as build-fuzz/findings/TARGET-crash-*, and the
# run fails. The seeds are made afresh by the library's own code each time,
# and the inputs of past findings (tests/fuzz/regressions/) run first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-fuzz"

if [ "${1:-}" = "--one" ]; then
  t=$2
  seconds=$3
  corpus=${KELPANTO_FUZZ_CORPUS:-$dir/corpus}
  mkdir -p "$corpus/$t" "$dir/seeds/$t" "$dir/scratch"
  # The scratch folders of the targets, gone with the next run whatever
  # way this one ends.
  export TMPDIR="$dir/scratch"
  extra=""
  [ -d "$root/tests/fuzz/regressions/$t" ] && extra="$root/tests/fuzz/regressions/$t"
  if "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=70000 -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" \
      "$corpus/$t" "$dir/seeds/$t" $extra >"$dir/logs/$t.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$t.log")
    echo "fuzz_$t: ${runs:-?} runs in ${seconds}s, no finding" >"$dir/logs/$t.summary"
  else
    {
      echo "fuzz_$t: FINDING, see $dir/logs/$t.log and $dir/findings/"
      grep -E -A3 'fuzz finding|ERROR: |runtime error' "$dir/logs/$t.log" | head -n 20
    } >"$dir/logs/$t.summary"
  fi
  exit 0
fi

seconds=${1:-10}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
if [ $# -gt 2 ]; then shift 2; else set --; fi
"$root/scripts/build.sh" fuzz >/dev/null
targets=${*:-$(sed -n '/^set(KELPANTO_FUZZ_TARGETS/,/)/p' "$root/tests/fuzz/CMakeLists.txt" |
  sed 's/set(KELPANTO_FUZZ_TARGETS//; s/)//')}
rm -rf "$dir/seeds" "$dir/logs" "$dir/scratch"
mkdir -p "$dir/seeds" "$dir/findings" "$dir/logs"
"$dir/tests/fuzz/fuzz_seeds" "$dir/seeds" "$root"

printf '%s\n' $targets | xargs -P "$jobs" -I{} "$0" --one {} "$seconds"
failed=0
for t in $targets; do
  cat "$dir/logs/$t.summary"
  if grep -q FINDING "$dir/logs/$t.summary"; then failed=1; fi
done
exit $failed
