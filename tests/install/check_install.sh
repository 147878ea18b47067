#!/bin/sh
# Tries an installed tree the way its users meet it, in a temporary prefix
# that is not the configured one (as "cmake --install build --prefix DIR").
#   check_install.sh tree    BUILD WORK   install into WORK/prefix, check names
#   check_install.sh pkgconf BUILD WORK   a C program built with pkg-config
#   check_install.sh cmake   BUILD WORK   a C program built with find_package
#   check_install.sh tools   BUILD WORK   the tools run by their RUNPATH alone
#   check_install.sh regina  BUILD WORK   regina loads the library by module name
# The Regina links go to WORK/regina-modules, never to the machine's own
# module folder. Nothing runs with the build folder on a search path.
set -u
mode=$1
build=$2
work=$3
source_dir=$(cd "$(dirname "$0")" && pwd)
prefix=$work/prefix
modules=$work/regina-modules
unset LD_LIBRARY_PATH REGINA_ADDON_DIR
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$mode: ok"
  exit 0
}
# The one library folder of the tree: lib, lib64 or lib/<multiarch>.
libdir() { dirname "$(find "$prefix" -name 'libkelpanto.so.*.*.*' | head -n 1)"; }
# A sanitizer build's library runs in a program built without the sanitizer
# only with the sanitizer's runtime loaded first.
run() {
  if [ -n "${KELPANTO_PRELOAD:-}" ]; then
    LD_PRELOAD=$KELPANTO_PRELOAD ASAN_OPTIONS=detect_leaks=0 "$@"
  else
    "$@"
  fi
}
soname_of() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
runpath_of() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }

