#!/bin/sh
# Installs what is missing, builds the library and its tools, and runs the
# tour script under regina on the bundled sample data.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" plain >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-tour.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH="$root/build/src${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export KELPANTO_PROFILE="${KELPANTO_PROFILE:-$work/profile.ini}"
export PATH="$root/build/tools:$PATH"
cd "$work"
regina "$root/examples/tour.rexx" "$root/examples"
