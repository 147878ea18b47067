#!/bin/sh
# Builds the Debian packages from a copy of the tree (the tree itself stays
# clean), checks them with lintian, installs them with apt-get, runs the
# tour, the example scripts and a C program against what was installed,
# with no build folder on any path, and purges them again.
# Exit status: 0 passed, 1 failed, 3 skipped (the reason is printed).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
packages="libkelpanto1 libkelpanto-dev kelpanto-tools"
examples=/usr/share/doc/kelpanto-tools/examples

skip() {
  echo "packages: skipped: $*"
  exit 3
}
fail() {
  echo "packages: FAIL: $*"
  exit 1
}
command -v dpkg-buildpackage >/dev/null 2>&1 || skip "dpkg-buildpackage is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelpanto-packages.XXXXXX")
installed=""
purge_packages() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq $packages \
    >"$work/purge.log" 2>&1 || { tail -n 20 "$work/purge.log"; return 1; }
}
cleanup() {
  if [ -n "$installed" ]; then
    echo "== purging $packages"
    purge_packages || echo "packages: FAIL: purge"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The tree as git knows it, or without its build folders.
tree=$work/kelpanto
mkdir -p "$tree"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -co --exclude-standard -z | xargs -0 tar -cf - --no-recursion) |
    tar -xf - -C "$tree"
else
  (cd "$root" && tar -cf - --exclude='./build' --exclude='./build-*' .) | tar -xf - -C "$tree"
fi

# The package build runs the test suite once more, with Debian's compiler
# flags and build type: that is the build a package build daemon makes, and
# the suite takes seconds next to the compile.
echo "== package build (dpkg-buildpackage -us -uc -b, parallel=$jobs)"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
      dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  fail "dpkg-buildpackage (the end of its log is above)"
fi

