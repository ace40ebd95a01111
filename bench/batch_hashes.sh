#!/usr/bin/env bash
# Prints the checksums of the batch program's output on three workloads, so that two builds
# can be compared byte for byte: the large grid of batch_grid.sh; grids of each function
# across the temperature bounds 272.5 K and 533.2 K; and a generated CSV table of a million
# rows (make_csv_rows.py), whose standard error and exit status count too.
#
# Usage: bench/batch_hashes.sh [BUILD_DIR]     (default: build, relative to the repository)
# Environment: CSV_ROWS (default 1000000); THREADS, when set, is given as --threads to every
# run (the hashes must not change with it).
#
# The program ends with status 1 when a row is malformed: no `set -e` here.

set -uo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$repository/$build ;; esac
program=$build/karventolumis-batch
rows=${CSV_ROWS:-1000000}
threads=()
if [ -n "${THREADS:-}" ]; then threads=(--threads "$THREADS"); fi
if [ ! -x "$program" ]; then
    echo "missing $program: build the target karventolumis-batch" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sha256 prefix and the byte count of a file.
digest() { printf '%s %s bytes' "$(sha256sum < "$1" | cut -c1-16)" "$(wc -c < "$1")"; }

"$program" "${threads[@]}" --grid --function 1 --T_K 273.15:533.15:1 --P_bar 1:2000:1 --m_NaCl 0:4:0.5 \
    > "$work/grid.out"
status=$?
echo "grid (batch_grid.sh): stdout $(digest "$work/grid.out"), status $status"

salt=([1]="--m_NaCl 0:4:1" [2]="--salinity_permil 0:40:10"
      [3]="--Na 0.5,1 --K 0.02 --Mg 0.05 --Ca 0.03 --Cl 0.6:1.2:0.6 --SO4 0.03")
for f in 1 2 3; do
    # Word splitting of the salt options is meant.
    # shellcheck disable=SC2086
    "$program" "${threads[@]}" --grid --function "$f" --T_K 272.3:272.7:0.01,533.0:533.4:0.01 \
        --P_bar 1:2000:3 ${salt[$f]} > "$work/bounds$f.out"
    status=$?
    echo "bounds f$f: stdout $(digest "$work/bounds$f.out"), status $status"
done

/usr/bin/python3 "$repository/bench/make_csv_rows.py" "$rows" > "$work/table.csv"
"$program" "${threads[@]}" "$work/table.csv" > "$work/table.out" 2> "$work/table.err"
status=$?
echo "csv ($rows rows): stdout $(digest "$work/table.out"), stderr $(digest "$work/table.err"), status $status"
