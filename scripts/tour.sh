#!/bin/sh
# Installs what is missing, builds the library and its tools, and runs the
# tour script under regina on the bundled sample data. The tour works in a
# folder of its own and removes it; "scripts/tour.sh keep" keeps it for a
# look. What installing and building print goes to logs in build/, shown
# only when they fail.
# build/ is built as scripts/test.sh builds it (warnings are errors), so
# that the one never rebuilds what the other built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
mkdir -p "$root/build"
log=$root/build/build.log
if ! KELPANTO_WERROR=ON "$root/scripts/build.sh" plain >"$log" 2>&1; then
  echo "tour: the build failed; the end of its log ($log):" >&2
  tail -n 25 "$log" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-tour-profile.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LD_LIBRARY_PATH="$root/build/src${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# Regina looks in this folder first, before its own module folder, where
# installed packages keep theirs: the tour shows the library just built.
export REGINA_ADDON_DIR="$root/build/src/regina"
# The tour from the source tree counts its loads in a record of its own,
# not in the user's.
export KELPANTO_PROFILE="${KELPANTO_PROFILE:-$work/profile.ini}"
export PATH="$root/build/tools:$PATH"
regina "$root/examples/tour.rexx" "$root/examples" "$@" </dev/null
