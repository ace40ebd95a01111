"""The saturation pressure from Python: the same double as the C interface on 100,000 random
questions of the three solutions; what the answers satisfy, checked with the package's own
molality (m(P_s) >= target > m below P_s, the solution undersaturated above P_s, the round
trip where m rises smoothly); refusals as NaN or as errors that say why; units and
broadcasting."""

import ctypes
import doctest
import os

import numpy as np
import pytest

import karventolumis as kv
import karventolumis.saturation

QUESTIONS = 100_000


@pytest.fixture(scope="module")
def c_library():
    path = os.environ.get("KARVENTOLUMIS_C_LIBRARY")
    if not path:
        pytest.skip("KARVENTOLUMIS_C_LIBRARY is not set: the C interface was not built")
    library = ctypes.CDLL(path)
    double_p = np.ctypeslib.ndpointer(np.float64, flags="C_CONTIGUOUS")
    float_p = np.ctypeslib.ndpointer(np.float32, flags="C_CONTIGUOUS")
    int_p = np.ctypeslib.ndpointer(np.intc, flags="C_CONTIGUOUS")
    library.karventolumis_saturation_nacl_array.argtypes = [
        ctypes.c_size_t, double_p, double_p, double_p, double_p, int_p, ctypes.c_void_p]
    library.karventolumis_saturation_seawater_array.argtypes = [
        ctypes.c_size_t, double_p, float_p, double_p, double_p, int_p, ctypes.c_void_p]
    library.karventolumis_saturation_brine_array.argtypes = [
        ctypes.c_size_t, double_p] + [double_p] * 7 + [double_p, int_p, ctypes.c_void_p]
    return library


def _c_pressures(library, solution, T_K, m_CO2, salt):
    n = T_K.size
    P = np.empty(n)
    status = np.empty(n, dtype=np.intc)
    if solution == "nacl":
        library.karventolumis_saturation_nacl_array(n, T_K, salt[0], m_CO2, P, status, None)
    elif solution == "seawater":
        library.karventolumis_saturation_seawater_array(n, T_K, salt[0].astype(np.float32),
                                                        m_CO2, P, status, None)
    else:
        library.karventolumis_saturation_brine_array(n, T_K, *salt, m_CO2, P, status, None)
    return P, status


def _random_questions(solution, n, rng):
    T = rng.uniform(272.5, 533.2, n)
    if solution == "nacl":
        salt = [rng.choice([0.0, 1.0, 4.0, 2.5], n)]
        forward = lambda P: kv.co2_molality(T, P, salt[0])
    elif solution == "seawater":
        salt = [rng.uniform(0.0, 150.0, n)]
        forward = lambda P: kv.co2_molality_seawater(T, P, salt[0])
    else:
        na, k, mg = rng.uniform(0, 2, n), rng.uniform(0, 0.1, n), rng.uniform(0, 0.5, n)
        ca, so4 = rng.uniform(0, 0.5, n), rng.uniform(0, 0.3, n)
        salt = [na, k, mg, ca, np.maximum(0.0, na + k + 2 * (mg + ca) - 2 * so4), so4]
        forward = lambda P: kv.co2_molality_brine(T, P, *salt)
    P = np.exp(rng.uniform(np.log(0.01), np.log(2000.0), n))
    m = forward(P)
    # Where the checks refuse the pressure, a target of any size, often refused itself.
    m = np.where(np.isnan(m), rng.uniform(0.0, 3.0, n), m)
    return T, salt, m, forward


_FUNCTIONS = {
    "nacl": lambda T, m, salt: kv.co2_saturation_pressure(T, m, salt[0]),
    "seawater": lambda T, m, salt: kv.co2_saturation_pressure_seawater(T, m, salt[0]),
    "brine": lambda T, m, salt: kv.co2_saturation_pressure_brine(T, m, *salt),
}


@pytest.mark.parametrize("solution", ["nacl", "seawater", "brine"])
def test_the_same_pressure_as_the_c_interface_and_what_it_satisfies(c_library, solution):
    rng = np.random.default_rng(["nacl", "seawater", "brine"].index(solution))
    n = QUESTIONS // 3 + 1
    T, salt, target, forward = _random_questions(solution, n, rng)
    P = _FUNCTIONS[solution](T, target, salt)
    P_c, status = _c_pressures(c_library, solution, T, target, salt)
    assert np.array_equal(P.view(np.uint64), P_c.view(np.uint64))
    ok = status == 0
    assert np.array_equal(ok, ~np.isnan(P))
    assert ok.mean() > 0.8
    assert set(np.unique(status[~ok])) <= {7}  # only targets are refused here

    with np.errstate(invalid="ignore"):
        assert np.all(forward(np.where(ok, P, 1.0))[ok] >= target[ok])
        below = np.nextafter(np.where(ok, P, 1.0), 0.0)
        assert np.all(forward(below)[ok] < target[ok])
        # Undersaturated above P_s, to the staircase of the last places.
        top = np.where(T <= 293.0, np.nan, np.nextafter(2001.0, 0.0))
        for _ in range(3):
            above = np.where(ok, P + (np.nan_to_num(top, nan=0.0) - P) * rng.uniform(0, 1, n),
                             1.0)
            sampled = ok & (T > 293.0) & (above > P)
            assert sampled.sum() > n // 2
            assert np.all(forward(above)[sampled] * (1 + 1e-12) >= target[sampled])


