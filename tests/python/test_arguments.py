"""Arguments: broadcasting, units by keyword, scalars and arrays, and input that must be
refused with a clear error or turned into a status, never a crash or a silent guess."""

import decimal
import fractions

import numpy as np
import pytest

import karventolumis as k

# A grid inside the range, with points outside it, for comparisons of whole arrays.
T = np.array([280.0, 300.0, 350.0, 450.0, 550.0])
P = np.array([[1.0], [50.0], [100.0], [800.0]])


def same(a, b):
    np.testing.assert_array_equal(a, b)  # NaN equals NaN here; dtypes may differ
    assert np.shape(a) == np.shape(b)


def test_broadcasting_gives_every_point_its_scalar_value():
    m = np.array([0.0, 1.0, 2.0, 0.5, 4.0])
    grid = k.co2_molality(T, P, m)
    assert grid.shape == (4, 5) and grid.dtype == np.float64
    for i in range(4):
        for j in range(5):
            same(grid[i, j], k.co2_molality(T[j], P[i, 0], m[j]))
    brine = k.co2_molality_brine(T, P, Na=1.0, Cl=[[1.0]], SO4=np.zeros((4, 1)))
    same(brine[2, 1], k.co2_molality_brine(300.0, 100.0, Na=1.0, Cl=1.0))


def test_units_by_keyword_are_converted_in_double_arithmetic():
    T_C = np.array([0.5, 25.0, 76.85])
    P_MPa = np.array([[0.1], [10.0], [55.5]])
    same(k.co2_molality(T_C=T_C, P_MPa=P_MPa, m_NaCl=1.0),
         k.co2_molality(T_C + 273.15, P_MPa * 10.0, 1.0))
    same(k.co2_molality_seawater(T_C=T_C, P_bar=100.0, salinity_permil=35.0),
         k.co2_molality_seawater(T_C + 273.15, 100.0, 35.0))
    same(k.co2_solubility_brine(T_K=300.0, P_MPa=P_MPa, Na=1.0, Cl=1.0).molality,
         k.co2_molality_brine(300.0, P_MPa * 10.0, Na=1.0, Cl=1.0))


@pytest.mark.parametrize("arguments, words", [
    ({"T_K": 300.0, "T_C": 26.85, "P_bar": 100.0}, "temperature once"),
    ({"P_bar": 100.0}, "temperature once"),
    ({"T_K": 300.0}, "pressure once"),
    ({"T_K": 300.0, "P_bar": 100.0, "P_MPa": 10.0}, "pressure once"),
])
def test_temperature_and_pressure_are_given_exactly_once(arguments, words):
    for function in (k.co2_molality, k.co2_solubility_brine):
        with pytest.raises(TypeError, match=words):
            function(**arguments)
    with pytest.raises(TypeError, match=words):
        k.co2_molality_seawater(salinity_permil=35.0, **arguments)


def test_seawater_needs_its_salinity():
    with pytest.raises(TypeError, match="salinity_permil is required"):
        k.co2_molality_seawater(300.0, 100.0)


def test_scalars_in_give_python_scalars_out_and_arrays_give_arrays():
    assert type(k.co2_molality(300.0, 100.0)) is float
    assert type(k.co2_molality(np.float32(300.0), np.int64(100))) is float
    assert type(k.co2_molality(np.array(300.0), 100)) is float
    assert k.co2_molality([300.0], 100.0).shape == (1,)
    result = k.co2_solubility(300.0, 100.0)
    assert type(result.status) is str and type(result.ok) is bool
    assert type(result.note) is str and type(result.mole_fraction) is float


@pytest.mark.parametrize("shape", [(0,), (0, 3), (2, 0)])
def test_empty_arrays_give_empty_results(shape):
    assert k.co2_molality(np.empty(shape), 100.0).shape == shape
    result = k.co2_solubility_seawater(300.0, np.empty(shape), 35.0)
    assert result.molality.shape == result.status.shape == result.note.shape == shape


def test_integer_float32_object_and_strided_arrays_give_the_float64_numbers():
    expected = k.co2_molality(T, P)
    same(k.co2_molality(T.astype(np.int64), P.astype(np.int32)),
         k.co2_molality(np.trunc(T), P))
    same(k.co2_molality(T.astype(np.float32), P), k.co2_molality(T.astype(np.float32)
                                                                 .astype(np.float64), P))
    same(k.co2_molality(T.astype(object), P.tolist()), expected)
    same(k.co2_molality(np.array([decimal.Decimal("300"), fractions.Fraction(601, 2)]), 100.0),
         k.co2_molality([300.0, 300.5], 100.0))
    wide = np.repeat(T, 3)[::3]                      # a strided view
    fortran = np.asfortranarray(np.broadcast_to(P, (4, 5)))
    same(k.co2_molality(wide, fortran), expected)
    same(k.co2_molality(T[::-1], P)[:, ::-1], expected)


@pytest.mark.parametrize("value, words", [
    ("300", "not text"),
    (b"300", "not text"),
    (True, "booleans"),
    ([True, False], "booleans"),
    (np.array([300 + 1j]), "complex"),
    (np.array(["300", "310"]), "text"),
    (np.array([300.0, "310"], dtype=object), "holds '310'"),
    (np.array([300.0, None], dtype=object), "holds None"),
    (np.array(["2020-01-01"], dtype="datetime64[D]"), "dates"),
    ([[300.0, 310.0], [300.0]], "not an array of numbers"),
])
def test_values_that_are_not_numbers_are_a_type_error_naming_the_argument(value, words):
    with pytest.raises(TypeError, match=words) as raised:
        k.co2_molality(value, 100.0)
    assert "T_K" in str(raised.value)
    with pytest.raises(TypeError, match="Na"):
        k.co2_molality_brine(300.0, 100.0, Na=value)


def test_a_salt_given_as_none_is_a_type_error_naming_it():
    with pytest.raises(TypeError, match="Mg is required"):
        k.co2_molality_brine(300.0, 100.0, Mg=None)


def test_shapes_that_do_not_broadcast_are_a_value_error_naming_them():
    with pytest.raises(ValueError, match=r"T_K \(3,\), P_bar \(2,\)"):
        k.co2_molality([300.0, 310.0, 320.0], [100.0, 200.0])
    with pytest.raises(ValueError, match=r"salinity_permil \(4,\)"):
        k.co2_solubility_seawater(T, P, np.ones(4))


@pytest.mark.parametrize("threads, error", [
    (0, ValueError), (-1, ValueError), (1.5, TypeError), (True, TypeError), ("2", TypeError)])
def test_threads_must_be_a_positive_integer(threads, error):
    with pytest.raises(error, match="threads"):
        k.co2_molality(T, P, threads=threads)


def test_errors_takes_nan_or_raise():
    with pytest.raises(ValueError, match="errors"):
        k.co2_molality(300.0, 100.0, errors="ignore")
