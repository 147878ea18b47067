#!/bin/sh
# RxKelNodelist in a REXX loop against an external function that does the
# bare lookup (goal: at most 1.2 times that), in one regina run with the
# loops taking turns. Run after a plain build:
#   bench/nodelist_rexx_bench.sh [BUILD_DIR [CALLS [ROUNDS]]]
exec "$(dirname "$0")/fixture_rexx_bench.sh" nodelist_rexx_bench "$@"
