"""Calls on plain numbers go straight to the compiled loops; they must give what the array
path gives for the same point as 0-d arrays: the same doubles bit for bit, the same
warnings (text, category, the user's line), the same errors. And the statuses and notes of
array calls, kept as small integers with a table of texts, must behave as arrays of str."""

import warnings

import numpy as np
import pandas as pd
import pytest

import karventolumis as kv
from karventolumis import saturation, solubility

BRINE = {"Na": 1.2, "K": 0.02, "Mg": 0.05, "Ca": 0.03, "Cl": 1.34, "SO4": 0.02}

# (name, function, positional arguments, keyword arguments)
CASES = [
    ("kelvin and bar", kv.co2_molality, (), {"T_K": 323.15, "P_bar": 100, "m_NaCl": 1}),
    ("integers", kv.co2_molality, (323, 100, 1), {}),
    ("numpy float64", kv.co2_molality, (np.float64(323.15), np.float64(100.0)), {}),
    ("celsius and MPa on their digits", kv.co2_molality, (),
     {"T_C": 30.01, "P_MPa": 20.01, "m_NaCl": 0.5}),
    ("seawater", kv.co2_molality_seawater, (298.15, 50.0, 35.0), {}),
    ("brine", kv.co2_molality_brine, (373.15, 200.0), BRINE),
    ("refused, warned", kv.co2_molality, (), {"T_C": 300, "P_bar": 100}),
    ("hydrate in MPa, warned", kv.co2_molality, (), {"T_C": 5, "P_MPa": 10.0}),
    ("refused, ignored", kv.co2_molality, (600.0, 100.0), {"errors": "ignore"}),
    ("refused, raised", kv.co2_molality, (), {"T_C": 300, "P_bar": 100, "errors": "raise"}),
    ("math stop, warned", kv.co2_molality_seawater, (300.0, 100.0, 1000.0), {}),
    ("math stop, raised", kv.co2_molality_seawater, (300.0, 100.0, 1000.0),
     {"errors": "raise"}),
    ("unreadable salinity", kv.co2_molality_seawater, (300.0, 100.0, 1e39), {}),
    ("unknown errors option", kv.co2_molality, (323.15, 100.0), {"errors": "warn"}),
    ("bad thread count", kv.co2_molality, (323.15, 100.0), {"threads": 0}),
    ("both temperatures", kv.co2_molality, (323.15, 100.0), {"T_C": 50.0}),
    ("no pressure", kv.co2_molality, (323.15,), {}),
    ("missing salinity", kv.co2_molality_seawater, (323.15, 100.0), {}),
    ("a truth value", kv.co2_molality, (True, 100.0), {}),
    ("an int beyond int64", kv.co2_molality, (10 ** 30, 100.0), {}),
    ("saturation", kv.co2_saturation_pressure, (323.15,), {"m_CO2": 0.5, "m_NaCl": 1.0}),
    ("saturation in celsius", kv.co2_saturation_pressure_seawater, (),
     {"T_C": 25, "m_CO2": 0.3, "salinity_permil": 35}),
    ("saturation of a brine", kv.co2_saturation_pressure_brine, (373.15,),
     {"m_CO2": 0.5, **BRINE}),
    ("saturation without an answer", kv.co2_saturation_pressure, (323.15,), {"m_CO2": 10.0}),
    ("saturation raised", kv.co2_saturation_pressure, (323.15,),
     {"m_CO2": 10.0, "errors": "raise"}),
    ("solubility", kv.co2_solubility, (323.15, 100.0, 1.0), {}),
    ("solubility refused in celsius", kv.co2_solubility, (), {"T_C": 300, "P_MPa": 10}),
    ("solubility of a math stop", kv.co2_solubility_seawater, (300.0, 100.0, 1000.0), {}),
    ("solubility of a brine", kv.co2_solubility_brine, (273.15, 100.0), BRINE),
]
NUMBERS = (int, float)
OPTIONS = ("threads", "errors")


def zero_d(value):
    """A plain number as a 0-d array, which takes the array path."""
    if isinstance(value, NUMBERS) and not isinstance(value, bool) and abs(value) < 2 ** 63:
        return np.asarray(value, dtype=np.float64 if isinstance(value, float) else np.int64)
    return value


def shown(value):
    """A result as exact text: doubles by their bits, with their Python types."""
    if isinstance(value, kv.Co2Solubility):
        return tuple(shown(getattr(value, name)) for name in (
            "molality", "status", "note", "code", "ok", "limit", "value", "stop_number",
            "mole_fraction", "grams_per_kg_water")) + (repr(value),)
    if isinstance(value, float):
        return ("float", np.float64(value).tobytes().hex())
    return (type(value).__name__, repr(value))


def outcome(function, args, keywords, wrap):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            result = shown(function(*map(wrap, args), **{
                k: v if k in OPTIONS else wrap(v) for k, v in keywords.items()}))
        except Exception as error:  # the error is part of the outcome compared
            result = (type(error).__name__, str(error), getattr(error, "note", None))
    return result, [(w.category, str(w.message), w.filename, w.lineno) for w in caught]


