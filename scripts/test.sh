#!/bin/sh
# Installs what is missing, builds with g++, with clang, and with the
# address and undefined-behaviour sanitizers, and runs every test in each;
# then the concurrency tests (threads and processes) under ThreadSanitizer,
# and every fuzz target for a short while (scripts/fuzz.sh runs them longer).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
# The tests build warning-clean or not at all.
export KELPANTO_WERROR=ON
# The concurrency tests, by name: the ones run under ThreadSanitizer.
tsan_tests='Threads\.|Processes\.|Concurrent'
for flavour in plain clang sanitize tsan fuzz; do
  echo "== $flavour build"
  "$root/scripts/build.sh" "$flavour"
  case "$flavour" in
    plain) dir="$root/build" ;;
    *) dir="$root/build-$flavour" ;;
  esac
  echo "== $flavour tests"
  case "$flavour" in
    tsan) (cd "$dir" && ctest --output-on-failure -j "$jobs" -R "$tsan_tests") ;;
    fuzz) "$root/scripts/fuzz.sh" 10 "$jobs" ;;
    *) (cd "$dir" && ctest --output-on-failure -j "$jobs") ;;
  esac
done
