"""T_C= and P_MPa= convert each number as the batch program converts the same number typed
as text: on the decimal it prints as, exactly, rounded once. So the keyword functions, a
frame's number columns, the figures and the batch program give the same double."""

import csv
import io

import numpy as np
import pandas as pd
import pytest

import karventolumis as kv
from karventolumis import _core

# The one-decimal temperatures 10.7 to 259.9 degrees Celsius, each the double of its text.
ONE_DECIMAL_T_C = [float(f"{tenths // 10}.{tenths % 10}") for tenths in range(107, 2600)]


def kelvin_of_text(t_C):
    """The kelvin double of the Celsius number's shortest text, by the text rule."""
    values, errors = _core.parse_texts([repr(float(t_C))], "T_C")
    assert errors[0] == 0
    return float(values[0])


def bar_of_text(p_MPa):
    values, errors = _core.parse_texts([repr(float(p_MPa))], "P_MPa")
    assert errors[0] == 0
    return float(values[0])


def batch_molalities(batch, rows):
    status, out, err = batch("function,T_C,P_MPa,m_NaCl\n" + "".join(rows))
    assert status == 0, err
    return [(r["m_CO2"], r["status"]) for r in csv.DictReader(io.StringIO(out))]


def test_the_issues_example_gives_the_batch_programs_double(batch):
    assert kv.co2_molality(T_C=259.7, P_MPa=10, m_NaCl=1.0) == 0.48040851576278804
    assert batch_molalities(batch, ["1,259.7,10,1\n"]) == [("0.48040851576278804", "ok")]


def test_every_one_decimal_temperature_gives_the_batch_programs_molality(batch):
    rows = [f"1,{t!r},10,1\n" for t in ONE_DECIMAL_T_C]
    from_batch = batch_molalities(batch, rows)
    molality = kv.co2_molality(T_C=ONE_DECIMAL_T_C, P_MPa=10, m_NaCl=1.0)
    assert len(from_batch) == len(ONE_DECIMAL_T_C) == 2493
    from_python = [(repr(float(m)), "ok") if not np.isnan(m) else ("", "?") for m in molality]
    differing = [t for t, a, b in zip(ONE_DECIMAL_T_C, from_python, from_batch) if a != b]
    assert differing == []
    # The same points in double arithmetic miss many of them: the sweep can tell the rules apart.
    binary = kv.co2_molality(np.array(ONE_DECIMAL_T_C) + 273.15, 100.0, 1.0)
    assert np.count_nonzero(binary != molality) > 100


@pytest.mark.parametrize("name, T_C, P_MPa", [
    ("one decimal", [0.1, 25.3, 76.9, 259.9], [0.5, 10.1, 20.01, 199.9]),
    ("many decimals", [0.01, 25.37, 30.01, 123.456789012345], [0.123, 20.01, 55.55555, 1.1e-2]),
    ("zeros and negatives", [0.0, -0.0, -0.5, -273.15], [0.0, -0.0, 10.0, -1.5]),
    ("random", list(np.random.default_rng(30).uniform(-10, 270, 40)),
     list(np.random.default_rng(31).uniform(0, 210, 40))),
])
def test_numbers_in_celsius_and_megapascal_convert_as_their_text(name, T_C, P_MPa):
    T_C = np.array(T_C)
    P_MPa = np.array(P_MPa)[:, None]
    expected_K = np.array([kelvin_of_text(t) for t in T_C])
    expected_bar = np.array([[bar_of_text(p)] for p in P_MPa[:, 0]])
    np.testing.assert_array_equal(_core.kelvin_of_celsius(T_C), expected_K)
    np.testing.assert_array_equal(_core.bar_of_megapascal(P_MPa), expected_bar)
    np.testing.assert_array_equal(
        kv.co2_molality(T_C=T_C, P_MPa=P_MPa, m_NaCl=1.0, errors="ignore"),
        kv.co2_molality(expected_K, expected_bar, 1.0, errors="ignore"))
    seawater = kv.co2_solubility_seawater(T_C=T_C, P_bar=100.0, salinity_permil=35.0)
    np.testing.assert_array_equal(
        seawater.molality, kv.co2_molality_seawater(expected_K, 100.0, 35.0, errors="ignore"))


def test_nan_and_infinities_keep_their_meaning():
    converted = _core.kelvin_of_celsius(np.array([np.nan, np.inf, -np.inf]))
    assert np.isnan(converted[0]) and list(converted[1:]) == [np.inf, -np.inf]
    assert list(_core.bar_of_megapascal(np.array([np.inf, 1e308]))) == [np.inf, np.inf]
    result = kv.co2_solubility(T_C=[np.nan, np.inf], P_MPa=10)
    assert list(result.status) == ["M6101 floating-point error: invalid", "range"]


def test_number_columns_of_a_frame_convert_as_text_columns_do():
    T_C = ONE_DECIMAL_T_C[::7] + [0.01, 30.01, 25.37]
    P_MPa = [10.0, 20.01, 0.55] * (len(T_C) // 3) + [10.0] * (len(T_C) % 3)
    numbers = pd.DataFrame({"function": 1, "T_C": T_C, "P_MPa": P_MPa, "m_NaCl": 1.0})
    texts = numbers.astype(str)
    from_numbers = kv.evaluate(numbers)
    from_texts = kv.evaluate(texts)
    np.testing.assert_array_equal(from_numbers["m_CO2"], from_texts["m_CO2"])
    assert list(from_numbers["status"]) == list(from_texts["status"])
    np.testing.assert_array_equal(
        from_numbers["m_CO2"], kv.co2_molality(T_C=T_C, P_MPa=P_MPa, m_NaCl=1.0))
