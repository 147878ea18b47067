#!/bin/sh
# What RxKelNodeinfo adds to RxKelNodelist, against a floor that sets the
# same seven stem variables in one variable-pool request (goal: at most 1.2
# times that floor), in one regina run with the loops taking turns. Run
# after a plain build: bench/nodeinfo_rexx_bench.sh [BUILD_DIR [CALLS [ROUNDS]]]
exec "$(dirname "$0")/fixture_rexx_bench.sh" nodeinfo_rexx_bench "$@"
