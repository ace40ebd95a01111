"""The molality of dissolved CO2 in pure water or NaCl solutions, seawater and brines, with
the console program's checks and numbers, vectorised with numpy broadcasting."""

import functools
import os
import sys
import warnings

import numpy as np

from . import _core
from ._arguments import (as_numbers, broadcast_shape, keywords_named, masked_result,
                         pressure_bar, temperature_K, thread_count, union_mask)
from ._parallel import run
from .errors import InputRefused, MathStop, RefusedPointWarning
from .text_arrays import TextArray, smallest_index_type


class _Solution:
    """The compiled ufuncs of one kind of solution and the names of its salt arguments."""

    def __init__(self, kind, number, salt_names, plain, detail, mole_fraction):
        self.kind = kind
        self.number = number  # the compiled scalar calls' numbering: 0 NaCl, 1 seawater, 2 brine
        self.salt_names = salt_names
        self.plain = plain
        self.detail = detail
        self.mole_fraction = mole_fraction


# The salt names are the library's table of a point's fields, as every face names them.
NACL = _Solution("NaCl solution", 0, _core.salt_fields(1), _core.molality_nacl,
                 _core.molality_nacl_detail, _core.mole_fraction_nacl)
SEAWATER = _Solution("seawater", 1, _core.salt_fields(2), _core.molality_seawater,
                     _core.molality_seawater_detail, _core.mole_fraction_seawater)
BRINE = _Solution("brine", 2, _core.salt_fields(3), _core.molality_brine,
                  _core.molality_brine_detail, _core.mole_fraction_brine)


_STATUS_WORDS = np.array(_core.status_words(), dtype=object)
_MATH_STOP_WORDS = np.array(_core.math_stop_words(), dtype=object)
# Every status's words in one table: a code's, then each math stop's from _FIRST_STOP on.
STATUS_TABLE = _STATUS_TABLE = np.concatenate([_STATUS_WORDS, _MATH_STOP_WORDS])
_FIRST_STOP = len(_STATUS_WORDS)


def status_index(codes, details):
    """The place of each point's words in STATUS_TABLE: its code, or for a math stop the
    place of that stop's words (by its detail byte)."""
    index = np.array(codes, dtype=np.uint8)
    stopped = index == _core.CODE_MATH_STOP
    if stopped.any():
        index[stopped] = _FIRST_STOP + np.asarray(details)[stopped]
    return index


def status_words(codes, details):
    """The words of status codes (an array of uint8) with their detail bytes, which tell a
    math stop's words, as an object array of str."""
    codes = np.asarray(codes)
    words = np.asarray(_STATUS_WORDS[codes], dtype=object)
    stopped = codes == _core.CODE_MATH_STOP
    if stopped.any():
        words[stopped] = _MATH_STOP_WORDS[np.asarray(details)[stopped]]
    return words


def refusal_notes(codes, details, limits, values, temperature="T_K", pressure="P_bar"):
    """The library's note on each point, as an object array of str ('' where none), in the
    units of the fields the temperature and pressure were given as: 'T_C at or above 260.05'
    for a temperature given as T_C, 'T_K at or above 533.2' for T_K."""
    codes = np.asarray(codes)
    notes = np.full(codes.shape, "", dtype=object)
    noted = ((codes >= _core.CODE_RANGE) & (codes <= _core.CODE_HYDRATE)) | (
        codes == _core.CODE_MALFORMED)
    if noted.any():
        notes[noted] = _core.refusal_notes(codes[noted], np.asarray(details)[noted],
                                           np.asarray(limits)[noted], np.asarray(values)[noted],
                                           temperature, pressure)
    return notes


def _user_stack_level():
    """The stack level of the first caller outside this package, for warnings.warn called
    by the caller of this function: the warning then names the user's line."""
    package = os.path.dirname(os.path.abspath(__file__))
    frame = sys._getframe(1)  # the caller, whose warnings.warn counts it as level 1
    level = 1
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) == package:
        frame = frame.f_back
        level += 1
    return level


