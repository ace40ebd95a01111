#!/usr/bin/env bash
# The batch program's saturation pressures on many random points of the three solutions
# (100,000 by default): the test SaturationTable.RandomPointsOfTheThreeSolutions, which
# ctest runs on 9,000, run on POINTS of them. Each answer is checked against the library
# (the same double, m(P_s) >= target > m(the double below)), fed back in bar and MPa
# (every row then holds its target), and run again on three threads (the same bytes).
#
# Usage: bench/saturation_batch_sweep.sh [BUILD_DIR] [POINTS]   (default: build 100000)

set -uo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$repository/$build ;; esac
tests=$build/tests/batch/batch_tests
if [ ! -x "$tests" ]; then
    echo "missing $tests: build the target batch_tests" >&2
    exit 2
fi
KARVENTOLUMIS_SATURATION_POINTS=${2:-100000} \
    "$tests" --gtest_filter=SaturationTable.RandomPointsOfTheThreeSolutions
