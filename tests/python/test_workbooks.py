"""Workbooks: python3 -m karventolumis evaluate in.xlsx -o out.xlsx, and evaluate() on a frame
from pandas.read_excel, give the batch program's m_CO2 for the same table as CSV."""

import csv
import io
import os
import subprocess
import sys

import numpy as np
import pytest

openpyxl = pytest.importorskip("openpyxl")

HEADER = ["Sample", "Function", "T_K", "P_bar", "m_NaCl", "salinity_permil"]
ROWS = [
    ["A", 1, 300, 100, 0.5, None],
    ["B", 2, "310.5", 150, 0, 35.5],   # a number as text, a zero in an unread salt column
    ["C", 1, 300, "abc", 0, None],      # malformed
    [None, None, None, None, None, None],  # blank: no row
    ["D", 1, 533.5, 100, 0, None],      # refused
    ["E", 2, 323.15, 0.01, None, 35],   # refused at the vapour pressure
]


def csv_text():
    def text(cell):
        return "" if cell is None else str(cell)
    lines = [",".join(HEADER)]
    lines += [",".join(text(c) for c in row) for row in ROWS if any(c is not None for c in row)]
    return "\n".join(lines) + "\n"


@pytest.fixture
def workbook(tmp_path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(HEADER)
    for row in ROWS:
        sheet.append(row)
    book.create_sheet("not read").append(["nothing"])
    path = tmp_path / "probes.xlsx"
    book.save(path)
    return path


def test_a_workbook_is_evaluated_into_a_workbook_as_the_batch_program_does(
        workbook, tmp_path, batch):
    output = tmp_path / "results.xlsx"
    done = subprocess.run([sys.executable, "-m", "karventolumis", "evaluate", str(workbook),
                           "-o", str(output), "--extra", "g_CO2_per_kg_water,x_CO2"],
                          capture_output=True, timeout=120)
    err = done.stderr.decode()
    batch_status, batch_out, _ = batch(csv_text(), "--extra", "g_CO2_per_kg_water,x_CO2")
    assert done.returncode == batch_status == 1, err
    assert "Traceback" not in err
    assert f"{workbook}: line 4: P_bar: " in err  # the sheet's row of the malformed point

    rows = list(openpyxl.load_workbook(output).worksheets[0].iter_rows(values_only=True))
    # The blank row stays where it was, blank; the points are the other rows.
    assert rows[4] == (None,) * len(rows[4])
    rows = rows[:4] + rows[5:]
    expected = list(csv.DictReader(io.StringIO(batch_out)))
    assert list(rows[0]) == HEADER + ["m_CO2", "status", "note", "g_CO2_per_kg_water", "x_CO2"]
    assert len(rows) - 1 == len(expected) == 5
    for row, want in zip(rows[1:], expected):
        m, status, note, grams, fraction = row[6:]
        assert status == want["status"] and (note or "") == want["note"]
        if want["m_CO2"]:
            assert isinstance(m, float) and m == float(want["m_CO2"])
            assert grams == float(want["g_CO2_per_kg_water"])
            assert fraction == float(want["x_CO2"])
        else:
            assert m is None and grams is None and fraction is None
        assert list(row[:2]) == [want["Sample"], int(want["Function"])]


def test_evaluate_on_a_frame_from_read_excel(workbook, batch):
    import pandas as pd

    import karventolumis

    frame = pd.read_excel(workbook).rename(columns={"Function": "function"})
    result = karventolumis.evaluate(frame.dropna(how="all"))
    _, batch_out, _ = batch(csv_text())
    expected = list(csv.DictReader(io.StringIO(batch_out)))
    assert list(result["status"]) == [row["status"] for row in expected]
    want = np.array([float(row["m_CO2"]) if row["m_CO2"] else np.nan for row in expected])
    np.testing.assert_array_equal(result["m_CO2"].to_numpy(), want)


def test_a_workbook_needs_a_workbook_to_write(workbook):
    done = subprocess.run([sys.executable, "-m", "karventolumis", "evaluate", str(workbook)],
                          capture_output=True, timeout=120)
    assert done.returncode == 2
    assert done.stderr.decode() == (f"karventolumis evaluate: {workbook}: a workbook is written "
                                    "to a workbook: give -o RESULTS.xlsx\n")
    missing = os.path.join(os.path.dirname(workbook), "missing.xlsx")
    done = subprocess.run([sys.executable, "-m", "karventolumis", "evaluate", missing, "-o",
                           missing + ".out.xlsx"], capture_output=True, timeout=120)
    assert done.returncode == 2 and b"Traceback" not in done.stderr
    assert done.stderr.decode().startswith(f"karventolumis evaluate: {missing}: cannot read")