class Co2Solubility:
    """The outcome of every point of a ``co2_solubility*`` call.

    For a scalar call each attribute is a Python scalar; for an array call an array of the
    broadcast shape of the arguments.

    Attributes
    ----------
    molality : float or ndarray of float64
        Molality of dissolved CO2, mol per kg of water; NaN where ``status`` is not 'ok'.
    status : str or TextArray (an array of str)
        'ok'; 'range', 'vapour' or 'hydrate' where the console's checks refuse the input
        (outside the model's range; at or below the vapour pressure of water; at or above
        the CO2 hydrate pressure at 293 K and below); the console's math stop, such as
        'M6103 floating-point error: divide by zero'; or 'malformed' for a salinity
        beyond single precision, which the console cannot read.
    ok : bool or ndarray of bool
        Where ``status`` is 'ok'.
    note : str or TextArray (an array of str)
        The library's note on a refusal: which limit the input met and its value, such as
        'T_K at or above 533.2' or 'P_bar at or below the vapour pressure 0.03547 bar',
        in the units the temperature and pressure were given in ('T_C at or above 260.05'
        for T_C=, 'P_MPa at or above the hydrate pressure 2.241 MPa' for P_MPa=); '' for
        'ok' and math stops.
    limit, value : float or ndarray of float64
        The limit met by a refused point (K, bar or mol/kg, whatever the units given) and the
        input's value of that quantity; NaN where the point was not refused.
    code : int or ndarray of uint8
        The status as a small integer, the numbering of every face (the C interface's
        too): 0 'ok', 1 'range', 2 'vapour', 3 'hydrate', 4 a math stop, 6 'malformed'.
    stop_number : int or ndarray of int32
        The number of a math stop, such as 6103; 0 where the point did not stop.

    The object unpacks as ``molality, status = result``. When an argument is a masked
    array (numpy.ma), every attribute is a masked array with the union of the arguments'
    masks (status and note of str objects); the masked points are not computed.

    An array call keeps the molality and the status codes; the details of the points
    without a molality are kept beside them, and every other attribute is made when first
    asked for. ``status`` and ``note`` are TextArrays (karventolumis.text_arrays): a small
    integer per point and a table of the texts, which print, index, iterate and compare as
    numpy arrays of str do (``np.asarray(r.status)`` is that array).
    """

    def __init__(self, solution, salts, shape, molality, codes, failed, failed_outcomes,
                 units=("T_K", "P_bar"), mask=None):
        """``failed``: the flat indexes of the points whose code is not ok (none of them
        masked); ``failed_outcomes``: (limit, value, detail, stop number) at those points."""
        self._solution = solution
        self._salts = salts
        self._units = units
        self._mask = mask
        self._molality = molality
        self._codes = codes
        self._failed = failed
        self._failed_outcomes = failed_outcomes
        self._made = {}
        self.shape = shape
        self.molality = masked_result(molality, mask)
        self.code = masked_result(codes, mask)

    @classmethod
    def _of_point(cls, solution, salts, outcome, units):
        """The result of one point given as plain numbers, from its detailed outcome."""
        molality, code, limit, value, detail, stop_number = outcome
        self = cls.__new__(cls)
        self._solution = solution
        self._salts = salts
        self._units = units
        self._mask = None
        self._molality = molality
        self._codes = code
        self._failed = None
        self._failed_outcomes = (limit, value, detail, stop_number)
        self.shape = ()
        self.molality = molality
        self.code = code
        self._made = {"ok": code == _core.CODE_OK, "limit": limit, "value": value,
                      "stop_number": stop_number,
                      "status": str(_STATUS_TABLE[_FIRST_STOP + detail if code == _core.CODE_MATH_STOP
                                                  else code])}
        return self

    def _made_once(self, name, make):
        if name not in self._made:
            self._made[name] = make()
        return self._made[name]

    def _dense(self, at, fill, dtype):
        """An outcome of the failed points (failed_outcomes[at]) spread over the shape."""
        if self._failed is None:
            return self._failed_outcomes[at]
        array = np.full(self.shape, fill, dtype=dtype)
        array.flat[self._failed] = self._failed_outcomes[at]
        return masked_result(array, self._mask)

    @property
    def ok(self):
        return self._made_once("ok", lambda: masked_result(self._codes == _core.CODE_OK,
                                                           self._mask))

    @property
    def limit(self):
        return self._made_once("limit", lambda: self._dense(0, np.nan, np.float64))

    @property
    def value(self):
        return self._made_once("value", lambda: self._dense(1, np.nan, np.float64))

    @property
    def stop_number(self):
        return self._made_once("stop_number", lambda: self._dense(3, 0, np.int32))

    def _status_index(self):
        """The place of each point's words in the table of statuses: its code, or for a math
        stop the place of that stop's words."""
        index = self._codes.copy()
        detail = self._failed_outcomes[2]
        stopped = np.asarray(index.flat[self._failed] == _core.CODE_MATH_STOP)
        if stopped.any():
            index.flat[self._failed[stopped]] = _FIRST_STOP + detail[stopped]
        return index

    def _texts(self, index, table):
        """A TextArray, or for a masked or 0-d call the array of str objects."""
        if self._mask is None and self.shape != ():
            return TextArray(index, table)
        return masked_result(np.asarray(table[index], dtype=object), self._mask)

    @property
    def status(self):
        return self._made_once("status", lambda: self._texts(self._status_index(), _STATUS_TABLE))

    @property
    def note(self):
        return self._made_once("note", self._notes)

    def _notes(self):
        limit, value, detail, _ = self._failed_outcomes
        if self._failed is None:
            return refusal_notes(self._codes, detail, limit, value, *self._units).item()
        where, texts = _core.refusal_note_table(self._codes.flat[self._failed], detail, limit,
                                                value, *self._units)
        index = np.zeros(self.shape, dtype=smallest_index_type(len(texts)))  # texts[0] is ''
        index.flat[self._failed] = where
        return self._texts(index, np.array(texts, dtype=object))

    @property
    def mole_fraction(self):
        """Mole fraction of CO2 in the liquid, dimensionless, from the library, with the
        salt counted as fully dissociated ions:
        x = m_CO2 / (m_CO2 + 1000/18.015 + sum of the ion molalities),
        the ions being 2 m_NaCl for an NaCl solution, the six seawater ions made from the
        salinity, or a brine's six ions (all mol/kg of water). NaN where the molality is."""
        with np.errstate(all="ignore"):
            return masked_result(np.asarray(
                self._solution.mole_fraction(self._molality, *self._salts)), self._mask)

    @property
    def grams_per_kg_water(self):
        """Grams of dissolved CO2 per kilogram of water, from the library:
        m_CO2 (mol/kg) x 44.009 g/mol. NaN where the molality is."""
        return masked_result(np.asarray(_core.grams_per_kg_water(self._molality)), self._mask)

    def __iter__(self):
        yield self.molality
        yield self.status

    def __repr__(self):
        if self.shape == ():
            text = f"Co2Solubility(molality={self.molality!r}, status={self.status!r}"
            return text + (f", note={self.note!r})" if self.note else ")")
        counts = {}
        index = np.ravel(self._status_index())
        if self._mask is not None:
            index = index[~np.ravel(self._mask)]
            counts["masked"] = int(np.count_nonzero(self._mask))
        places, first, count = np.unique(index, return_index=True, return_counts=True)
        for k in np.argsort(first):  # in the order the words first appear
            counts[_STATUS_TABLE[places[k]]] = int(count[k])
        summary = ", ".join(f"{word}: {n}" for word, n in counts.items())
        return f"Co2Solubility(shape={self.shape}, {{{summary}}})"


