#!/usr/bin/env bash
# Runs model_bench: the model, its floor of transcendental calls, the library's entry points
# and a build of the model without the argument checks, timed in short interleaved bursts
# within one process (see bench/model_bench.cpp). Prints ns per call and the ratios, each a
# median of per-burst ratios with its quartiles and extremes.
#
# Usage: bench/model_bench.sh [BUILD_DIR]      (default: build, relative to the repository)
# Environment: BURSTS (default 300), CALLS per workload and burst (default 390).

set -u

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$repository/$build ;; esac
program=$build/bench/model_bench
if [ ! -x "$program" ]; then
    echo "missing $program: build the target model_bench" >&2
    exit 2
fi

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') at $(grep -m1 'cpu MHz' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') MHz, $(nproc) cores;" \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
BURSTS=${BURSTS:-300} CALLS=${CALLS:-390} "$program"
