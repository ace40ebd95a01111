"""Solubility figures: what the lines hold (the package's values, gaps where refused, the
limit marks), the axes' labels, the plot command's files and table, and its refusals."""

import io
import os
import pathlib
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import numpy as np
import pandas as pd
import pytest

import karventolumis
from karventolumis import plot
from karventolumis.decimal_values import ValueListError, celsius_to_kelvin, parse_value_list


def curves(figure):
    return [line for line in figure.axes[0].lines if line.get_gid() == "curve"]


def marks(figure, limit):
    return [line for line in figure.axes[0].lines if line.get_gid() == f"{limit} limit"]


def assert_same(actual, expected):
    """Equal to the bit, NaN where NaN."""
    np.testing.assert_array_equal(np.asarray(actual, dtype=float), expected)


PRESSURES = np.arange(1.0, 301.0, 1.0)


def test_isotherms_hold_the_package_values_with_gaps_where_refused():
    # 0 and 10 C end at the hydrate pressure; 200 C starts above the vapour pressure.
    figure = plot.isotherms(T_C=[0, 10, 200], P_bar=PRESSURES,
                            solutions=[plot.water(), plot.nacl(2), plot.seawater(35)])
    lines = curves(figure)
    assert len(lines) == 9
    expected = {
        "water": lambda T: karventolumis.co2_molality(T, PRESSURES, 0),
        "NaCl 2 mol/kg": lambda T: karventolumis.co2_molality(T, PRESSURES, 2),
        "seawater S = 35 ‰": lambda T: karventolumis.co2_molality_seawater(T, PRESSURES, 35),
    }
    index = 0
    for solution, molality in expected.items():
        for celsius, kelvin in (("0", 273.15), ("10", 283.15), ("200", 473.15)):
            line = lines[index]
            index += 1
            assert line.get_label() == f"{celsius} °C, {solution}"
            assert_same(line.get_xdata(), PRESSURES)
            assert_same(line.get_ydata(), molality(kelvin))
    water_0C, water_200C = lines[0].get_ydata(), lines[2].get_ydata()
    assert np.isnan(water_0C[-1]) and np.isnan(water_200C[0])  # gaps, never zeros
    assert np.all(np.asarray(figure.axes[0].lines[0].get_ydata())[~np.isnan(water_0C)] > 0)

    # The hydrate end is marked on the last computed point of each cold isotherm, the
    # vapour end on the first point of the hot one.
    hydrate = marks(figure, "hydrate")
    assert len(hydrate) == 6
    last = np.flatnonzero(~np.isnan(water_0C))[-1]
    assert_same(hydrate[0].get_xdata(), [PRESSURES[last]])
    assert karventolumis.co2_solubility(273.15, PRESSURES[last + 1]).status == "hydrate"
    vapour = marks(figure, "vapour")
    first = np.flatnonzero(~np.isnan(water_200C))[0]
    assert_same(vapour[0].get_xdata(), [PRESSURES[first]])
    legend = [text.get_text() for text in figure.axes[0].get_legend().get_texts()]
    assert "curve ends: CO$_2$ hydrate limit" in legend
    assert "curve ends: vapour pressure of water" in legend


def test_axis_labels_name_quantity_and_unit():
    cases = {
        "isotherms in K and bar": (plot.isotherms(T_K=[300], P_bar=[10, 20]), "(bar)"),
        "isotherms in MPa": (plot.isotherms(T_K=[300], P_MPa=[1, 2]), "(MPa)"),
        "isobars in K": (plot.isobars(T_K=[300, 310], P_bar=[10]), "temperature $T$ (K)"),
        "isobars in C": (plot.isobars(T_C=[30, 40], P_bar=[10]), "temperature $T$ (°C)"),
        "NaCl curves": (plot.salt_curves(T_K=[300], P_bar=[10], m_NaCl=[0, 1]),
                        "NaCl molality (mol/kg water)"),
        "salinity curves": (plot.salt_curves(T_K=[300], P_bar=[10], salinity_permil=[0, 35]),
                            "salinity (‰"),
    }
    for name, (figure, x_label) in cases.items():
        ax = figure.axes[0]
        assert x_label in ax.get_xlabel(), name
        assert "molality" in ax.get_ylabel() and "(mol/kg water)" in ax.get_ylabel(), name


def test_celsius_and_megapascal_are_converted_as_typed_decimals():
    figure = plot.isobars(T_C=[0.2, 25.7], P_MPa=[0.3], solutions=plot.water())
    line = curves(figure)[0]
    assert_same(line.get_xdata(), [0.2, 25.7])
    assert_same(line.get_ydata(), karventolumis.co2_molality([273.35, 298.85], 3.0, 0))
    assert line.get_label() == "0.3 MPa, water"
    table = figure.karventolumis_table
    assert list(table["T_K"]) == ["273.35", "298.85"] and list(table["P_bar"]) == ["3", "3"]


