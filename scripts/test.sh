#!/bin/sh
# Installs what is missing, builds with g++, with clang, and with the
# address and undefined-behaviour sanitizers, and runs every test in each.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
# The tests build warning-clean or not at all.
export KELPANTO_WERROR=ON
for flavour in plain clang sanitize; do
  echo "== $flavour build"
  "$root/scripts/build.sh" "$flavour"
  case "$flavour" in
    plain) dir="$root/build" ;;
    *) dir="$root/build-$flavour" ;;
  esac
  echo "== $flavour tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