def _is_dask_array(value):
    return hasattr(value, "__dask_graph__") and hasattr(value, "chunks")


def _call_by_name(function, names, fixed, *arrays):
    return function(**dict(zip(names, arrays)), **fixed)


def _lazy(function, given, fixed):
    """The function over dask arrays, block by block, as a lazy dask array."""
    from dask.array.core import elemwise
    block = functools.partial(_call_by_name, function, tuple(given), fixed)
    return elemwise(block, *given.values(), dtype=np.float64)


# The outputs of a point that is masked, and so not computed: hidden under the mask.
_NOT_COMPUTED = (np.nan, _core.CODE_OK, np.nan, np.nan, 0, 0)


def _evaluate(solution, T_K, T_C, P_bar, P_MPa, salts, threads, detail):
    """(model inputs by name, shape, outputs, mask): mask is None unless some argument is a
    masked array; then only the points outside the union of the masks are computed."""
    model = {"T_K": temperature_K(T_K, T_C), "P_bar": pressure_bar(P_bar, P_MPa)}
    for name, value in salts.items():
        if value is None:
            raise TypeError(f"{name} is required for {solution.kind}")
        model[name] = as_numbers(name, value)
    shape = broadcast_shape(model)
    ufunc = solution.detail if detail else solution.plain
    mask = union_mask([T_K, T_C, P_bar, P_MPa, *salts.values()], shape)
    if mask is None or not mask.any():
        outputs = run(ufunc, list(model.values()), shape, thread_count(threads))
        return model, shape, outputs, mask
    computed = ~mask
    inputs = [np.broadcast_to(a, shape)[computed] for a in model.values()]
    part = run(ufunc, inputs, inputs[0].shape, thread_count(threads))
    outputs = tuple(np.full(shape, fill, dtype=p.dtype) for fill, p in zip(_NOT_COMPUTED, part))
    for whole, values in zip(outputs, part):
        whole[computed] = values
    return model, shape, outputs, mask


