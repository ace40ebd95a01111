"""Outcomes of array calls: statuses with the library's words and notes, NaN where there is
no molality, errors='raise', derived quantities, and results that do not depend on the
number of threads."""

import numpy as np
import pytest

import karventolumis as k

# name, function, keyword arguments, status, note
POINTS = [
    ("ok", k.co2_solubility, dict(T_K=300.0, P_bar=100.0), "ok", ""),
    ("too_hot", k.co2_solubility, dict(T_K=550.0, P_bar=100.0), "range",
     "T_K at or above 533.2"),
    # A note speaks in the units the temperature and pressure were given in.
    ("too_cold_in_celsius", k.co2_solubility, dict(T_C=-1.0, P_bar=100.0), "range",
     "T_C at or below -0.65"),
    ("too_hot_in_celsius", k.co2_solubility, dict(T_C=300.0, P_bar=100.0), "range",
     "T_C at or above 260.05"),
    ("hydrate_in_megapascal", k.co2_solubility, dict(T_C=5.0, P_MPa=10.0), "hydrate",
     "P_MPa at or above the hydrate pressure 2.241 MPa"),
    ("too_much_salt", k.co2_solubility, dict(T_K=300.0, P_bar=100.0, m_NaCl=4.5), "range",
     "m_NaCl at or above 4.5"),
    ("too_salty_seawater", k.co2_solubility_seawater,
     dict(T_K=300.0, P_bar=100.0, salinity_permil=213.0), "range",
     "NaCl-equivalent molality of the salinity at or above 4.5"),
    ("too_many_cations", k.co2_solubility_brine, dict(T_K=300.0, P_bar=100.0, Na=4.0, Ca=0.5),
     "range", "Na+K+Mg+Ca at or above 4.5"),
    ("below_vapour_pressure", k.co2_solubility, dict(T_K=373.15, P_MPa=0.1), "vapour",
     "P_MPa at or below the vapour pressure 0.102 MPa"),
    ("above_hydrate_pressure", k.co2_solubility_brine,
     dict(T_K=275.0, P_bar=50.0, Na=1.0, Cl=1.0), "hydrate",
     "P_bar at or above the hydrate pressure 15.2 bar"),
    ("salinity_1000", k.co2_solubility_seawater,
     dict(T_K=300.0, P_bar=100.0, salinity_permil=1000.0), "M6103 floating-point error: "
     "divide by zero", ""),
    ("sulfate_overflow", k.co2_solubility_brine, dict(T_K=300.0, P_bar=100.0, SO4=1e5),
     "M6203 exp: OVERFLOW error", ""),
    ("salinity_beyond_single_precision", k.co2_solubility_seawater,
     dict(T_K=300.0, P_bar=100.0, salinity_permil=1e39), "malformed",
     "salinity_permil beyond the single-precision range, in which it is read"),
    ("nan_temperature", k.co2_solubility, dict(T_K=np.nan, P_bar=100.0),
     "M6101 floating-point error: invalid", ""),
    ("infinite_temperature", k.co2_solubility, dict(T_K=np.inf, P_bar=100.0), "range",
     "T_K at or above 533.2"),
    ("minus_infinite_pressure", k.co2_solubility, dict(T_K=300.0, P_bar=-np.inf), "vapour",
     "P_bar at or below the vapour pressure 0.03547 bar"),
    ("infinite_pressure", k.co2_solubility, dict(T_K=300.0, P_bar=np.inf), "range",
     "P_bar at or above 2001"),
]


@pytest.mark.parametrize("name, function, arguments, status, note", POINTS,
                         ids=[p[0] for p in POINTS])
def test_status_and_note_of_a_point(name, function, arguments, status, note):
    result = function(**arguments)
    assert (result.status, result.note) == (status, note)
    assert result.ok == (status == "ok")
    assert np.isnan(result.molality) != result.ok
    molality, words = result
    assert words == status
    refused = status in ("range", "vapour", "hydrate")
    assert np.isnan(result.limit) != refused and np.isnan(result.value) != refused


def test_array_calls_keep_every_point_in_its_place():
    T_K = np.array([[300.0, 550.0, 373.15], [280.0, np.nan, 300.0]])
    P_bar = np.array([[100.0, 100.0, 1.0], [100.0, 100.0, 2001.0]])
    result = k.co2_solubility(T_K, P_bar)
    assert result.status.tolist() == [["ok", "range", "vapour"],
                                      ["hydrate", "M6101 floating-point error: invalid",
                                       "range"]]
    assert result.note[1, 2] == "P_bar at or above 2001"
    assert (result.limit[1, 2], result.value[1, 2]) == (2001.0, 2001.0)
    np.testing.assert_array_equal(result.ok, result.status == "ok")
    np.testing.assert_array_equal(k.co2_molality(T_K, P_bar), result.molality)
    assert np.isnan(result.molality[~result.ok]).all()


