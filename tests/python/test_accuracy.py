"""The model against measured data: the committed deviation tables and the tables in
README.md and docs/model.md are what the code computes now, the formula rows stay apart from the measurements, and a
refused row is counted, not compared."""

import io
import struct

import numpy as np
import pandas as pd
import pytest

from karventolumis import accuracy
from karventolumis.accuracy_command import ROWS_FILE, SUMMARY_FILE, run


@pytest.fixture(scope="module")
def validation(source_dir):
    return source_dir / "validation"


@pytest.fixture(scope="module")
def rows(validation):
    return accuracy.compare(accuracy.read_measured(validation / "co2_solubility_measured.csv"))


def csv_text(frame):
    return frame.to_csv(index=False, lineterminator="\n")


def test_committed_tables_are_what_the_model_gives(rows, validation):
    assert csv_text(accuracy.row_table(rows)) == (validation / ROWS_FILE).read_text()
    assert csv_text(accuracy.summarise(rows)) == (validation / SUMMARY_FILE).read_text()


@pytest.mark.parametrize("page", ["README.md", "docs/model.md"])
def test_documented_table_is_the_committed_table(validation, source_dir, page):
    committed = pd.read_csv(validation / SUMMARY_FILE, dtype=str, keep_default_na=False)
    table = accuracy.markdown(committed)
    text = (source_dir / page).read_text()
    section = text[text.index("## Accuracy"):]
    assert table in section, f"{page}'s Accuracy table differs from validation/deviations.csv"


def test_formula_rows_are_apart_from_the_measurements(rows):
    summary = accuracy.summarise(rows).set_index("data_set")
    assert len(rows) == 139
    assert summary.loc["all measurements", "points"] == "127"
    assert set(summary[summary["kind"] == "formula"].index) == {"W74 S = 0", "W74 S = 35"}
    measured_sets = summary[summary["kind"] == "measured"].drop(index="all measurements")
    assert sum(int(n) for n in measured_sets["points"]) == 127


def test_deviation_and_summary_figures_by_hand():
    measured = pd.DataFrame({
        "source": ["A [X1]", "A [X1]", "A [X1]", "B [X2]"],
        "T_K": ["323.15", "323.15", "600", "298.15"],  # 600 K is outside the model's range
        "P_bar": ["100", "200", "100", "1.01325"],
        "m_NaCl": ["0", "1", "0", ""],
        "salinity_permil": ["", "", "", "35"],
        "mCO2_mol_per_kg": ["1.1", "0.9", "1", "0.03"],
        "notes": ["", "", "", ""],
    })
    rows = accuracy.compare(measured)
    model = [1.1484805079654261, None, None, None]  # the batch program's value (docs/tables.md)
    assert rows["model"][0] == model[0]
    expected = 100 * (rows["model"][:2] - [1.1, 0.9]) / [1.1, 0.9]
    np.testing.assert_array_equal(rows["deviation_percent"][:2], expected)
    assert list(rows["status"]) == ["ok", "ok", "range", "ok"]
    assert np.isnan(rows["deviation_percent"][2])
    summary = accuracy.summarise(rows).set_index("data_set")
    x1 = summary.loc["X1"]
    assert (x1["points"], x1["refused"]) == ("3", "1")
    deviations = np.abs(expected.to_numpy())
    assert x1["median_abs_deviation_percent"] == f"{np.median(deviations):.1f}"
    assert x1["max_abs_deviation_percent"] == f"{deviations.max():.1f}"
    largest = int(np.argmax(deviations))
    assert x1["largest_at"].endswith(["323.15 K, 100 bar, m_NaCl 0",
                                      "323.15 K, 200 bar, m_NaCl 1"][largest])
    assert summary.loc["X2", "salt"] == "S 35"  # computed as seawater
    assert "(1 refused)" in accuracy.markdown(accuracy.summarise(rows))
    table = accuracy.row_table(rows)
    assert list(table.loc[2, ["model", "status", "deviation_percent"]]) == ["", "range", ""]


def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", data[16:24])


def test_validate_command_writes_tables_and_figures(validation, tmp_path, capsys):
    overview = tmp_path / "accuracy.png"
    status = run([str(validation / "co2_solubility_measured.csv"), "--out", str(tmp_path),
                  "--overview", str(overview)])
    assert status == 0
    printed = capsys.readouterr().out
    assert printed == accuracy.markdown(pd.read_csv(io.StringIO(
        (tmp_path / SUMMARY_FILE).read_text()), dtype=str, keep_default_na=False))
    assert (tmp_path / ROWS_FILE).read_text() == (validation / ROWS_FILE).read_text()
    names = {p.stem for p in (tmp_path / "figures").glob("*.png")}
    assert names == {"WG39", "WG40", "TK65", "R94", "HD43", "W74"}
    assert png_size(overview) == png_size(validation.parent / "docs" / "accuracy.png")


def test_validate_without_a_table_uses_the_one_in_the_package(validation, tmp_path,
                                                               monkeypatch, capsys):
    # The package's copy (the build tree's, or the installed wheel's) is validation's table.
    shipped = accuracy.measured_table()
    assert "karventolumis" in str(shipped) and shipped.is_file()
    measured = validation / "co2_solubility_measured.csv"
    assert shipped.read_bytes() == measured.read_bytes()
    # Without a table and without --out, everything goes to the current folder.
    monkeypatch.chdir(tmp_path)
    assert run([]) == 0
    assert capsys.readouterr().out == accuracy.markdown(pd.read_csv(
        validation / SUMMARY_FILE, dtype=str, keep_default_na=False))
    for name in (ROWS_FILE, SUMMARY_FILE):
        assert (tmp_path / name).read_text() == (validation / name).read_text(), name
    assert len(list((tmp_path / "figures").glob("*.png"))) == 6


def test_committed_figure_is_a_small_png(source_dir):
    figure = source_dir / "docs" / "accuracy.png"
    width, height = png_size(figure)
    assert width >= 800 and height >= 300
    assert figure.stat().st_size < 150_000


def test_unreadable_table_is_reported(tmp_path, capsys):
    assert run([str(tmp_path / "missing.csv"), "--out", str(tmp_path)]) == 1
    assert "missing.csv" in capsys.readouterr().err