class _FirstFailure:
    """The first point of a call that has no molality: where it is, its inputs, its status
    and note (in the units given)."""

    def __init__(self, solution, model, given_units, shape, outputs, flat):
        self.index = None if shape == () else tuple(int(i) for i in np.unravel_index(flat, shape))
        self.inputs = {name: float(np.broadcast_to(a, shape).flat[flat])
                       for name, a in model.items()}
        self.given = {name: float(np.broadcast_to(a, shape).flat[flat])
                      for name, a in given_units.items()}
        if len(outputs) == 2:  # the plain ufunc: the point again with its detail
            outputs = solution.detail(*self.inputs.values())
            flat = 0
        molality, code, limit, value, detail, stop_number = (np.asarray(o) for o in outputs)
        self.code = code.flat[flat]
        self.status = str(status_words(self.code, detail.flat[flat]))
        self.limit = float(limit.flat[flat])
        self.value = float(value.flat[flat])
        units = ("T_C" if "T_C" in given_units else "T_K",
                 "P_MPa" if "P_MPa" in given_units else "P_bar")
        self.note = ("" if self.code == _core.CODE_MATH_STOP else
                     str(refusal_notes(self.code, detail.flat[flat], limit.flat[flat],
                                       value.flat[flat], *units)))

    def arguments(self):
        shown = ", ".join(f"{name}={v!r}" for name, v in self.inputs.items())
        if self.given:
            shown += " from " + ", ".join(f"{name}={v!r}" for name, v in self.given.items())
        return shown

    def where(self):
        return "" if self.index is None else f" at index {self.index}"


def _failures(outputs):
    return np.flatnonzero(outputs[1] != _core.CODE_OK)


def _raise_first_failure(function_name, solution, model, given_units, shape, outputs):
    failed = _failures(outputs)
    if failed.size == 0:
        return
    first = _FirstFailure(solution, model, given_units, shape, outputs, int(failed[0]))
    fields = {"status": first.status, "index": first.index, "inputs": first.inputs}
    if first.code == _core.CODE_MATH_STOP:
        raise MathStop(f"{function_name}({first.arguments()}){first.where()}: the console "
                       f"stops with {first.status}", note="", **fields)
    raise InputRefused(f"{function_name}({first.arguments()}){first.where()} is refused "
                       f"({first.status}): {first.note}", note=first.note, limit=first.limit,
                       value=first.value, **fields)


def _warn_failures(function_name, solution, model, given_units, shape, outputs):
    """One RefusedPointWarning for the points that have no molality, if any."""
    failed = _failures(outputs)
    if failed.size == 0:
        return
    first = _FirstFailure(solution, model, given_units, shape, outputs, int(failed[0]))
    size = int(np.prod(shape, dtype=np.int64))
    what = first.status if not first.note else f"{first.status}: {first.note}"
    warnings.warn(f"{function_name}(): {failed.size} of {size} point{'s' if size != 1 else ''} "
                  f"refused or stopped, NaN; the first{first.where()}: {what} "
                  "(co2_solubility gives every point's status; errors='ignore' silences this)",
                  RefusedPointWarning, stacklevel=_user_stack_level())


_ERRORS = ("nan", "ignore", "raise")

# Plain numbers go straight to the ufuncs' loops (one point, no numpy); anything else, and a
# point without a number that must be warned of or raised, comes back None for the array
# path, which says why: the two give the same numbers, warnings and errors.
_scalar_molality = _core.scalar_molality
_scalar_solubility = _core.scalar_solubility


