"""Exceptions of calls made with errors="raise"."""


class Co2Error(ValueError):
    """A point that has no molality: refused by the console's checks, or a math stop.

    Attributes: ``status`` (the status words), ``note`` (the refusal's note, '' for a math
    stop), ``index`` (the point's index in the broadcast arrays, ``None`` for a scalar call)
    and ``inputs`` (the point's inputs by name, T_K in K and P_bar in bar).
    """

    def __init__(self, message, *, status, note, index, inputs):
        super().__init__(message)
        self.status = status
        self.note = note
        self.index = index
        self.inputs = inputs


class InputRefused(Co2Error):
    """The console's checks refuse the point: ``status`` is 'range', 'vapour' or 'hydrate'
    (or 'malformed' for a salinity beyond single precision); ``limit`` and ``value`` are
    the limit met and the input's value of the quantity named in ``note``."""

    def __init__(self, message, *, limit, value, **fields):
        super().__init__(message, **fields)
        self.limit = limit
        self.value = value


class MathStop(Co2Error, ArithmeticError):
    """The console program would stop with a math error at the point; ``status`` is its
    report, such as 'M6103 floating-point error: divide by zero'."""


class RefusedPointWarning(RuntimeWarning):
    """Points of a call with errors="nan" that have no number (NaN): refused by the console's
    checks, stopped by a math error, or, for a mole fraction, a salt the console cannot read.
    Warned once per call (once per block of a Dask computation) with the count of such points
    and the first one's note, in the units given. Silence it with errors="ignore", or with
    ``warnings.filterwarnings("ignore", category=karventolumis.RefusedPointWarning)``."""