def test_errors_raise_names_the_input_and_the_limit():
    with pytest.raises(k.InputRefused) as refused:
        k.co2_molality(550.0, 100.0, 1.0, errors="raise")
    message = str(refused.value)
    assert "T_K=550.0" in message and "m_NaCl=1.0" in message and "533.2" in message
    assert (refused.value.status, refused.value.index) == ("range", None)
    assert refused.value.limit == np.float32(533.2) and refused.value.value == 550.0

    with pytest.raises(k.InputRefused, match="T_C=120.0.*vapour pressure") as refused:
        k.co2_molality(T_C=[25.0, 120.0], P_bar=1.0, errors="raise")
    assert refused.value.index == (1,) and refused.value.inputs["T_K"] == 120.0 + 273.15

    with pytest.raises(k.MathStop, match="M6103 floating-point error: divide by zero") as stop:
        k.co2_molality_seawater(300.0, 100.0, [[35.0, 1000.0]], errors="raise")
    assert stop.value.index == (0, 1) and isinstance(stop.value, ArithmeticError)
    assert k.co2_molality(300.0, [100.0, 200.0], errors="raise").shape == (2,)


def test_derived_quantities_follow_their_formulas():
    m_NaCl = np.array([0.0, 1.0, 2.0])
    result = k.co2_solubility(T_K=[[300.0], [550.0]], P_bar=100.0, m_NaCl=m_NaCl)
    m = result.molality
    np.testing.assert_allclose(result.grams_per_kg_water, m * 44.009, rtol=1e-15)
    np.testing.assert_allclose(result.mole_fraction, m / (m + 1000.0 / 18.015 + 2 * m_NaCl),
                               rtol=1e-15)
    assert np.isnan(result.mole_fraction[1]).all()
    np.testing.assert_array_equal(k.co2_mole_fraction(m, m_NaCl), result.mole_fraction)
    np.testing.assert_array_equal(k.co2_grams_per_kg_water(m), result.grams_per_kg_water)

    brine = k.co2_solubility_brine(300.0, 100.0, Na=1.0, K=0.1, Mg=0.2, Ca=0.3, Cl=1.5, SO4=0.4)
    ions = 1.0 + 0.1 + 0.2 + 0.3 + 1.5 + 0.4
    assert brine.mole_fraction == pytest.approx(
        brine.molality / (brine.molality + 1000.0 / 18.015 + ions), rel=1e-15)
    assert k.co2_mole_fraction_brine(brine.molality, 1.0, 0.1, 0.2, 0.3, 1.5, 0.4) == \
        brine.mole_fraction
    # Seawater's ions come from the salinity: more salt, more ions, a smaller fraction of
    # the same molality; none at all is pure water.
    assert k.co2_mole_fraction_seawater(1.0, 35.0) < k.co2_mole_fraction_seawater(1.0, 0.0)
    assert k.co2_mole_fraction_seawater(1.0, 0.0) == k.co2_mole_fraction(1.0)


@pytest.mark.parametrize("shape", [(300_001,), (3, 70_001), (70_001, 2, 2)])
def test_thread_counts_give_identical_results(shape):
    rng = np.random.default_rng(7)
    T_K = rng.uniform(265.0, 540.0, shape)  # some out of range, some cold
    P_bar = rng.uniform(-10.0, 2100.0, shape)
    salinity = rng.choice([0.0, 35.0, 212.0, 1000.0, 1e39], shape)
    one = k.co2_solubility_seawater(T_K, P_bar, salinity)
    assert len(set(one.status.ravel().tolist())) == 6
    for threads in (2, 3, 8):
        many = k.co2_solubility_seawater(T_K, P_bar, salinity, threads=threads)
        assert many.molality.tobytes() == one.molality.tobytes()
        assert (many.status == one.status).all()
        np.testing.assert_array_equal(many.limit, one.limit)
        assert k.co2_molality_seawater(T_K, P_bar, salinity, threads=threads).tobytes() == \
            one.molality.tobytes()


# The status codes are the numbering of every face (the C interface returns the same): a
# math stop is code 4 whichever it was, told apart by its number in a field of its own.
@pytest.mark.parametrize("function, arguments, code, stop_number", [
    (k.co2_solubility, dict(T_K=300.0, P_bar=100.0), 0, 0),
    (k.co2_solubility, dict(T_K=550.0, P_bar=100.0), 1, 0),
    (k.co2_solubility, dict(T_K=373.15, P_bar=1.0), 2, 0),
    (k.co2_solubility, dict(T_K=275.0, P_bar=100.0), 3, 0),
    (k.co2_solubility_seawater, dict(T_K=300.0, P_bar=100.0, salinity_permil=1000.0), 4, 6103),
    (k.co2_solubility_brine, dict(T_K=300.0, P_bar=100.0, SO4=1e5), 4, 6203),
    (k.co2_solubility_seawater, dict(T_K=300.0, P_bar=100.0, salinity_permil=1e39), 6, 0),
])
def test_codes_are_the_shared_numbering(function, arguments, code, stop_number):
    result = function(**arguments)
    assert (result.code, result.stop_number) == (code, stop_number)


def test_stops_keep_their_words_in_one_array():
    result = k.co2_solubility_brine(T_K=300.0, P_bar=100.0, Na=0.0, SO4=[1e5, 0.0, 1e5])
    assert list(result.code) == [4, 0, 4]
    assert list(result.status) == ["M6203 exp: OVERFLOW error", "ok", "M6203 exp: OVERFLOW error"]
    seawater = k.co2_solubility_seawater(T_K=300.0, P_bar=100.0, salinity_permil=[1000.0, 1e39])
    assert list(seawater.status) == ["M6103 floating-point error: divide by zero", "malformed"]
    assert list(seawater.stop_number) == [6103, 0]