def _molality(function, solution, T_K, T_C, P_bar, P_MPa, salts, threads, errors):
    if errors not in _ERRORS:
        raise ValueError(f"errors must be 'nan', 'ignore' or 'raise', not {errors!r}")
    units = {"T_K": T_K, "T_C": T_C, "P_bar": P_bar, "P_MPa": P_MPa}
    given = {name: v for name, v in {**units, **salts}.items() if v is not None}
    if any(_is_dask_array(v) for v in given.values()):
        return _lazy(function, given, {"threads": threads, "errors": errors})
    model, shape, outputs, mask = _evaluate(solution, T_K, T_C, P_bar, P_MPa, salts, threads,
                                            detail=errors == "raise")
    if errors != "ignore":
        given_units = {name: as_numbers(name, given[name]) for name in ("T_C", "P_MPa")
                       if name in given}
        check = _raise_first_failure if errors == "raise" else _warn_failures
        check(function.__name__, solution, model, given_units, shape, outputs)
    return masked_result(outputs[0], mask)


_DETAIL_BLOCK = 65536


def _points_at(array, shape, flat):
    """The elements of ``array`` broadcast to ``shape`` at the flat indexes ``flat``, without
    making the broadcast array."""
    if shape == ():
        return np.asarray(array).reshape(1)[flat]
    return np.broadcast_to(array, shape)[np.unravel_index(flat, shape)]


def _solubility(solution, T_K, T_C, P_bar, P_MPa, salts, threads):
    units = ("T_K" if T_C is None else "T_C", "P_bar" if P_MPa is None else "P_MPa")
    outcome = _scalar_solubility(solution.number, T_K, T_C, P_bar, P_MPa, threads,
                                 *salts.values())
    if outcome is not None:
        return Co2Solubility._of_point(solution, list(salts.values()), outcome, units)
    # The molality and code of every point; the details only of those without a molality,
    # which are few in most calls, so that a large call holds little beyond its molalities.
    model, shape, outputs, mask = _evaluate(solution, T_K, T_C, P_bar, P_MPa, salts, threads,
                                            detail=False)
    molality, codes = outputs
    failed = np.flatnonzero(codes != _core.CODE_OK)
    details = (np.empty(failed.size), np.empty(failed.size),
               np.empty(failed.size, dtype=np.uint8), np.empty(failed.size, dtype=np.int32))
    for start in range(0, failed.size, _DETAIL_BLOCK):  # a block at a time: little memory
        at = failed[start:start + _DETAIL_BLOCK]
        _, _, *block = solution.detail(*(_points_at(a, shape, at) for a in model.values()))
        for whole, part in zip(details, block):
            whole[start:start + at.size] = part
    return Co2Solubility(solution, [model[name] for name in solution.salt_names], shape,
                         molality, codes, failed, details, units, mask)


_UNITS = """
    Temperature and pressure are given once each, by keyword for the other units:
    T_K (K) or T_C (degrees Celsius, T_K = T_C + 273.15), and P_bar (bar, total pressure)
    or P_MPa (MPa, P_bar = 10 x P_MPa). Giving both or neither is a TypeError, and so is
    an unknown keyword (the message names the arguments taken). A number in degrees
    Celsius or MPa is converted on the decimal it prints as (its shortest text), exactly,
    then rounded once, as the batch program and the web convert the same number typed as
    text: T_C=30.01 is the double of 303.16 K, which 30.01 + 273.15 in double arithmetic
    misses by one unit in the last place.

    Every argument may be a number or an array (lists, integer and non-contiguous arrays
    included); all of them broadcast together as in numpy. Scalars in give a scalar out,
    arrays in an array of the broadcast shape; empty arrays give empty results. Dask arrays
    in give a lazy dask array out, computed block by block. Masked arrays (numpy.ma) in
    give a masked array out, masked where any argument is; masked points are not computed.

    The model's range: T above 272.5 K and below 533.2 K; P below 2001 bar and above the
    vapour pressure of water; at 293 K and below, P below the CO2 hydrate pressure; the
    salt molality that the range check tests above -1e-10 and below 4.5 mol/kg."""