case "$mode" in
  tree)
    rm -rf "$work"
    mkdir -p "$work"
    if ! cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DKELPANTO_REGINA_MODULE_DIR="$modules" \
         -P "$build/cmake_install.cmake" >"$work/install.log" 2>&1; then
      cat "$work/install.log"
      fail "install into $prefix"
      finish
    fi
    lib=$(libdir)
    [ -f "$lib/libkelpanto.so.1.4.0" ] || fail "no libkelpanto.so.1.4.0 in $lib"
    [ "$(readlink "$lib/libkelpanto.so.1")" = libkelpanto.so.1.4.0 ] ||
      fail "libkelpanto.so.1 is not a link to libkelpanto.so.1.4.0"
    [ "$(readlink "$lib/libkelpanto.so")" = libkelpanto.so.1 ] ||
      fail "libkelpanto.so is not a link to libkelpanto.so.1"
    [ "$(soname_of "$lib/libkelpanto.so.1.4.0")" = libkelpanto.so.1 ] ||
      fail "SONAME is [$(soname_of "$lib/libkelpanto.so.1.4.0")], not libkelpanto.so.1"
    for file in include/kelpanto.h include/kelpanto_version.h bin/kelpanto bin/kelnodec bin/kelsysinfo \
                share/man/man1/kelpanto.1 share/man/man1/kelnodec.1 share/man/man1/kelsysinfo.1 \
                share/man/man3/kelpanto.3 share/man/man7/kelpanto.7; do
      [ -f "$prefix/$file" ] || fail "no $file in the tree"
    done
    [ -f "$lib/pkgconfig/kelpanto.pc" ] || fail "no kelpanto.pc in $lib/pkgconfig"
    [ -f "$lib/cmake/Kelpanto/KelpantoConfig.cmake" ] || fail "no CMake package in $lib/cmake"
    ;;
  pkgconf)
    lib=$(libdir)
    export PKG_CONFIG_PATH="$lib/pkgconfig"
    flags=$(pkg-config --cflags --libs kelpanto) || fail "pkg-config does not know kelpanto"
    [ "$(pkg-config --modversion kelpanto)" = 1.4.0 ] || fail "pkg-config version is not 1.4.0"
    libdir_variable=$(pkg-config --variable=libdir kelpanto)
    [ "$libdir_variable" = "$lib" ] || fail "libdir is $libdir_variable, not $lib"
    # shellcheck disable=SC2086 # the flags are words
    ${CC:-cc} -o "$work/consumer-pkgconf" "$source_dir/consumer/consumer.c" $flags \
      -Wl,-rpath,"$libdir_variable" || fail "the consumer does not build with pkg-config's flags"
    run "$work/consumer-pkgconf" || fail "the consumer built with pkg-config fails"
    ;;
  cmake)
    # Configured with the generator and build program of the build that runs
    # this test (CMAKE_GENERATOR comes in from the test's environment): a
    # machine may have ninja and no make.
    set -- ${KELPANTO_MAKE_PROGRAM:+"-DCMAKE_MAKE_PROGRAM=$KELPANTO_MAKE_PROGRAM"}
    rm -rf "$work/consumer-cmake"
    if cmake -S "$source_dir/consumer" -B "$work/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" "$@" \
         >"$work/consumer-cmake.log" 2>&1 &&
       cmake --build "$work/consumer-cmake" >>"$work/consumer-cmake.log" 2>&1; then
      run "$work/consumer-cmake/consumer" || fail "the consumer built with find_package fails"
    else
      cat "$work/consumer-cmake.log"
      fail "the consumer does not build with find_package(Kelpanto 1.3)"
    fi
    # Another major version is not this one.
    rm -rf "$work/consumer-cmake2"
    if cmake -S "$source_dir/consumer" -B "$work/consumer-cmake2" -DCMAKE_PREFIX_PATH="$prefix" "$@" \
         -DKELPANTO_WANTED=2.0 >/dev/null 2>&1; then
      fail "find_package(Kelpanto 2.0) accepted version 1.4"
    fi
    ;;
  tools)
    if [ "${KELPANTO_TOOLS_RUNPATH:-ON}" = OFF ]; then
      echo "skipped: the tools are built without RUNPATH (KELPANTO_TOOLS_RUNPATH=OFF)"
      exit 0
    fi
    for tool in kelpanto kelnodec kelsysinfo; do
      runpath=$(runpath_of "$prefix/bin/$tool")
      case "$runpath" in
        '$ORIGIN/'*) ;;
        *) fail "$tool has RUNPATH [$runpath], not one relative to its folder" ;;
      esac
    done
    "$prefix/bin/kelnodec" --help >/dev/null || fail "kelnodec --help fails"
    mkdir -p "$work/netmail"
    "$prefix/bin/kelsysinfo" "$work/netmail" "2:50/20 2:50/7 P" || fail "kelsysinfo failed"
    [ -f "$work/netmail/1.msg" ] || fail "kelsysinfo wrote no message"
    out=$("$prefix/bin/kelpanto" maxmsg "$work/netmail")
    [ "$out" = 1 ] || fail "kelpanto maxmsg answered [$out]"
    ;;
  regina)
    if [ ! -d "$modules" ]; then
      echo "skipped: the build installs no Regina module links (KELPANTO_REGINA_MODULE_LINKS=OFF)"
      exit 0
    fi
    lib=$(libdir)
    for name in libKELPANTO.so libkelpanto.so; do
      [ "$(readlink "$modules/$name")" = "$lib/libkelpanto.so.1" ] ||
        fail "$name in the module folder is no link to $lib/libkelpanto.so.1"
    done
    # REGINA_ADDON_DIR is the first folder Regina looks in, as it looks in
    # its own module folder: by the module name exactly as typed.
    cd "$work" || exit 1
    cat >probe.rexx <<'EOF'
options noext_commands_as_funcs
say RxFuncAdd('RxKelLoadFuncs', 'KELPANTO', 'RxKelLoadFuncs')
call RxKelLoadFuncs
say RxKelpantoVersion() RxKelCRC32('abc')
say RxFuncAdd('RxKelReboot', 'kelpanto', 'RxKelReboot')
EOF
    out=$(KELPANTO_PROFILE="$work/profile.ini" REGINA_ADDON_DIR="$modules" run regina ./probe.rexx 2>&1)
    expected=$(printf '0\n1.4 CADBBE3D\n0')
    [ "$out" = "$expected" ] || fail "regina through the module links said [$out]"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
finish
