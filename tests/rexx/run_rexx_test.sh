#!/bin/sh
# Runs one REXX test script in an empty folder with a profile of its own.
# Usage: run_rexx_test.sh REGINA SCRIPT WORKDIR
set -u
regina=$1
script=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export KELPANTO_PROFILE="$work/profile.ini"
# The shared test routines (lib/EXPECT.rexx).
export REGINA_MACROS="$(cd "$(dirname "$script")" && pwd)/lib"
export LD_LIBRARY_PATH="${KELPANTO_LIBRARY_DIR}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
if [ -n "${KELPANTO_PRELOAD:-}" ]; then
  export LD_PRELOAD="$KELPANTO_PRELOAD"
  # The interpreter's own faults are not ours to report (asan.supp).
  export ASAN_OPTIONS="detect_leaks=0:suppressions=$(cd "$(dirname "$script")" && pwd)/asan.supp"
fi
exec "$regina" "$script"