_THREADS = """
    threads : int, default 1
        Threads that share a large call (it is cut into blocks of 262144 points along its
        longest axis, which the threads take in turn); the result is the same for every
        count. The count is capped at the blocks there are and at 4 per core, and a call of
        fewer than 8192 points per thread runs on fewer threads. The computation runs in
        C++ without the GIL; Ctrl+C (KeyboardInterrupt) stops it between two blocks, well
        within half a second."""

_RAISE = """
    errors : {'nan', 'ignore', 'raise'}, default 'nan'
        'nan': a point that the console's checks refuse, or at which the console would
        stop with a math error, gives NaN (``co2_solubility*`` tells why), and a call with
        such points warns once (RefusedPointWarning, a RuntimeWarning) with their count and
        the first one's note, in the units given. 'ignore': NaN without a warning. 'raise':
        the first such point raises InputRefused (range, vapour, hydrate: the message names
        the inputs and the limit met) or MathStop (the console's report, such as 'M6103
        floating-point error: divide by zero')."""


@keywords_named(1, options=("threads", "errors"))
def co2_molality(T_K=None, P_bar=None, m_NaCl=0.0, *, T_C=None, P_MPa=None, threads=1,
                 errors="nan"):
    """Molality of dissolved CO2 in pure water or an aqueous NaCl solution, mol per kg of
    water, as the console program computes it (its function 1).

    Parameters
    ----------
    T_K : float or array_like
        Temperature, K (or give T_C, degrees Celsius).
    P_bar : float or array_like
        Total pressure, bar (or give P_MPa, MPa).
    m_NaCl : float or array_like, default 0.0
        NaCl molality, mol per kg of water; 0 for pure water.
    {threads}    {raise_}

    Returns
    -------
    float or ndarray of float64
        m_CO2 in mol/kg of water, NaN where the point is refused or stops.

    Notes
    -----{units}

    Examples
    --------
    >>> karventolumis.co2_molality(323.15, 100.0, 1.0)
    0.9356265544931979
    >>> karventolumis.co2_molality(T_C=np.arange(10, 100, 10), P_MPa=10).shape
    (9,)
    """
    molality = _scalar_molality(0, T_K, T_C, P_bar, P_MPa, threads, errors, m_NaCl)
    if molality is not None:
        return molality
    return _molality(co2_molality, NACL, T_K, T_C, P_bar, P_MPa, {"m_NaCl": m_NaCl},
                     threads, errors)


@keywords_named(2, options=("threads", "errors"))
def co2_molality_seawater(T_K=None, P_bar=None, salinity_permil=None, *, T_C=None,
                          P_MPa=None, threads=1, errors="nan"):
    """Molality of dissolved CO2 in seawater, mol per kg of water, as the console program
    computes it (its function 2).

    Parameters
    ----------
    T_K : float or array_like
        Temperature, K (or give T_C, degrees Celsius).
    P_bar : float or array_like
        Total pressure, bar (or give P_MPa, MPa).
    salinity_permil : float or array_like
        Salinity in permil: g of salt per kg of seawater (35 for typical seawater). It is
        rounded to single precision, as the console reads it; the six ion molalities follow
        from fixed seawater ratios. A salinity beyond the single-precision range is
        'malformed' (the console cannot read it); one of exactly 1000 is the console's
        math stop 'M6103 floating-point error: divide by zero'.
    {threads}    {raise_}

    Returns
    -------
    float or ndarray of float64
        m_CO2 in mol/kg of water, NaN where the point is refused or stops.

    Notes
    -----{units}

    Examples
    --------
    >>> karventolumis.co2_molality_seawater(298.15, 50.0, 35.0)
    1.04462580505612
    """
    molality = _scalar_molality(1, T_K, T_C, P_bar, P_MPa, threads, errors, salinity_permil)
    if molality is not None:
        return molality
    return _molality(co2_molality_seawater, SEAWATER, T_K, T_C, P_bar, P_MPa,
                     {"salinity_permil": salinity_permil}, threads, errors)


