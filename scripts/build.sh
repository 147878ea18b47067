#!/bin/sh
# Configures and builds one flavour into build/ (or build-FLAVOUR/): the
# library, the tools, the tests and the benchmarks; "tsan" for the
# concurrency tests under ThreadSanitizer, "fuzz" for the libFuzzer targets.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-plain}
case "$flavour" in
  plain) dir="$root/build"; extra="" ;;
  sanitize) dir="$root/build-sanitize"; extra="-DKELPANTO_SANITIZE=ON -DKELPANTO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" ;;
  clang) dir="$root/build-clang"; extra="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKELPANTO_BENCH=OFF" ;;
  tsan) dir="$root/build-tsan"; extra="-DKELPANTO_TSAN=ON -DKELPANTO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" ;;
  fuzz) dir="$root/build-fuzz"; extra="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKELPANTO_FUZZ=ON -DKELPANTO_TESTS=OFF -DKELPANTO_BENCH=OFF" ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
# KELPANTO_WERROR=ON makes warnings errors, as the tests build; unset, a
# folder keeps what it was configured with (a new one: off), so that a build
# without it does not rebuild a folder the tests built.
cmake -S "$root" -B "$dir" -G Ninja ${KELPANTO_WERROR:+-DKELPANTO_WERROR=$KELPANTO_WERROR} $extra >/dev/null
case "$flavour" in
  fuzz) cmake --build "$dir" --target kelpanto_fuzz ;;
  *) cmake --build "$dir" ;;
esac
