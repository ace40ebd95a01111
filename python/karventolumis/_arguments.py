"""Arguments of the public functions: numbers as float64 arrays, units by keyword."""

import decimal
import fractions
import functools
import inspect
import numbers

import numpy as np

from . import _core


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

    T_K = T_C + 273.15 on the decimal each double prints as (its shortest text), exact and
    rounded once, as the batch program and the web convert the same text."""
    if (T_K is None) == (T_C is None):
        given = "both were" if T_K is not None else "neither was"
        raise TypeError(f"give the temperature once, as T_K= (kelvin) or as T_C= "
                        f"(degrees Celsius); {given} given")
    if T_K is not None:
        return as_numbers("T_K", T_K)
    return np.asarray(_core.kelvin_of_celsius(as_numbers("T_C", T_C)))


def pressure_bar(P_bar, P_MPa):
    """The total pressure in bar from exactly one of P_bar (bar) and P_MPa (MPa).

    P_bar = 10 x P_MPa on the decimal each double prints as, by moving its decimal point."""
    if (P_bar is None) == (P_MPa is None):
        given = "both were" if P_bar is not None else "neither was"
        raise TypeError(f"give the pressure once, as P_bar= (bar) or as P_MPa= "
                        f"(megapascal); {given} given")
    if P_bar is not None:
        return as_numbers("P_bar", P_bar)
    return np.asarray(_core.bar_of_megapascal(as_numbers("P_MPa", P_MPa)))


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


def union_mask(values, shape):
    """The union of the masks of the masked arrays among ``values`` (np.ma), broadcast to
    ``shape`` as a new bool array; None when no value is a masked array."""
    masks = [np.ma.getmaskarray(v) for v in values if isinstance(v, np.ma.MaskedArray)]
    if not masks:
        return None
    union = np.zeros(shape, dtype=bool)
    for mask in masks:
        union |= mask
    return union


def masked_result(array, mask):
    """``array`` as the functions return it: a Python scalar for 0-d; with a mask (see
    union_mask) a masked array, or np.ma.masked for a 0-d masked point."""
    if mask is None:
        return array.item() if array.ndim == 0 else array
    if array.ndim == 0:
        return np.ma.masked if mask else array.item()
    return np.ma.masked_array(array, mask=mask)


# The fields of a point in either unit, from the library's table: "T_K or T_C".
_QUANTITIES = tuple(" or ".join(pair) for pair in _core.UNIT_PAIRS)
_FUNCTION_SUFFIXES = {1: "", 2: "_seawater", 3: "_brine"}


def keywords_named(function_number=None, leading=(), options=()):
    """A decorator that answers an unknown keyword with a TypeError naming the arguments the
    function takes, from the library's table of a point's fields: the temperature and
    pressure in either unit (when ``function_number`` is given, with its salt fields),
    after the ``leading`` arguments (m_CO2), then the ``options`` (threads, errors). The
    function's own signature must take exactly these, which is checked once, here."""
    fields = list(leading)
    if function_number is not None:
        if not leading:
            fields += [name for pair in _core.UNIT_PAIRS for name in pair]
        fields += list(_core.salt_fields(function_number))
    shown = list(leading)
    if function_number is not None:
        if not leading:
            shown += _QUANTITIES
        shown += _core.salt_fields(function_number)
    taken = ", ".join(shown)
    if options:
        taken += " (and " + ", ".join(f"{o}=" for o in options) + ")"

    def decorate(function):
        parameters = set(inspect.signature(function).parameters)
        if parameters != set(fields) | set(options):
            raise AssertionError(f"{function.__name__} takes {sorted(parameters)}, the table "
                                 f"says {sorted(set(fields) | set(options))}")

        @functools.wraps(function)
        def checked(*args, **keywords):
            if keywords.keys() <= parameters:  # the common case, without a loop in Python
                return function(*args, **keywords)
            for name in keywords:
                if name not in parameters:
                    raise TypeError(_unknown_keyword(function.__name__, name, fields,
                                                     options, taken, function_number))
            return function(*args, **keywords)
        return checked
    return decorate


def _unknown_keyword(function_name, name, fields, options, taken, function_number):
    message = f"{function_name}() got an unexpected keyword argument {name!r}; "
    same_letters = [v for v in (*fields, *options) if v.lower() == str(name).lower()]
    if same_letters:
        return message + f"did you mean {same_letters[0]}? It takes {taken}"
    field = _core.field_name(name) if isinstance(name, str) else None
    readers = [f["functions"] for f in _core.point_fields() if f["name"] == field]
    if readers and function_number is not None:
        family = function_name[:len(function_name) - len(_FUNCTION_SUFFIXES[function_number])]
        others = " or ".join(f"{family}{_FUNCTION_SUFFIXES[n]}()" for n in readers[0])
        return message + f"{field} is read by {others}. It takes {taken}"
    return message + f"it takes {taken}"