# What the README says the build leaves beside the source folder.
echo "built:" $(cd "$work" && ls ./*.deb | sed 's|^\./||; s|_.*||')
echo "== lintian"
changes=$(ls "$work"/kelpanto_*.changes)
lintian --pedantic -I "$changes" >"$work/lintian.log" 2>&1
grep -v '^running with root privileges' "$work/lintian.log"
if grep -q '^[EW]:' "$work/lintian.log"; then
  fail "lintian reports errors or warnings"
fi
echo "lintian: no errors, no warnings"

[ "$(id -u)" -eq 0 ] || skip "installing needs root (the packages are built and checked)"

# Helpers of other worktrees may run this at the same time: one at a time
# installs, tries and purges. The packages are looked for only under the
# lock, since another run's installed packages are gone once it is free.
exec 9>/var/lock/kelpanto-package-check.lock
flock 9
for p in $packages; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "installed"; then
    skip "$p is installed on this machine already; it is left alone"
  fi
done

before=$(dpkg-query -W -f='${Package}\n' | sort)
install_packages() {
  echo "== apt-get install $*"
  debs=""
  for p in "$@"; do debs="$debs $work/${p}_"*.deb; done
  installed=yes
  # shellcheck disable=SC2086 # one word per package file
  if ! DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
       --no-install-recommends $debs >"$work/install.log" 2>&1; then
    tail -n 20 "$work/install.log"
    fail "apt-get install $*"
  fi
}
# First what a sysop who runs scripts installs: without the -dev package
# there is no libkelpanto.so on the loader's path, so Regina can find the
# library only through the links in its module folder.
install_packages libkelpanto1 kelpanto-tools

# Nothing of the build: a plain environment, a folder of its own.
run=$work/run
mkdir -p "$run/home"
clean() {
  env -i PATH=/usr/bin:/bin HOME="$run/home" LANG=C.UTF-8 KELPANTO_PROFILE="$run/profile.ini" "$@"
}
echo "== the README's first example"
cat >"$run/first.rexx" <<'EOF'
call RxFuncAdd 'RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs'
call RxKelLoadFuncs
say RxKelpantoVersion()
say RxKelCRC32('abc')
say RxKelWildCardI('*.PKT', 'x.pkt')
EOF
out=$(cd "$run" && clean regina ./first.rexx 2>&1)
[ "$out" = "$(printf '1.4\nCADBBE3D\nYES')" ] || fail "the README's first example said [$out]"

# As a newcomer takes the tour: with no setting at all (the usage record in
# the home folder), twice from one folder, from a terminal nobody types into
# (a FIFO opened for reading and writing never gives a byte: a tour that
# reads its input waits until the timeout ends it).
echo "== the tour, from $examples, twice, with no setting"
tour_home=$run/tour-home
mkdir -p "$run/tour" "$run/tmp" "$tour_home"
mkfifo "$run/terminal"
exec 8<>"$run/terminal"
for time in 1 2; do
  (cd "$run/tour" && timeout 300 env -i PATH=/usr/bin:/bin HOME="$tour_home" TMPDIR="$run/tmp" \
     LANG=C.UTF-8 regina "$examples/tour.rexx") <&8 >"$run/tour.out" 2>&1
  status=$?
  [ "$status" -eq 124 ] && fail "the tour (run $time) hung"
  [ "$status" -eq 0 ] || { tail -n 20 "$run/tour.out"; fail "the tour (run $time) exited with $status"; }
  grep -q "^Kelpanto 1.4 loaded" "$run/tour.out" || { head "$run/tour.out"; fail "the tour's first line"; }
  grep -q "^Usage record $tour_home/.config/kelpanto/profile.ini: the loader has run $time time(s)" \
    "$run/tour.out" || { tail -n 5 "$run/tour.out"; fail "the tour's usage record (run $time)"; }
done
exec 8<&-
# The usage record and the MSGID sequencer beside it are the library's own
# state of the user; anything else is a file the tour forgot.
stray=$(find "$run/tour" "$run/tmp" "$tour_home" ! -type d ! -name 'profile.ini*' \
  ! -path "$tour_home/.config/kelpanto/msgid-sequencer")
[ -z "$stray" ] || fail "the tour left files behind: $stray"

echo "== the example scripts"
(cd "$run" && clean REGINA_MACROS="$root/tests/rexx/lib" KELPANTO_EXAMPLES_DIR="$examples" \
   KELPANTO_TOOLS_DIR=/usr/bin regina "$root/tests/rexx/example_scripts.rexx") \
  >"$run/examples.out" 2>&1 || { cat "$run/examples.out"; fail "the example scripts"; }

install_packages libkelpanto-dev
echo "== a C program, with pkg-config and with find_package"
consumer=$root/tests/install/consumer
# shellcheck disable=SC2046 # the flags are words
clean cc -o "$run/consumer" "$consumer/consumer.c" $(clean pkg-config --cflags --libs kelpanto) &&
  clean "$run/consumer" || fail "the C program built with pkg-config"
(clean cmake -S "$consumer" -B "$run/consumer-cmake" && clean cmake --build "$run/consumer-cmake") \
  >"$run/cmake.log" 2>&1 || { tail -n 20 "$run/cmake.log"; fail "the C program built with find_package"; }
clean "$run/consumer-cmake/consumer" || fail "the C program built with find_package"

echo "== man pages"
for page in "1 kelpanto" "1 kelnodec" "1 kelsysinfo" "3 kelpanto" "7 kelpanto"; do
  # shellcheck disable=SC2086 # section and name
  clean man -w $page >/dev/null || fail "man $page"
done

echo "== purge"
purge_packages || fail "apt-get purge"
installed=""
after=$(dpkg-query -W -f='${Package}\n' | sort)
if [ "$before" != "$after" ]; then
  echo "$before" >"$work/before"
  echo "$after" | diff "$work/before" -
  fail "the installed packages differ from before (above)"
fi
for left in /usr/lib/*/regina-rexx/*/libKELPANTO.so /usr/lib/*/libkelpanto.so.1; do
  [ -e "$left" ] && fail "$left is still there after the purge"
done
echo "packages: passed"
