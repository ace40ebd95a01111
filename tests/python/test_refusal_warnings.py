"""A call of co2_molality* (or co2_mole_fraction*) with the default errors="nan" that gives
NaN for some points says so once, with a RefusedPointWarning (a RuntimeWarning of our own):
the count of such points and the first one's note, in the units given. errors="ignore" is
silent; co2_solubility*, whose statuses are its answer, and evaluate never warn."""

import warnings

import numpy as np
import pandas as pd
import pytest

import karventolumis as kv


def warned(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, [w for w in caught]


@pytest.mark.parametrize("name, call, words", [
    ("positional kelvin", lambda: kv.co2_molality(50, 10, 1.0),
     "co2_molality(): 1 of 1 point refused or stopped, NaN; the first: range: T_K at or "
     "below 272.5"),
    ("celsius notes", lambda: kv.co2_molality(T_C=[25, -5, 300], P_bar=100),
     "co2_molality(): 2 of 3 points refused or stopped, NaN; the first at index (1,): range: "
     "T_C at or below -0.65"),
    ("megapascal notes", lambda: kv.co2_molality(T_C=5, P_MPa=[[1.0], [10.0]]),
     "2 points refused or stopped, NaN; the first at index (1, 0): hydrate: P_MPa at or above "
     "the hydrate pressure"),
    ("math stop", lambda: kv.co2_molality_seawater(300.0, 100.0, [35.0, 1000.0]),
     "co2_molality_seawater(): 1 of 2 points refused or stopped, NaN; the first at index "
     "(1,): M6103 floating-point error: divide by zero ("),
    ("brine", lambda: kv.co2_molality_brine(300.0, 100.0, Na=[1.0, 5.0]),
     "co2_molality_brine(): 1 of 2 points"),
    ("unreadable salinity", lambda: kv.co2_mole_fraction_seawater([1.0, 1.0], [35.0, 1e39]),
     "co2_mole_fraction_seawater(): 1 of 2 points without a mole fraction, NaN, though m_CO2 "
     "is a number; the first at index (1,): m_CO2=1.0, salinity_permil=1e+39"),
])
def test_points_without_a_number_are_warned_of_once_per_call(name, call, words):
    result, caught = warned(call)
    assert np.isnan(result).any(), name
    assert len(caught) == 1, name
    assert issubclass(caught[0].category, kv.RefusedPointWarning), name
    assert issubclass(kv.RefusedPointWarning, RuntimeWarning)
    assert words in str(caught[0].message), (name, str(caught[0].message))
    assert caught[0].filename == __file__, name  # the user's line, not the package's


def test_ignore_and_calls_whose_answer_is_the_status_do_not_warn():
    quiet = [
        lambda: kv.co2_molality(50, 10, 1.0, errors="ignore"),
        lambda: kv.co2_molality(300, 100, 1.0),
        lambda: kv.co2_molality_seawater(300.0, 100.0, 1000.0, errors="ignore"),
        lambda: kv.co2_solubility(T_C=[-5, 25, 300], P_bar=100),
        lambda: kv.co2_solubility_seawater(300.0, 100.0, [35.0, 1000.0]),
        lambda: kv.co2_mole_fraction([np.nan, 1.0], 1.0),  # its molality's call warned
        lambda: kv.co2_mole_fraction_seawater([1.0], [1e39], errors="ignore"),
        lambda: kv.evaluate(pd.DataFrame({"function": [1, 1], "T_K": [50.0, 300.0],
                                          "P_bar": [100.0, 100.0], "m_NaCl": [0.0, 0.0]})),
    ]
    for i, call in enumerate(quiet):
        _, caught = warned(call)
        assert caught == [], (i, [str(w.message) for w in caught])


def test_the_warning_can_be_filtered_by_its_class():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        warnings.filterwarnings("ignore", category=kv.RefusedPointWarning)
        assert np.isnan(kv.co2_molality(50, 10))
    with warnings.catch_warnings():
        warnings.simplefilter("error", category=kv.RefusedPointWarning)
        with pytest.raises(kv.RefusedPointWarning):
            kv.co2_molality(50, 10)
