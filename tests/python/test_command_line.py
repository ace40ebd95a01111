"""python3 -m karventolumis: its commands, and its evaluate command against the batch
program on the agreement table."""

import csv
import io
import subprocess
import sys

import karventolumis
from agreement_points import ROWS, table_text


def run_module(*arguments, table=""):
    done = subprocess.run([sys.executable, "-m", "karventolumis", *arguments],
                          input=table.encode(), capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def test_commands_are_listed_and_unknown_ones_refused():
    status, out, _ = run_module("--help")
    assert status == 0 and "evaluate" in out and "version" in out
    status, _, err = run_module("plot-everything")
    assert status == 2 and "unknown command 'plot-everything'" in err
    status, out, _ = run_module("version")
    assert status == 0 and out.startswith(f"karventolumis {karventolumis.__version__} (")


def test_evaluate_writes_the_batch_programs_numbers_and_statuses(batch):
    table = table_text(ROWS)
    status, out, err = run_module("evaluate", "-", table=table)
    assert status == 0, err
    ours = list(csv.DictReader(io.StringIO(out)))
    _, batch_out, _ = batch(table)
    theirs = list(csv.DictReader(io.StringIO(batch_out)))
    assert [row["status"] for row in ours] == [row["status"] for row in theirs]
    assert [row["note"] for row in ours] == [row["note"] for row in theirs]
    for mine, expected in zip(ours, theirs):
        assert (mine["m_CO2"] == "") == (expected["m_CO2"] == "")
        if expected["m_CO2"]:
            assert float(mine["m_CO2"]) == float(expected["m_CO2"])
        # The input columns as they were written.
        assert [mine[c] for c in ("T_K", "P_bar", "Na")] == [expected[c] for c in
                                                             ("T_K", "P_bar", "Na")]