@keywords_named(3, options=("threads", "errors"))
def co2_molality_brine(T_K=None, P_bar=None, Na=0.0, K=0.0, Mg=0.0, Ca=0.0, Cl=0.0, SO4=0.0,
                       *, T_C=None, P_MPa=None, threads=1, errors="nan"):
    """Molality of dissolved CO2 in a brine of six ions, mol per kg of water, as the console
    program computes it (its function 3).

    Parameters
    ----------
    T_K : float or array_like
        Temperature, K (or give T_C, degrees Celsius).
    P_bar : float or array_like
        Total pressure, bar (or give P_MPa, MPa).
    Na, K, Mg, Ca, Cl, SO4 : float or array_like, default 0.0
        Molalities of Na+, K+, Mg2+, Ca2+, Cl- and SO4(2-), mol per kg of water. The range
        check tests the sum of the cations, Na + K + Mg + Ca.
    {threads}    {raise_}

    Returns
    -------
    float or ndarray of float64
        m_CO2 in mol/kg of water, NaN where the point is refused or stops.

    Notes
    -----{units}

    Examples
    --------
    >>> karventolumis.co2_molality_brine(373.15, 200.0, Na=1.2, K=0.02, Mg=0.05, Ca=0.03,
    ...                                  Cl=1.34, SO4=0.02)
    0.8469078842474104
    """
    molality = _scalar_molality(2, T_K, T_C, P_bar, P_MPa, threads, errors, Na, K, Mg, Ca, Cl,
                                SO4)
    if molality is not None:
        return molality
    return _molality(co2_molality_brine, BRINE, T_K, T_C, P_bar, P_MPa,
                     {"Na": Na, "K": K, "Mg": Mg, "Ca": Ca, "Cl": Cl, "SO4": SO4},
                     threads, errors)


@keywords_named(1, options=("threads",))
def co2_solubility(T_K=None, P_bar=None, m_NaCl=0.0, *, T_C=None, P_MPa=None, threads=1):
    """As co2_molality (pure water or an NaCl solution), with the status of every point.

    Returns a Co2Solubility: ``.molality`` (mol/kg, NaN unless ok), ``.status`` ('ok',
    'range', 'vapour', 'hydrate' or the console's math stop), ``.note`` (which limit a
    refused point met), ``.ok``, and the derived ``.mole_fraction`` and
    ``.grams_per_kg_water``. Unpacks as ``molality, status``. Arguments and units as for
    co2_molality.
    """
    return _solubility(NACL, T_K, T_C, P_bar, P_MPa, {"m_NaCl": m_NaCl}, threads)


@keywords_named(2, options=("threads",))
def co2_solubility_seawater(T_K=None, P_bar=None, salinity_permil=None, *, T_C=None,
                            P_MPa=None, threads=1):
    """As co2_molality_seawater, with the status of every point: a Co2Solubility (see
    co2_solubility). Arguments and units as for co2_molality_seawater."""
    return _solubility(SEAWATER, T_K, T_C, P_bar, P_MPa, {"salinity_permil": salinity_permil},
                       threads)


@keywords_named(3, options=("threads",))
def co2_solubility_brine(T_K=None, P_bar=None, Na=0.0, K=0.0, Mg=0.0, Ca=0.0, Cl=0.0, SO4=0.0,
                         *, T_C=None, P_MPa=None, threads=1):
    """As co2_molality_brine, with the status of every point: a Co2Solubility (see
    co2_solubility). Arguments and units as for co2_molality_brine."""
    return _solubility(BRINE, T_K, T_C, P_bar, P_MPa,
                       {"Na": Na, "K": K, "Mg": Mg, "Ca": Ca, "Cl": Cl, "SO4": SO4}, threads)


@keywords_named(leading=("m_CO2",))
def co2_grams_per_kg_water(m_CO2):
    """Grams of dissolved CO2 per kilogram of water from its molality, by the library:
    g = m_CO2 (mol/kg of water) x 44.009 g/mol (CO2 from the standard atomic weights).
    NaN stays NaN. Broadcasts like a numpy ufunc; a masked array gives a masked array."""
    molality = as_numbers("m_CO2", m_CO2)
    return masked_result(np.asarray(_core.grams_per_kg_water(molality)),
                         union_mask([m_CO2], molality.shape))