def test_salt_curves_one_per_temperature_and_pressure_with_range_gaps():
    salt = np.arange(0, 5.01, 0.25)  # 4.5 and above are outside the model's range
    figure = plot.salt_curves(T_K=[300, 350], P_bar=[50, 200], m_NaCl=salt)
    lines = curves(figure)
    assert [line.get_label() for line in lines] == [
        "300 K, 50 bar", "300 K, 200 bar", "350 K, 50 bar", "350 K, 200 bar"]
    for line, (T, P) in zip(lines, [(300, 50), (300, 200), (350, 50), (350, 200)]):
        assert_same(line.get_ydata(), karventolumis.co2_molality(T, P, salt))
    assert np.all(np.isnan(lines[0].get_ydata()[salt >= 4.5]))
    assert not marks(figure, "hydrate") and not marks(figure, "vapour")  # range ends unmarked

    figure = plot.salt_curves(T_C=[25], P_bar=[1.01325], salinity_permil=[0, 20, 35, 40])
    assert_same(curves(figure)[0].get_ydata(),
                karventolumis.co2_molality_seawater(298.15, 1.01325, [0, 20, 35, 40]))


def test_drawing_into_given_axes_keeps_earlier_curves_and_their_table():
    from matplotlib.figure import Figure

    ax = Figure().add_subplot()
    plot.isotherms(T_K=[320], P_bar=[10, 100], ax=ax)
    figure = plot.isotherms(T_K=[420], P_bar=[50, 500, 1000], ax=ax)
    assert figure is ax.figure and len(curves(figure)) == 2
    assert len(figure.karventolumis_table) == 5
    assert ax.get_ylim()[1] > np.nanmax(curves(figure)[1].get_ydata())  # the top follows


@pytest.mark.parametrize("call, message", [
    (lambda: plot.isotherms(T_K=[300], T_C=[20], P_bar=[1]), "give the temperature once"),
    (lambda: plot.isotherms(T_K=[300]), "give the pressure once"),
    (lambda: plot.isotherms(T_K=[], P_bar=[1]), "T_K has no values"),
    (lambda: plot.isobars(T_K=[300, np.inf], P_bar=[1]), "finite"),
    (lambda: plot.isotherms(T_K=[300], P_bar=[1], solutions=["water"]), "solutions must"),
    (lambda: plot.salt_curves(T_K=[300], P_bar=[1]), "give the salt axis once"),
])
def test_refused_arguments(call, message):
    with pytest.raises((TypeError, ValueError), match=message):
        call()


@pytest.mark.parametrize("text, values", [
    ("0:1:0.1", ["0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"]),
    ("0:1:0.3", ["0", "0.3", "0.6", "0.9"]),                 # END not reached exactly
    ("5:-5:-5, 7", ["5", "0", "-5", "7"]),                    # falling, then a number
    ("273.15:273.16:0.005", ["273.15", "273.155", "273.16"]),
    ("1e2:3e2:1E2", ["100", "200", "300"]),
    ("2.50", ["2.50"]),                                       # a number keeps its text
])
def test_value_lists_are_decimals_read_as_typed(text, values):
    parsed = parse_value_list(text)
    assert [t for t, _ in parsed] == values
    assert [v for _, v in parsed] == [float(t) for t in values]


@pytest.mark.parametrize("text, message", [
    ("1,,2", "empty item"), ("1:2", "not a range"), ("1:2:0", "step is zero"),
    ("1:2:-1", "leads away"), ("abc", "not a plain decimal"), ("1:x:1", "not a plain decimal"),
    ("inf", "not a plain decimal"), ("0:1e7:1", "more than"),
    ("0:1e36:1", "more than 36 significant digits"),
])
def test_value_list_errors(text, message):
    with pytest.raises(ValueListError, match=message):
        parse_value_list(text)


def test_celsius_conversion_is_exact_in_decimal():
    assert celsius_to_kelvin("0.2") == "273.35" and celsius_to_kelvin("-273.15") == "0"
    # Exact however small: the library's rule has no digit budget of its own.
    assert celsius_to_kelvin("1e-300") == "273.15" + "0" * 297 + "1"
    with pytest.raises(ValueListError, match="cannot be converted"):
        celsius_to_kelvin("1e999")


def run_plot(*arguments, cwd):
    # The package that this test imported, wherever the command runs.
    package_parent = pathlib.Path(karventolumis.__file__).resolve().parents[1]
    environment = {**os.environ, "PYTHONPATH": str(package_parent)}
    return subprocess.run([sys.executable, "-m", "karventolumis", "plot", *arguments],
                          cwd=cwd, env=environment, capture_output=True, text=True,
                          timeout=120)


def plot_in_process(arguments, cwd, capsys, monkeypatch):
    """(exit status, standard error) of the plot command run in this process."""
    from karventolumis.__main__ import main

    monkeypatch.chdir(cwd)
    try:
        status = main(["plot", *arguments])
    except SystemExit as stop:  # argparse's refusals
        status = stop.code
    return status, capsys.readouterr().err


