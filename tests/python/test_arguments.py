"""Arguments: broadcasting, units by keyword, scalars and arrays, and input that must be
refused with a clear error or turned into a status, never a crash or a silent guess."""

import decimal
import fractions
import warnings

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


def test_units_by_keyword_are_converted_on_the_decimal_each_number_prints_as():
    T_C = np.array([0.5, 25.0, 76.85, 30.01, 0.01])
    P_MPa = np.array([[0.1], [10.0], [55.5], [20.01]])
    # The kelvin and bar numbers of the same texts, by the library's unit rule on text.
    T_K = np.array([float(k._core.kelvin_text(repr(t), "T_C")) for t in T_C])
    P_bar = np.array([[float(k._core.bar_text(repr(p), "P_MPa"))] for p in P_MPa[:, 0]])
    assert T_K[3] == 303.16 and T_K[3] != 30.01 + 273.15 and P_bar[3, 0] == 200.1
    same(k.co2_molality(T_C=T_C, P_MPa=P_MPa, m_NaCl=1.0, errors="ignore"),
         k.co2_molality(T_K, P_bar, 1.0, errors="ignore"))
    same(k.co2_molality_seawater(T_C=T_C, P_bar=100.0, salinity_permil=35.0, errors="ignore"),
         k.co2_molality_seawater(T_K, 100.0, 35.0, errors="ignore"))
    same(k.co2_solubility_brine(T_K=300.0, P_MPa=P_MPa, Na=1.0, Cl=1.0).molality,
         k.co2_molality_brine(300.0, P_bar, Na=1.0, Cl=1.0))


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


def test_errors_takes_nan_ignore_or_raise():
    for errors in ("warn", "NaN", None):
        with pytest.raises(ValueError, match="errors must be 'nan', 'ignore' or 'raise'"):
            k.co2_molality(300.0, 100.0, errors=errors)
    with pytest.raises(ValueError, match="errors must be 'nan' or 'ignore'"):
        k.co2_mole_fraction(1.0, 0.0, errors="raise")


# An unknown keyword is named with the arguments the function takes, from the library's
# table of a point's fields; a mistake of case is answered with the field meant.
@pytest.mark.parametrize("function, keyword, words", [
    (k.co2_molality, "T_F", "; it takes T_K or T_C, P_bar or P_MPa, m_NaCl (and threads=, "
                            "errors=)"),
    (k.co2_molality, "P_psi", "; it takes T_K or T_C, P_bar or P_MPa, m_NaCl"),
    (k.co2_molality, "NaCl", "; it takes T_K or T_C, P_bar or P_MPa, m_NaCl"),
    (k.co2_molality, "m_nacl", "; did you mean m_NaCl? It takes T_K or T_C"),
    (k.co2_molality, "t_c", "; did you mean T_C? It takes"),
    (k.co2_molality, "Threads", "; did you mean threads? It takes"),
    (k.co2_molality, "salinity_permil", "; salinity_permil is read by co2_molality_seawater()."),
    (k.co2_solubility_seawater, "m_NaCl", "; m_NaCl is read by co2_solubility(). It takes T_K "
                                          "or T_C, P_bar or P_MPa, salinity_permil (and threads=)"),
    (k.co2_molality_brine, "Cl_", "; it takes T_K or T_C, P_bar or P_MPa, Na, K, Mg, Ca, Cl, "
                                  "SO4 (and threads=, errors=)"),
    (k.co2_mole_fraction, "salinity", "; it takes m_CO2, m_NaCl (and errors=)"),
    (k.co2_mole_fraction_brine, "na", "; did you mean Na? It takes m_CO2, Na, K, Mg, Ca, Cl, SO4"),
    (k.co2_grams_per_kg_water, "m_co2", "; did you mean m_CO2? It takes m_CO2"),
])
def test_an_unknown_keyword_is_a_type_error_naming_the_arguments_taken(function, keyword, words):
    arguments = {"m_CO2": 1.0} if "m_CO2" in words else {"T_K": 300.0, "P_bar": 100.0}
    if function is k.co2_molality_seawater or function is k.co2_solubility_seawater:
        arguments["salinity_permil"] = 35.0
    with pytest.raises(TypeError) as raised:
        function(**arguments, **{keyword: 1.0})
    assert str(raised.value).startswith(
        f"{function.__name__}() got an unexpected keyword argument {keyword!r}" + words)


def test_masked_points_are_masked_in_the_result_and_not_computed():
    T = np.ma.masked_array([300.0, 310.0, 1e20, 320.0], mask=[0, 1, 1, 0])
    P = np.ma.masked_array([[100.0], [-1.0]], mask=[[0], [1]])
    m = k.co2_molality(T, P, 1.0)
    assert isinstance(m, np.ma.MaskedArray) and m.shape == (2, 4)
    assert m.mask.tolist() == [[False, True, True, False], [True, True, True, True]]
    same(m.compressed(), k.co2_molality([300.0, 320.0], 100.0, 1.0))
    # The masked points are never refused: no raise, no warning, no status for them.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        k.co2_molality(T, 100.0, errors="raise")
        r = k.co2_solubility(T_C=np.ma.masked_array([25.0, -50.0], mask=[0, 1]), P_bar=100.0)
    assert r.status.tolist() == ["ok", None] and r.note.tolist() == ["", None]
    assert r.ok.mask.tolist() == [False, True] and r.mole_fraction.mask.tolist() == [False, True]
    assert "masked: 1, ok: 1" in repr(r)
    # A mask on a salt, a scalar masked point, and masks through the derived quantities.
    salt = np.ma.masked_array([0.0, 1.0], mask=[1, 0])
    assert k.co2_molality_brine(300.0, 100.0, Na=salt, Cl=salt).mask.tolist() == [True, False]
    assert k.co2_molality(np.ma.masked, 100.0) is np.ma.masked
    assert k.co2_mole_fraction(m, 1.0).mask.tolist() == m.mask.tolist()
    assert k.co2_grams_per_kg_water(m).mask.tolist() == m.mask.tolist()
    # A masked array without masked points still gives a masked array, of every point.
    whole = k.co2_molality(np.ma.masked_array([300.0, 310.0]), 100.0)
    assert isinstance(whole, np.ma.MaskedArray) and not whole.mask.any()
