#!/usr/bin/env bash
# Points per second of web calculators against the transport's floor, measured with wrk (a
# client that does not limit the floor it measures): POST /api/co2 with the body of
# bench/web_points.lua (POINTS points, 1000 by default). Each program named is started on a
# free loopback port; the floor, web_floor_server, answers a constant body of the size of the
# first program's answer. In each of ROUNDS rounds wrk loads every server in turn for
# DURATION seconds (the order turning every round), so that the shared machine's slow and
# fast spells fall on all of them alike. Prints, round by round, each server's points per
# second and CPU time a point (utime+stime from /proc), then each program's ratio to the
# floor, round by round: median and range. Fails on any answer that is not 200.
#
#   bench/web_points_wrk.sh [-f FLOOR_SERVER] PROGRAM...
#     (POINTS=1000 ROUNDS=5 DURATION=5 CONNECTIONS=4 THREADS=1 in the environment)
#
# FLOOR_SERVER defaults to bench/web_floor_server in the first program's build directory.

set -u
here=$(cd "$(dirname "$0")" && pwd)
floor=""
if [ "${1:-}" = "-f" ]; then floor=$2; shift 2; fi
if [ $# -lt 1 ]; then
    echo "usage: bench/web_points_wrk.sh [-f FLOOR_SERVER] PROGRAM..." >&2
    exit 2
fi
[ -n "$floor" ] || floor="$(dirname "$1")/bench/web_floor_server"
export POINTS=${POINTS:-1000}
rounds=${ROUNDS:-5}
duration=${DURATION:-5}
connections=${CONNECTIONS:-4}
threads=${THREADS:-1}
command -v wrk >/dev/null || { echo "wrk not found (Debian: wrk)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap stop_all EXIT

# Starts a server in the background; its port, from the first line that names one, in
# $started_port and its process in $started_pid.
start() {
    local out="$work/out.${#pids[@]}"
    "$@" >"$out" 2>&1 &
    started_pid=$!
    pids+=("$started_pid")
    for _ in $(seq 100); do
        started_port=$(grep -oE '(127\.0\.0\.1:|port )[0-9]+' "$out" | head -1 | grep -oE '[0-9]+$')
        [ -n "$started_port" ] && return 0
        sleep 0.1
    done
    echo "no port from $*: $(cat "$out")" >&2
    return 1
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# wrk against a port for a while; prints "REQUESTS_PER_SECOND CPU_TICKS" (the server's).
load() {
    local port=$1 pid=$2 secs=$3 before after out
    before=$(cpu_ticks "$pid")
    out=$(wrk -t "$threads" -c "$connections" -d "${secs}s" -s "$here/web_points.lua" \
        "http://127.0.0.1:$port/api/co2" 2>&1)
    after=$(cpu_ticks "$pid")
    if grep -qE 'Non-2xx|Socket errors' <<<"$out"; then
        echo "port $port: $(grep -E 'Non-2xx|Socket errors' <<<"$out")" >&2
        return 1
    fi
    echo "$(awk '/Requests\/sec/ {print $2}' <<<"$out") $((after - before))"
}

names=() ports=() server_pids=()
for program in "$@"; do
    start "$program" --host 127.0.0.1 --port 0 || exit 1
    names+=("$program") ports+=("$started_port") server_pids+=("$started_pid")
done
# The first program's answer, whose size the floor's constant answer takes.
ANSWER_FILE="$work/answer" wrk -t 1 -c 1 -d 1s -s "$here/web_points.lua" \
    "http://127.0.0.1:${ports[0]}/api/co2" >/dev/null 2>"$work/answer_errors"
[ -s "$work/answer_errors" ] && { echo "answers not 200: $(sort "$work/answer_errors" | uniq -c)" >&2; exit 1; }
answer_bytes=$(stat -c %s "$work/answer")
start "$floor" 0 "$answer_bytes" || exit 1
names+=("floor") ports+=("$started_port") server_pids+=("$started_pid")

n=${#ports[@]}
echo "$POINTS points a request, answer $answer_bytes bytes; wrk -t $threads -c $connections, $rounds rounds of ${duration} s each; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for k in $(seq 0 $((n - 1))); do echo "[$((k + 1))] ${names[$k]} (port ${ports[$k]})"; done
for k in $(seq 0 $((n - 1))); do load "${ports[$k]}" "${server_pids[$k]}" 1 >/dev/null || exit 1; done  # warm-up
declare -A rate cpu
for r in $(seq 0 $((rounds - 1))); do
    line="round $((r + 1)):"
    for i in $(seq 0 $((n - 1))); do
        k=$(((i + r) % n))
        read -r rps ticks < <(load "${ports[$k]}" "${server_pids[$k]}" "$duration") || exit 1
        [ -n "$rps" ] || exit 1
        rate[$r,$k]=$(awk -v x="$rps" -v p="$POINTS" 'BEGIN {printf "%.0f", x * p}')
        cpu[$r,$k]=$(awk -v t="$ticks" -v hz="$hz" -v x="$rps" -v p="$POINTS" -v d="$duration" \
            'BEGIN {printf "%.2f", t / hz * 1e6 / (x * d * p)}')
    done
    for k in $(seq 0 $((n - 1))); do
        line+="  [$((k + 1))] ${rate[$r,$k]} points/s, ${cpu[$r,$k]} us CPU/point;"
    done
    echo "$line"
done
floor_k=$((n - 1))
for k in $(seq 0 $((n - 2))); do
    ratios=$(for r in $(seq 0 $((rounds - 1))); do
        awk -v a="${rate[$r,$k]}" -v b="${rate[$r,$floor_k]}" 'BEGIN {printf "%.4f\n", a / b}'; done | sort -g)
    cpus=$(for r in $(seq 0 $((rounds - 1))); do echo "${cpu[$r,$k]}"; done | sort -g)
    floor_cpus=$(for r in $(seq 0 $((rounds - 1))); do echo "${cpu[$r,$floor_k]}"; done | sort -g)
    median() { awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
    echo "[$((k + 1))] ${names[$k]}: points/s against the floor: median $(median <<<"$ratios"), range $(head -1 <<<"$ratios") to $(tail -1 <<<"$ratios");" \
         "CPU a point: median $(median <<<"$cpus") us (floor $(median <<<"$floor_cpus") us)"
done
