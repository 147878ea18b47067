#!/bin/sh
# Installs what is missing, builds every flavour and runs its tests (all of
# them; under ThreadSanitizer the concurrency tests; for "fuzz" every fuzz
# target for a short while, scripts/fuzz.sh runs them longer),
# then builds the Debian packages, installs them, tries what they installed
# and purges them (scripts/package-check.sh). Every stage runs even when an
# earlier one failed; a summary at the end names each one's outcome, and the
# exit status is non-zero when any failed. What installing, building and
# testing print goes to logs in the build folders (each one named); of the
# tests only the failures and ctest's summary are shown.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
# The tests build warning-clean or not at all.
export KELPANTO_WERROR=ON

# One word per flavour of scripts/build.sh, which builds "plain" in build/
# and every other flavour in build-<flavour>/. KELPANTO_FLAVOURS runs a few.
flavours=${KELPANTO_FLAVOURS:-plain clang sanitize tsan fuzz}

# The concurrency tests, by name: the ones run under ThreadSanitizer.
tsan_tests='Threads\.|Processes\.|Concurrent'
run_tests() {
  case "$1" in
    tsan) ctest_quietly "$2" -R "$tsan_tests" ;;
    fuzz) "$root/scripts/fuzz.sh" 10 "$jobs" ;;
    *) ctest_quietly "$2" ;;
  esac
}

# ctest_quietly DIR [ARGS...]: runs the tests of DIR with the whole output
# in DIR/ctest.log; shows each failed test with its output, and the summary.
ctest_quietly() {
  dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") >"$dir/ctest.log" 2>&1
  status=$?
  # A test's own output follows its result line; a passed test shows none.
  awk '
    /^ +Start +[0-9]+: / { next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = ($0 !~ / Passed +[0-9.]+ sec$/) }
    /^[0-9]+% tests passed/ { summary = 1 }
    shown || summary' "$dir/ctest.log"
  echo "(the whole log: $dir/ctest.log)"
  return "$status"
}

summary=""
failed=0
started=$(date +%s)
# One line of the summary, with the seconds the stage took.
note() {
  now=$(date +%s)
  summary="$summary
  $1 ($((now - started)) s)"
  started=$now
}
for flavour in $flavours; do
  dir="$root/build-$flavour"
  [ "$flavour" = plain ] && dir="$root/build"
  mkdir -p "$dir"
  echo "== $flavour build (its log: $dir/build.log)"
  if ! "$root/scripts/build.sh" "$flavour" >"$dir/build.log" 2>&1; then
    # ninja marks what failed; the compiler's words follow.
    grep -A 40 -m 3 '^FAILED: ' "$dir/build.log" || tail -n 40 "$dir/build.log"
    note "$flavour: build FAILED"
    failed=1
    continue
  fi
  echo "== $flavour tests"
  if run_tests "$flavour" "$dir"; then
    note "$flavour: passed"
  else
    note "$flavour: tests FAILED"
    failed=1
  fi
done

"$root/scripts/package-check.sh"
case $? in
  0) note "packages: passed" ;;
  3) note "packages: skipped (reason above)" ;;
  *) note "packages: FAILED"; failed=1 ;;
esac

echo "== summary$summary"
exit "$failed"
