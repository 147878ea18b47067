#!/bin/sh
# Installs what building and testing need, where it is missing (Debian).
set -eu
packages="cmake ninja-build g++ clang binutils libgtest-dev libbenchmark-dev zlib1g-dev libclang-rt-14-dev regina-rexx libregina3 libregina3-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq $missing