@pytest.mark.parametrize("name, function, args, keywords", CASES, ids=[c[0] for c in CASES])
def test_plain_numbers_give_what_the_array_path_gives(name, function, args, keywords):
    plain = outcome(function, args, keywords, lambda v: v)
    array = outcome(function, args, keywords, zero_d)
    assert plain == array


def _array_path_forbidden(*args, **keywords):
    raise AssertionError("the array path was taken for plain numbers")


@pytest.mark.parametrize("name, function, args, keywords", [
    c for c in CASES if c[0] in ("kelvin and bar", "integers", "numpy float64",
                                 "celsius and MPa on their digits", "seawater", "brine",
                                 "refused, ignored", "saturation", "saturation in celsius",
                                 "saturation of a brine", "solubility",
                                 "solubility refused in celsius", "solubility of a brine")],
    ids=lambda c: c if isinstance(c, str) else "")
def test_plain_numbers_take_the_compiled_path(monkeypatch, name, function, args, keywords):
    expected = shown(function(*args, **keywords))
    monkeypatch.setattr(solubility, "_molality", _array_path_forbidden)
    monkeypatch.setattr(solubility, "_evaluate", _array_path_forbidden)
    monkeypatch.setattr(saturation, "_saturation", _array_path_forbidden)
    assert shown(function(*args, **keywords)) == expected


# Points of every kind of status and several notes, on a 2-d grid.
GRID = {"T_C": np.array([[-5.0, 25.0, 300.0], [25.0, 25.0, 5.0]]),
        "P_bar": np.array([[100.0, 100.0, 100.0], [0.01, 2500.0, 100.0]])}


def test_statuses_and_notes_are_small_integers_that_behave_as_arrays_of_str():
    result = kv.co2_solubility(**GRID)
    # The words point by point from calls on plain numbers, the truth the arrays must match.
    points = [kv.co2_solubility(T_C=t, P_bar=p) for t, p in zip(GRID["T_C"].flat,
                                                                 GRID["P_bar"].flat)]
    for name in ("status", "note"):
        texts = getattr(result, name)
        expected = np.array([getattr(p, name) for p in points], dtype=object).reshape(2, 3)
        assert texts.index.dtype.kind == "u" and texts.index.itemsize == 1, name
        assert repr(texts) == repr(expected) and str(texts) == str(expected), name
        assert texts.shape == expected.shape and len(texts) == 2, name
        assert texts.tolist() == expected.tolist(), name
        assert texts[1, 2] == expected[1, 2] and type(texts[1, 2]) is str, name
        assert texts[1].tolist() == expected[1].tolist(), name
        assert [row.tolist() for row in texts] == expected.tolist(), name
        assert list(texts.ravel()) == list(expected.ravel()), name
        assert texts.ravel()[::2].tolist() == expected.ravel()[::2].tolist(), name
        for word in ("ok", "", "range", "T_C at or above 260.05", "no such words"):
            np.testing.assert_array_equal(texts == word, expected == word, err_msg=name)
            np.testing.assert_array_equal(word != texts, word != expected, err_msg=name)
            np.testing.assert_array_equal(texts < word, expected < word, err_msg=name)
            assert (word in texts) == (word in expected), (name, word)
        np.testing.assert_array_equal(texts == texts.T.T, np.ones((2, 3), dtype=bool))
        np.testing.assert_array_equal(np.unique(texts), np.unique(expected))
        np.testing.assert_array_equal(np.asarray(texts), expected)
    assert set(result.status.ravel().tolist()) == {"ok", "range", "vapour", "hydrate"}
    assert repr(result) == "Co2Solubility(shape=(2, 3), {range: 3, ok: 1, vapour: 1, hydrate: 1})"


def test_a_frames_statuses_and_notes_are_categories_of_the_same_texts():
    frame = pd.DataFrame({"function": [1, 1, 1, 2, 1],
                          "T_C": [25.0, 300.0, 25.0, 25.0, None],
                          "P_bar": [100.0, 100.0, 0.01, 100.0, 100.0],
                          "m_NaCl": [1.0, 0.0, 0.0, None, 0.0],
                          "salinity_permil": [None, None, None, 1000.0, None]})
    result = kv.evaluate(frame)
    assert result["status"].dtype == "category" and result["note"].dtype == "category"
    rows = [kv.co2_solubility_seawater(T_C=25.0, P_bar=100.0, salinity_permil=1000.0)
            if f == 2 else kv.co2_solubility(T_C=t, P_bar=p, m_NaCl=m)
            for f, t, p, m in zip(frame.function, frame.T_C, frame.P_bar, frame.m_NaCl)]
    assert result["status"].tolist()[:4] == [r.status for r in rows[:4]]
    assert result["note"].tolist()[:4] == [r.note for r in rows[:4]]
    assert (result["status"].iloc[4], result["note"].iloc[4]) == ("malformed", "T_C: no value")
    # Sorted as the texts sort.
    assert result.sort_values("status")["status"].tolist() == sorted(result["status"].tolist())
    assert list(result["status"].cat.categories) == sorted(set(result["status"]))
