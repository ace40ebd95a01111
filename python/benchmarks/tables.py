"""Speed of the package's tables beside the batch program, side by side in one run.

    cmake --build build -j 2 --target karventolumis-batch karventolumis_python
    PYTHONPATH=build/python python3 python/benchmarks/tables.py [--rows N] [--rounds R]
        [--baseline OLD/frames.py]

Three comparisons over the table of bench/make_csv_rows.py (N rows, default 1,000,000),
interleaved round by round so that a shared machine's load falls on both sides alike:
  command   python3 -m karventolumis evaluate TABLE, against karventolumis-batch TABLE, each
            a process of its own writing to /dev/null (interpreter start-up included)
  CPU       karventolumis.evaluate(frame) on the table read as text (below), against
            karventolumis-batch TABLE, by CPU time, one run of each per round, in turn
  frame     karventolumis.evaluate(frame) on the table read as text (every column a str, empty
            fields None), against the same call of the frames module given as --baseline (an
            earlier frames.py, loaded into the package in its place), when one is given
Printed per comparison: seconds of each side (median, and the range over the rounds) and
the ratio per round (median and range).
"""

import argparse
import importlib.util
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import pandas as pd

import karventolumis

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def timed(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def report(name, first, second, first_name, second_name):
    ratios = [a / b for a, b in zip(first, second)]
    for label, times in ((first_name, first), (second_name, second)):
        print(f"  {label:28} {statistics.median(times):7.3f} s  "
              f"({min(times):.3f} to {max(times):.3f})")
    print(f"  {name}: {statistics.median(ratios):.2f} x  "
          f"({min(ratios):.2f} to {max(ratios):.2f}) over {len(ratios)} rounds")


def load_baseline(path):
    found = importlib.util.spec_from_file_location("karventolumis.baseline_frames", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--batch", default=str(REPOSITORY / "build" / "karventolumis-batch"))
    parser.add_argument("--baseline", help="an earlier frames.py to compare evaluate() with")
    parser.add_argument("--skip-command", action="store_true")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        table = pathlib.Path(work) / "table.csv"
        with open(table, "wb") as out:
            subprocess.run([sys.executable, str(REPOSITORY / "bench" / "make_csv_rows.py"),
                            str(options.rows)], stdout=out, check=True)
        print(f"{options.rows} rows, load average {os.getloadavg()[0]:.2f} at the start")

        if not options.skip_command:
            command, batch = [], []
            with open(os.devnull, "wb") as null:
                for _ in range(options.rounds):
                    batch.append(timed(lambda: subprocess.run(
                        [options.batch, str(table)], stdout=null, stderr=null)))
                    command.append(timed(lambda: subprocess.run(
                        [sys.executable, "-m", "karventolumis", "evaluate", str(table)],
                        stdout=null, stderr=null)))
            print("command (python3 -m karventolumis evaluate) / karventolumis-batch:")
            report("command / batch", command, batch, "python3 -m karventolumis", "batch")

        frame = pd.read_csv(table, dtype=str, keep_default_na=False).replace("", None)
        # CPU time of evaluate(frame) in this process against the batch program's (user and
        # system time of the child) on the same rows, one run each per round, in turn.
        evaluated, batched = [], []
        with open(os.devnull, "wb") as null:
            for r in range(options.rounds):
                def batch_run():
                    before = os.times()
                    subprocess.run([options.batch, str(table)], stdout=null, stderr=null,
                                   check=False)
                    after = os.times()
                    batched.append(after.children_user + after.children_system
                                   - before.children_user - before.children_system)

                def frame_run():
                    start = time.process_time()
                    karventolumis.evaluate(frame)
                    evaluated.append(time.process_time() - start)
                for run in ((batch_run, frame_run) if r % 2 == 0 else (frame_run, batch_run)):
                    run()
        print(f"evaluate(frame of text) / karventolumis-batch, CPU time (load average "
              f"{os.getloadavg()[0]:.2f} at the end):")
        report("evaluate / batch", evaluated, batched, "evaluate(frame)", "batch")
        if options.baseline:
            baseline = load_baseline(options.baseline)
            now, before = [], []
            for _ in range(options.rounds):
                before.append(timed(lambda: baseline.evaluate(frame)))
                now.append(timed(lambda: karventolumis.evaluate(frame)))
            print("evaluate(frame of text), baseline / now:")
            report("baseline / now", before, now, "baseline frames.py", "frames.py now")
        else:
            now = [timed(lambda: karventolumis.evaluate(frame)) for _ in range(options.rounds)]
            print(f"evaluate(frame of text): {statistics.median(now):.3f} s "
                  f"({min(now):.3f} to {max(now):.3f})")


if __name__ == "__main__":
    main()
