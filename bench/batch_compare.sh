#!/usr/bin/env bash
# Times two builds of the batch program side by side on the same work, in alternating pairs
# (which build goes first turns from pair to pair), and prints per workload the median CPU
# time (user + system) of each and the median of the per-pair ratios NEW/OLD with its
# extremes. The workloads: the large grid of batch_grid.sh and a CSV table of
# make_csv_rows.py, both written to /dev/null.
#
# Usage: bench/batch_compare.sh OLD_BUILD_DIR NEW_BUILD_DIR
# Environment: PAIRS (default 7), CSV_ROWS (default 1000000).
#
# The program ends with status 1 when a row is malformed: no `set -e` here.

set -uo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
old=$1/karventolumis-batch
new=$2/karventolumis-batch
pairs=${PAIRS:-7}
rows=${CSV_ROWS:-1000000}
for program in "$old" "$new"; do
    if [ ! -x "$program" ]; then
        echo "missing $program" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$repository/bench/make_csv_rows.py" "$rows" > "$work/table.csv"

TIMEFORMAT='%U %S'
cpu_seconds() {  # PROGRAM ARGUMENTS...: user + system CPU seconds of one run
    local user system
    read -r user system < <({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk -v u="$user" -v s="$system" 'BEGIN { print u + s }'
}

compare() {  # NAME ARGUMENTS...
    local name=$1
    shift
    local times_old=() times_new=() ratios=() a b
    for ((pair = 0; pair < pairs; ++pair)); do
        if ((pair % 2 == 0)); then
            a=$(cpu_seconds "$old" "$@")
            b=$(cpu_seconds "$new" "$@")
        else
            b=$(cpu_seconds "$new" "$@")
            a=$(cpu_seconds "$old" "$@")
        fi
        times_old+=("$a")
        times_new+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')")
    done
    median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    extremes() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f-%.3f", lo, hi }'; }
    printf '%-6s old %.3f s, new %.3f s (median CPU); new/old per pair %.3f (%s) over %d pairs\n' \
        "$name" "$(median "${times_old[@]}")" "$(median "${times_new[@]}")" \
        "$(median "${ratios[@]}")" "$(extremes "${ratios[@]}")" "$pairs"
}

compare grid --grid --function 1 --T_K 273.15:533.15:1 --P_bar 1:2000:1 --m_NaCl 0:4:0.5
compare csv "$work/table.csv"
