#!/usr/bin/env bash
# Runs the model benchmarks with and without the argument checks of log, exp and pow and
# prints, per point, the median CPU time of the floor and of co2_molality for each function,
# the ratios to the floor, and the cost of the checks.
#
# Usage: bench/model_bench.sh [BUILD_DIR]      (default: build, relative to the repository)
# Environment: ROUNDS (default 3), REPETITIONS (default 5), MIN_TIME (seconds, default 0.2).
#
# The machine may be shared: the two programs run in alternating rounds and every median is
# taken over the repetitions of all rounds, so that a slow spell weighs on both alike. CPU
# time is used rather than wall time, which also counts the time spent waiting for a core.

set -u

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$repository/$build ;; esac
rounds=${ROUNDS:-3}
repetitions=${REPETITIONS:-5}
min_time=${MIN_TIME:-0.2}

checked=$build/bench/model_bench
plain=$build/bench/model_bench_plain_math
for program in "$checked" "$plain"; do
    if [ ! -x "$program" ]; then
        echo "missing $program: build the targets model_bench and model_bench_plain_math" >&2
        exit 2
    fi
done

samples=$(mktemp)
trap 'rm -f "$samples"' EXIT

# One run of one program; appends "build round name cpu_ns" for every repetition.
run() {
    local label=$1 round=$2 program=$3
    "$program" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
        --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null |
        awk -F, -v label="$label" -v round="$round" '
            NR > 1 && $1 !~ /_(mean|median|stddev|cv)"$/ {
                gsub(/"/, "", $1)
                if ($5 != "ns") { print "unexpected time unit " $5 > "/dev/stderr"; exit 1 }
                if ($9 != "") { print "benchmark " $1 " failed: " $10 > "/dev/stderr"; exit 1 }
                print label, round, $1, $4
            }' >>"$samples"
}

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds: checked math" >&2
    run checked "$round" "$checked"
    echo "round $round of $rounds: plain math" >&2
    run plain "$round" "$plain"
done

# Two views of the samples. The tables take, per build and benchmark, the median over the
# repetitions of all rounds. The ratios take each run on its own: the median of its 39
# co2_molality medians over the median of its 13 floor medians, so that a run on a busy
# machine is measured against a floor from the same spell; the figure reported is the
# median of these ratios over the rounds.
awk '
    function median(a, n,    i, j, t) {
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    function gather(prefix, out,    k, n) {
        n = 0
        for (k in values) if (index(k, prefix) == 1) out[++n] = values[k]
        return n
    }
    {
        build = $1; round = $2; name = $3
        all[build SUBSEP name, ++all_n[build SUBSEP name]] = $4
        run_key = build SUBSEP round SUBSEP name
        per_run[run_key, ++per_run_n[run_key]] = $4
        if (!(build SUBSEP round in rounds_of)) { rounds_of[build SUBSEP round] = 1; nr[build]++ }
        split(name, field, "/")
        point = (field[1] == "floor") ? field[2] : field[3]
        if (!(point in seen)) { seen[point] = 1; points[++np] = point }
        if (!(name in names)) { names[name] = 1; name_list[++nn] = name }
    }
    END {
        for (i = 2; i <= np; ++i)
            for (j = i; j > 1 && points[j - 1] > points[j]; --j) {
                t = points[j]; points[j] = points[j - 1]; points[j - 1] = t
            }
        for (b = 1; b <= 2; ++b) {
            build = (b == 1) ? "checked" : "plain"
            for (i = 1; i <= nn; ++i) {
                name = name_list[i]; k = build SUBSEP name
                for (r = 1; r <= all_n[k]; ++r) tmp[r] = all[k, r]
                split(name, field, "/")
                if (field[1] == "floor") time[build, field[2], "floor"] = median(tmp, all_n[k])
                else time[build, field[3], field[2]] = median(tmp, all_n[k])
            }
            printf "\n%s math: median CPU time per call (ns) over all rounds, ratio to the floor\n", build
            printf "%-16s %7s %7s %7s %7s %6s %6s %6s\n", "point", "floor", "f1", "f2", "f3", "f1/fl", "f2/fl", "f3/fl"
            for (i = 1; i <= np; ++i) {
                p = points[i]; fl = time[build, p, "floor"]
                printf "%-16s %7.1f", p, fl
                for (f = 1; f <= 3; ++f) printf " %7.1f", time[build, p, "f" f]
                for (f = 1; f <= 3; ++f) printf " %6.2f", time[build, p, "f" f] / fl
                printf "\n"
            }
            # Each run against its own floor.
            printf "per run: "
            for (r = 1; r <= nr[build]; ++r) {
                nm = 0; nf = 0
                for (i = 1; i <= nn; ++i) {
                    name = name_list[i]; k = build SUBSEP r SUBSEP name
                    for (x = 1; x <= per_run_n[k]; ++x) tmp[x] = per_run[k, x]
                    m = median(tmp, per_run_n[k])
                    if (name ~ /^floor\//) floors[++nf] = m; else models[++nm] = m
                }
                mm = median(models, nm); mf = median(floors, nf)
                ratios[r] = mm / mf; model_ns[r] = mm; floor_ns[r] = mf
                printf "%s%.1f/%.1f ns = %.2f", (r > 1 ? ", " : ""), mm, mf, mm / mf
            }
            printf "\n"
            ratio[build] = median(ratios, nr[build])
            printf "co2_molality / floor (median of %d co2_molality medians over median of %d floor medians), median over %d runs: %.2f (target at most 2.00: %s)\n", nm, nf, nr[build], ratio[build], (ratio[build] <= 2.0 ? "met" : "missed")
        }
        printf "\ncost of the checks: ratio %.2f checked, %.2f plain: %+.1f%%\n", ratio["checked"], ratio["plain"], 100 * (ratio["checked"] / ratio["plain"] - 1)
    }' "$samples"
