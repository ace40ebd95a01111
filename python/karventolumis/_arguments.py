"""Arguments of the public functions: numbers as float64 arrays, units by keyword."""

import decimal
import fractions
import numbers

import numpy as np


def as_numbers(name, value):
    """``value`` as a float64 array (0-d for a scalar), or a TypeError naming ``name``.

    Integers and floats of any width are taken, and object arrays whose elements are all
    real numbers. Text, booleans, complex numbers, dates and ``None`` are refused: a number
    is never guessed from its text.
    """
    if value is None:
        raise TypeError(f"{name} must be a number or an array of numbers, not None")
    if isinstance(value, (str, bytes)):
        raise TypeError(
            f"{name} must be a number or an array of numbers, not text ({value!r}); "
            "decimal text is read by karventolumis.evaluate(DataFrame)")
    try:
        array = np.asarray(value)
    except ValueError as error:  # a ragged nested list
        raise TypeError(f"{name} is not an array of numbers: {error}") from None
    kind = array.dtype.kind
    if kind in "iuf":
        return array.astype(np.float64, copy=False)
    if kind == "O":
        for element in array.flat:
            if not _is_real_number(element):
                raise TypeError(f"{name} must hold numbers only; it holds {element!r} "
                                f"of type {type(element).__name__}")
        return array.astype(np.float64)
    raise TypeError(f"{name} must be numbers, not an array of {_kind_name(array.dtype)}")


def _is_real_number(element):
    if isinstance(element, (bool, np.bool_)):
        return False
    return isinstance(element, (numbers.Real, decimal.Decimal, fractions.Fraction))


def _kind_name(dtype):
    names = {"b": "booleans", "c": "complex numbers", "U": "text", "S": "bytes",
             "M": "dates", "m": "time spans", "V": "records"}
    return names.get(dtype.kind, str(dtype))


def temperature_K(T_K, T_C):
    """The temperature in kelvin from exactly one of T_K (K) and T_C (degrees Celsius).

    T_K = T_C + 273.15 in double arithmetic."""
    if (T_K is None) == (T_C is None):
        given = "both were" if T_K is not None else "neither was"
        raise TypeError(f"give the temperature once, as T_K= (kelvin) or as T_C= "
                        f"(degrees Celsius); {given} given")
    if T_K is not None:
        return as_numbers("T_K", T_K)
    return np.asarray(as_numbers("T_C", T_C) + 273.15)


def pressure_bar(P_bar, P_MPa):
    """The total pressure in bar from exactly one of P_bar (bar) and P_MPa (MPa).

    P_bar = 10 x P_MPa in double arithmetic."""
    if (P_bar is None) == (P_MPa is None):
        given = "both were" if P_bar is not None else "neither was"
        raise TypeError(f"give the pressure once, as P_bar= (bar) or as P_MPa= "
                        f"(megapascal); {given} given")
    if P_bar is not None:
        return as_numbers("P_bar", P_bar)
    return np.asarray(as_numbers("P_MPa", P_MPa) * 10.0)


def thread_count(threads):
    """The number of threads asked for: a positive integer."""
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, numbers.Integral):
        raise TypeError(f"threads must be a positive integer, not {threads!r}")
    if threads < 1:
        raise ValueError(f"threads must be at least 1, not {threads}")
    return int(threads)


def broadcast_shape(named_arrays):
    """The shape that every array broadcasts to, or a ValueError naming their shapes."""
    try:
        return np.broadcast_shapes(*(a.shape for a in named_arrays.values()))
    except ValueError:
        shapes = ", ".join(f"{name} {a.shape}" for name, a in named_arrays.items())
        raise ValueError(f"the arguments' shapes do not broadcast together: {shapes}") from None