def test_a_round_trip_where_m_rises_smoothly():
    # Pure water above its vapour pressure (9.3 bar at 450 K) and below the boundary pressure
    # P1, which is above 131 bar from 350 K up: m rises with P and has no step, so P_s of
    # m(P) is P to the band of its last places.
    rng = np.random.default_rng(5)
    T = rng.uniform(350.0, 450.0, 20_000)
    P = np.exp(rng.uniform(np.log(12.0), np.log(125.0), T.size))
    P_s = kv.co2_saturation_pressure(T, kv.co2_molality(T, P))
    ulps = np.abs(P_s.view(np.int64) - P.view(np.int64))
    assert ulps.max() <= 512, (T[ulps.argmax()], P[ulps.argmax()], ulps.max())


REFUSED = [
    ("target_above_the_top", dict(T_K=323.15, m_CO2=10.0), "target",
     "m_CO2 above the solubility 2.5101078722647103 at the highest pressure 2001 bar"),
    ("target_zero", dict(T_K=323.15, m_CO2=0.0), "target", "m_CO2 at or below 0"),
    ("target_nan", dict(T_K=323.15, m_CO2=np.nan), "target", "m_CO2 not a number"),
    ("T_in_celsius_above_the_range", dict(T_C=300.0, m_CO2=0.5), "range",
     "T_C at or above 260.05"),
    ("salt_above_the_range", dict(T_K=323.15, m_CO2=0.5, m_NaCl=4.5), "range",
     "m_NaCl at or above 4.5"),
]


@pytest.mark.parametrize("name, arguments, status, note", REFUSED, ids=[r[0] for r in REFUSED])
def test_a_refused_question_is_nan_or_an_error_that_says_why(name, arguments, status, note):
    assert np.isnan(kv.co2_saturation_pressure(**arguments))
    with pytest.raises(kv.InputRefused) as raised:
        kv.co2_saturation_pressure(**arguments, errors="raise")
    assert raised.value.status == status
    assert raised.value.note == note
    assert note in str(raised.value)


def test_a_math_stop_of_the_search_is_reported_with_its_pressure():
    with pytest.raises(kv.MathStop) as raised:
        kv.co2_saturation_pressure_seawater(300.0, 0.5, 1000.0, errors="raise")
    assert raised.value.status == "M6103 floating-point error: divide by zero"
    assert raised.value.note == "met at P_bar 2000.9999999999998"


def test_an_unreadable_salinity_is_nan():
    assert np.isnan(kv.co2_saturation_pressure_seawater(300.0, 0.5, 1e39))
    with pytest.raises(kv.InputRefused) as raised:
        kv.co2_saturation_pressure_seawater(300.0, 0.5, 1e39, errors="raise")
    assert raised.value.status == "malformed"


def test_units_and_broadcasting():
    by_kelvin = kv.co2_saturation_pressure(np.array([283.15, 323.15]), 0.5)
    by_celsius = kv.co2_saturation_pressure(T_C=np.array([10.0, 50.0]), m_CO2=0.5)
    assert np.array_equal(by_celsius, kv.co2_saturation_pressure(
        np.array([10.0, 50.0]) + 273.15, 0.5))
    assert np.allclose(by_kelvin, by_celsius, rtol=1e-12)
    grid = kv.co2_saturation_pressure(T_K=[300.0, 350.0, 400.0], m_CO2=[[0.1], [0.2]])
    assert grid.shape == (2, 3) and np.all(np.diff(grid, axis=0) > 0)
    assert isinstance(kv.co2_saturation_pressure(323.15, 0.5), float)
    with pytest.raises(TypeError):
        kv.co2_saturation_pressure(T_K=300.0, T_C=30.0, m_CO2=0.5)
    with pytest.raises(TypeError):
        kv.co2_saturation_pressure(T_K=300.0)
    threaded = kv.co2_saturation_pressure(np.linspace(280, 530, 300_000), 0.05, threads=2)
    assert np.array_equal(threaded, kv.co2_saturation_pressure(np.linspace(280, 530, 300_000),
                                                               0.05), equal_nan=True)


def test_docstring_examples_run_as_written():
    result = doctest.testmod(karventolumis.saturation, extraglobs={"karventolumis": kv})
    assert result.attempted >= 2 and result.failed == 0


def test_questions_without_an_answer_warn_once_unless_ignored():
    import warnings

    with pytest.warns(kv.RefusedPointWarning, match=r"1 of 2 questions .* target") as caught:
        P_s = kv.co2_saturation_pressure(T_K=[323.15, 323.15], m_CO2=[0.5, 100.0])
    assert len(caught) == 1 and caught[0].filename == __file__
    assert np.isnan(P_s[1]) and P_s[0] > 0
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        quiet = kv.co2_saturation_pressure(T_K=[323.15, 323.15], m_CO2=[0.5, 100.0],
                                           errors="ignore")
    np.testing.assert_array_equal(quiet, P_s)
