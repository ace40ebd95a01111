#!/usr/bin/env bash
# Times the batch program itself on a large grid written to /dev/null and prints rows per
# second, by CPU time (what one core does) and by wall time. The grid spans the model's
# whole range of T and P for NaCl solutions, so refused rows take their share.
#
# Usage: bench/batch_grid.sh [BUILD_DIR]     (default: build, relative to the repository)
# Environment: ROUNDS (default 3). The machine may be shared: the best round is reported.

set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$repository/$build ;; esac
program=$build/karventolumis-batch
rounds=${ROUNDS:-3}
if [ ! -x "$program" ]; then
    echo "missing $program: build the target karventolumis-batch" >&2
    exit 2
fi

# 261 temperatures x 2000 pressures x 9 molalities = 4,698,000 rows.
grid=(--grid --function 1 --T_K 273.15:533.15:1 --P_bar 1:2000:1 --m_NaCl 0:4:0.5)
rows=$(( $("$program" "${grid[@]}" | wc -l) - 1 ))

TIMEFORMAT='%U %S %R'  # user CPU, system CPU, wall, in seconds
best_cpu="" best_wall=""
for ((round = 1; round <= rounds; ++round)); do
    read -r user system wall < <({ time "$program" "${grid[@]}" >/dev/null; } 2>&1)
    cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
    echo "round $round: cpu ${cpu} s, wall ${wall} s" >&2
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
        best_cpu=$cpu
    fi
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
        best_wall=$wall
    fi
done

awk -v rows="$rows" -v cpu="$best_cpu" -v wall="$best_wall" 'BEGIN {
    printf "%d rows: best cpu %.3f s = %.0f rows/s per core; best wall %.3f s = %.0f rows/s\n",
           rows, cpu, rows / cpu, wall, rows / wall
}'
