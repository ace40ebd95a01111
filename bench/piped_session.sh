#!/usr/bin/env bash
# A long piped session: function 1 chosen once, then CALCULATIONS calculations with varied
# temperature, pressure and NaCl molality, each followed by the blank line that answers the
# pause. The file is fed with `< file`, as a user pipes a prepared file, and the output goes
# to a file. Reports the calculations per second of whole runs and the system calls per
# calculation, counted by strace -c -f, against what the console conventions allow.
#
# Usage: bench/piped_session.sh [PROGRAM]   (default: build/karventolumis in the repository)
# Environment: CALCULATIONS (default 100000), RUNS (timed runs, default 3).
#
# Every run of the calculator ends with exit status 1 at the end of its input, which is
# expected here; this script therefore does not use set -e.

set -u
export LC_ALL=C

repository=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$repository/build/karventolumis}
calculations=${CALCULATIONS:-100000}
runs=${RUNS:-3}

if [ ! -x "$program" ]; then
    echo "no calculator at $program: build it, or name it as the first argument" >&2
    exit 2
fi
if ! command -v strace >/dev/null 2>&1; then
    echo "strace is needed for the system call counts (Debian package strace)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What one calculation writes, from the dialogue: the function 1 prompt, the spacer line, the
# result banner, the column header and the number record are five records, each at most
# two writes (the CR LF owed by the record before, then the visible line); the pause adds
# two (the owed CR LF, then its prompt). Input is read in requests of at most 132 bytes.
records_per_calculation=5
writes_per_record=2
writes_per_pause=2
expected_writes=$((records_per_calculation * writes_per_record + writes_per_pause))
read_request_bytes=132

# Inputs spread over the model's range, all accepted by the dialogue's checks: at 293 K and
# below the pressure stays under the lowest CO2 hydrate pressure there (12.9 bar at
# 273.5 K), above it over the highest vapour pressure of water (46.8 bar at 533 K).
# Golden-ratio style steps give a deterministic, well-spread sequence.
generate() {
    awk -v n="$1" 'BEGIN {
        print "1"
        for (i = 0; i < n; ++i) {
            T = 273.5 + (i * 0.6180339887 % 1) * 259.4
            if (T <= 293.0) P = 1.0 + (i * 0.4142135624 % 1) * 11.0
            else P = 50.0 + (i * 0.7320508076 % 1) * 1949.0
            m = (i * 0.2360679775 % 1) * 4.4
            printf "%.2f %.2f %.3f\n\n", T, P, m
        }
    }'
}
generate "$calculations" >"$work/session.txt"
generate 0 >"$work/empty.txt"  # the same run without its calculations
input_bytes=$(wc -c <"$work/session.txt")
empty_bytes=$(wc -c <"$work/empty.txt")

# Timed runs: wall-clock time of the whole run, with the CPU time it spent in the program
# (user) and in the kernel (sys).
TIMEFORMAT='%R %U %S'
for ((run = 1; run <= runs; ++run)); do
    { time "$program" <"$work/session.txt" >"$work/output.txt" 2>"$work/errors.txt"; } \
        2>>"$work/times.txt"
    status=$?
done

results=$(grep -c 'RESULT' "$work/output.txt")
refusals=$(grep -c -e 'Warning' -e 'too low' -e 'hydrate' "$work/output.txt")
echo "input: $calculations calculations, $input_bytes bytes ($(awk \
    -v b=$((input_bytes - empty_bytes)) -v n="$calculations" 'BEGIN { printf "%.1f", b / n }') per calculation)"
echo "last run: exit status $status (1 expected at the end of input), $results results," \
    "$refusals refusals, standard error: $(tr -d '\r' <"$work/errors.txt" | tr '\n' ' ')"
if [ "$results" -ne "$calculations" ] || [ "$refusals" -ne 0 ]; then
    echo "the session did not run as generated" >&2
    exit 1
fi
sort -g "$work/times.txt" | awk -v n="$calculations" '
    { real[NR] = $1; user[NR] = $2; sys[NR] = $3 }
    END {
        printf "wall time of %d runs, sorted: ", NR
        for (i = 1; i <= NR; ++i) printf "%s%.3f s", (i > 1 ? ", " : ""), real[i]
        m = int((NR + 1) / 2)
        printf "\nmedian run: %.3f s (user %.3f s, sys %.3f s), %.0f calculations per second,", real[m], user[m], sys[m], n / real[m]
        printf " %.2f us per calculation\n", real[m] / n * 1e6
    }'

# System calls: the session and the same run without calculations, both under strace; the
# difference is what the calculations cost, start-up and the end of the run left out.
count_calls() {
    strace -c -f -o "$2" "$program" <"$1" >/dev/null 2>/dev/null
    # Rows: % time, seconds, usecs/call, calls, [errors,] syscall.
    awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { print $NF, $4 }' "$2" | sort -k1,1
}
count_calls "$work/session.txt" "$work/strace-session.txt" >"$work/calls-session.txt"
count_calls "$work/empty.txt" "$work/strace-empty.txt" >"$work/calls-empty.txt"

echo
echo "system calls per calculation (strace -c -f, minus a run without calculations):"
join -a 1 -e 0 -o 0,1.2,2.2 "$work/calls-session.txt" "$work/calls-empty.txt" |
    awk -v n="$calculations" -v writes="$expected_writes" -v request="$read_request_bytes" \
        -v bytes=$((input_bytes - empty_bytes)) '
        BEGIN { printf "%-16s %10s %10s %12s %12s\n", "call", "session", "empty", "per calc", "expected" }
        {
            per = ($2 - $3) / n
            if ($1 == "write") expected = sprintf("%d", writes)
            else if ($1 == "read") expected = sprintf("%.4f", bytes / request / n)
            else expected = "0"
            printf "%-16s %10d %10d %12.4f %12s\n", $1, $2, $3, per, expected
            if ($1 == "write" && per > writes + 1e-9) over = over " write"
            if ($1 == "read" && ($2 - $3) > int((bytes + request - 1) / request) + 1) over = over " read"
            if ($1 != "write" && $1 != "read" && $2 - $3 >= n / 1000) over = over " " $1
        }
        END {
            if (over == "") print "within the targets: no call beyond what the conventions require"
            else { print "beyond the targets:" over; exit 1 }
        }'
