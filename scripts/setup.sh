#!/bin/sh
# Installs what building, testing and packaging need, where it is missing
# (Debian). Without root and without sudo it names the packages instead.
set -eu
packages="cmake ninja-build g++ clang binutils libgtest-dev libbenchmark-dev zlib1g-dev libclang-rt-14-dev"
packages="$packages regina-rexx libregina3 libregina3-dev"
# Man pages checked as lintian reads them; C programs built against an
# installed tree; the Debian packages built, checked and installed.
packages="$packages groff-base man-db pkg-config debhelper dpkg-dev fakeroot lintian"
# kelnodec reads zipped nodelists through libarchive; the tool tests run the
# binaries from Python, and the peer test runs Debian's tosser.
packages="$packages libarchive-dev python3 crashmail"
# The outbound is tested against Debian's mailer, and nodediffs against the
# nodelist patcher of Debian's ifcico.
packages="$packages binkd ifcico"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
as_root=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
  else
    echo "setup: these packages are missing:$missing" >&2
    echo "setup: install them as root, then run this again:" >&2
    echo "  apt-get update && apt-get install$missing" >&2
    exit 1
  fi
fi
# What apt-get prints goes to a log in build/, shown only when it fails;
# sudo's password prompt comes after a line that says what it is for.
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build"
log=$root/build/setup.log
if [ -n "$as_root" ]; then
  echo "setup: installing with apt-get through sudo, which may ask for your password:$missing"
else
  echo "setup: installing with apt-get:$missing"
fi
# Another apt-get on the machine holds the lock for a while: wait for it.
wait_for_lock="-o DPkg::Lock::Timeout=300"
if ! { $as_root apt-get $wait_for_lock update -qq &&
       DEBIAN_FRONTEND=noninteractive $as_root apt-get $wait_for_lock install -y -qq $missing
     } >"$log" 2>&1 </dev/null; then
  echo "setup: apt-get failed; the end of its log ($log):" >&2
  tail -n 25 "$log" >&2
  exit 1
fi
echo "setup: installed (apt-get's output is in $log)"