def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


def test_command_writes_png_svg_and_pdf_of_the_requested_size(tmp_path):
    common = ["--function", "1", "--m_NaCl", "0,1", "--T_C", "10,50", "--P_bar", "1:300:5",
              "--size", "6x4", "--dpi", "50"]
    for name in ("curves.png", "curves.svg", "curves.pdf"):
        done = run_plot("isotherms", *common, "-o", name, cwd=tmp_path)
        assert done.returncode == 0, done.stderr
    assert png_size(tmp_path / "curves.png") == (300, 200)
    svg = ElementTree.parse(tmp_path / "curves.svg").getroot()
    assert svg.tag == "{http://www.w3.org/2000/svg}svg"
    assert (svg.get("width"), svg.get("height")) == ("432pt", "288pt")  # 6 x 4 inches
    assert (tmp_path / "curves.pdf").read_bytes()[:5] == b"%PDF-"


def test_command_table_has_the_batch_columns_and_the_batch_programs_numbers(tmp_path, batch):
    done = run_plot("isobars", "--function", "1,2", "--m_NaCl", "0", "--salinity_permil", "35",
                    "--T_C", "-1:260:0.5", "--P_MPa", "0.1,5", "-o", "isobars.png",
                    "--csv", "isobars.csv", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    table = (tmp_path / "isobars.csv").read_text()
    frame = pd.read_csv(io.StringIO(table), dtype=str, keep_default_na=False)
    assert list(frame.columns) == list(plot.TABLE_COLUMNS)
    assert len(frame) == 2 * 2 * 523
    assert frame["T_K"].iloc[2] == "273.15" and frame["P_bar"].iloc[0] == "1"
    assert {"ok", "vapour", "hydrate", "range"} <= set(frame["status"])
    assert (frame["m_CO2"] == "").equals(frame["status"] != "ok")
    # The batch program given the table's input columns computes the same molalities.
    inputs = frame.drop(columns=["m_CO2", "status", "note"]).to_csv(index=False)
    status, out, err = batch(inputs)
    assert status == 0, err
    computed = pd.read_csv(io.StringIO(out), dtype=str, keep_default_na=False)
    assert computed["m_CO2"].equals(frame["m_CO2"])
    assert computed["status"].equals(frame["status"])
    assert computed["note"].equals(frame["note"])


def test_command_makes_salt_curves(tmp_path, capsys, monkeypatch):
    status, err = plot_in_process(
        ["salt", "--function", "2", "--salinity_permil", "0:40:5", "--T_K", "300", "--P_bar",
         "10,100", "-o", "salt.svg", "--csv", "salt.csv"], tmp_path, capsys, monkeypatch)
    assert status == 0, err
    frame = pd.read_csv(tmp_path / "salt.csv", dtype=str, keep_default_na=False)
    assert list(frame["salinity_permil"][:3]) == ["0", "5", "10"] and len(frame) == 18


@pytest.mark.parametrize("arguments, message", [
    (["isotherms", "--T_K", "300", "--P_bar", "1", "-o", "x.gif"], "must end in .png"),
    (["isotherms", "--function", "2", "--T_K", "300", "--P_bar", "1", "-o", "x.png"],
     "function 2 needs --salinity_permil"),
    (["isotherms", "--m_NaCl", "0", "--salinity_permil", "3", "--T_K", "300", "--P_bar", "1",
      "-o", "x.png"], "--salinity_permil is not read by function 1"),
    (["isotherms", "--function", "4", "--T_K", "300", "--P_bar", "1", "-o", "x.png"],
     "is no function"),
    (["isotherms", "--m_NaCl", "0", "--T_K", "300", "--P_bar", "1:10:0", "-o", "x.png"],
     "--P_bar: .* the step is zero"),
    (["salt", "--function", "1,2", "--m_NaCl", "0,1", "--salinity_permil", "0", "--T_K", "300",
      "--P_bar", "1", "-o", "x.png"], "salt curves take one --function"),
    (["isobars", "--m_NaCl", "0", "--T_K", "300", "--T_C", "20", "--P_bar", "1", "-o",
      "x.png"], "not allowed with argument"),
    (["isobars", "--m_NaCl", "0", "--T_K", "300", "--P_bar", "1", "-o", "x.png", "--size",
      "0x5"], "--size"),
])
def test_command_refuses_what_makes_no_figure(tmp_path, capsys, monkeypatch, arguments, message):
    status, err = plot_in_process(arguments, tmp_path, capsys, monkeypatch)
    assert status == 2
    assert re.search(message, err), err
    assert not (tmp_path / "x.png").exists()


def test_command_reports_an_unwritable_file(tmp_path, capsys, monkeypatch):
    status, err = plot_in_process(["isotherms", "--m_NaCl", "0", "--T_K", "300", "--P_bar",
                                   "1,2", "-o", str(tmp_path / "missing" / "x.png")],
                                  tmp_path, capsys, monkeypatch)
    assert status == 1 and "No such file" in err
