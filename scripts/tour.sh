#!/bin/sh
# Installs what is missing, builds the library and its tools, and runs the
# tour script under regina on the bundled sample data. What installing and
# building print goes to a log, shown only when they fail.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-tour.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$(mktemp "${TMPDIR:-/tmp}/kelpanto-tour-log.XXXXXX")
# quietly STEP COMMAND...: runs the command with its output in the log.
quietly() {
  step=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "tour: $step failed; the end of its log ($log):" >&2
    tail -n 25 "$log" >&2
    exit 1
  fi
}
quietly setup "$root/scripts/setup.sh"
quietly build "$root/scripts/build.sh" plain
rm -f "$log"
export LD_LIBRARY_PATH="$root/build/src${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export KELPANTO_PROFILE="${KELPANTO_PROFILE:-$work/profile.ini}"
export PATH="$root/build/tools:$PATH"
cd "$work"
regina "$root/examples/tour.rexx" "$root/examples"