def _mole_fraction(function, solution, m_CO2, salts, errors):
    if errors not in ("nan", "ignore"):
        raise ValueError(f"errors must be 'nan' or 'ignore', not {errors!r}")
    arrays = [as_numbers("m_CO2", m_CO2)] + [as_numbers(n, v) for n, v in salts.items()]
    shape = broadcast_shape(dict(zip(["m_CO2", *salts], arrays)))
    mask = union_mask([m_CO2, *salts.values()], shape)
    with np.errstate(all="ignore"):
        fraction = np.asarray(solution.mole_fraction(*arrays))
    if errors == "nan":
        # A NaN molality stays NaN without a word (its own call warned); a number that gives
        # no mole fraction (a salinity the console cannot read) is warned of.
        lost = np.isnan(fraction) & ~np.isnan(np.broadcast_to(arrays[0], shape))
        if mask is not None:
            lost &= ~mask
        failed = np.flatnonzero(lost)
        if failed.size:
            flat = int(failed[0])
            where = "" if shape == () else f" at index {tuple(int(i) for i in np.unravel_index(flat, shape))}"
            inputs = ", ".join(f"{name}={float(np.broadcast_to(a, shape).flat[flat])!r}"
                               for name, a in zip(["m_CO2", *salts], arrays))
            warnings.warn(f"{function.__name__}(): {failed.size} of {fraction.size} point"
                          f"{'s' if fraction.size != 1 else ''} without a mole fraction, NaN, "
                          f"though m_CO2 is a number; the first{where}: {inputs}",
                          RefusedPointWarning, stacklevel=_user_stack_level())
    return masked_result(fraction, mask)


_MOLE_FRACTION = """
    By the library, with the salt counted as fully dissociated ions:
    x = m_CO2 / (m_CO2 + 1000/18.015 + sum of the ion molalities), all in mol per kg of
    water (1000/18.015 mol of water per kg); dimensionless. NaN stays NaN. Arguments
    broadcast together; masked arrays (numpy.ma) give a masked array.

    errors : {'nan', 'ignore'}, default 'nan'
        'nan': a point whose m_CO2 is a number but which gives no mole fraction (a salinity
        beyond single precision, which the console cannot read) is NaN, and the call warns
        once (RefusedPointWarning). 'ignore': NaN without a warning."""


@keywords_named(1, leading=("m_CO2",), options=("errors",))
def co2_mole_fraction(m_CO2, m_NaCl=0.0, *, errors="nan"):
    """Mole fraction of CO2 in the liquid of an NaCl solution (ions: 2 m_NaCl), from the
    CO2 molality m_CO2 and m_NaCl (both mol/kg of water).
    {mole_fraction}"""
    return _mole_fraction(co2_mole_fraction, NACL, m_CO2, {"m_NaCl": m_NaCl}, errors)


@keywords_named(2, leading=("m_CO2",), options=("errors",))
def co2_mole_fraction_seawater(m_CO2, salinity_permil, *, errors="nan"):
    """Mole fraction of CO2 in the liquid of seawater (the six ions made from the salinity,
    permil, in single precision), from the CO2 molality m_CO2 (mol/kg of water).
    {mole_fraction}"""
    return _mole_fraction(co2_mole_fraction_seawater, SEAWATER, m_CO2,
                          {"salinity_permil": salinity_permil}, errors)


@keywords_named(3, leading=("m_CO2",), options=("errors",))
def co2_mole_fraction_brine(m_CO2, Na=0.0, K=0.0, Mg=0.0, Ca=0.0, Cl=0.0, SO4=0.0, *,
                            errors="nan"):
    """Mole fraction of CO2 in the liquid of a brine (its six ions, mol/kg of water), from
    the CO2 molality m_CO2 (mol/kg of water).
    {mole_fraction}"""
    return _mole_fraction(co2_mole_fraction_brine, BRINE, m_CO2,
                          {"Na": Na, "K": K, "Mg": Mg, "Ca": Ca, "Cl": Cl, "SO4": SO4}, errors)


for _function in (co2_molality, co2_molality_seawater, co2_molality_brine):
    _function.__doc__ = _function.__doc__.format(units=_UNITS, threads=_THREADS.strip("\n ")
                                                 + "\n", raise_=_RAISE.strip("\n "))
for _function in (co2_mole_fraction, co2_mole_fraction_seawater, co2_mole_fraction_brine):
    _function.__doc__ = _function.__doc__.format(mole_fraction=_MOLE_FRACTION)
del _function
