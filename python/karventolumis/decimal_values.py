"""Lists of numbers typed on a command line, read as the batch program reads its grid
options: comma-separated plain decimals and ranges START:END:STEP.

A range is computed in decimal arithmetic, never by adding a binary step again and again:
value k is the decimal START + k*STEP, written out and then read like a typed number, so a
generated 0.3 is the very double of a typed 0.3. END is included when some k reaches it
exactly. Unit conversions of typed values (degrees Celsius to kelvin, MPa to bar) are made
the same way, on the decimal, and rounded once: --T_C 0.2 is the model's 273.35 K.
"""

from . import _core


class ValueListError(ValueError):
    """A list that cannot be read; the message says which item and why."""


def parse_decimal(text):
    """(value, problem): the double the library reads for the plain decimal text (blanks
    around it ignored), or None and the reason."""
    stripped = text.strip(" \t")
    if not stripped:
        return None, _core.NO_VALUE
    values, errors = _core.parse_texts([stripped], "")
    if errors[0]:
        return None, _core.number_problem(int(errors[0]), stripped)
    return float(values[0]), None


def parse_value_list(text):
    """The values of a list such as '1,10,100:2000:100', as (text, float) pairs in order:
    the text as typed for a number, the decimal written out for a range's value, by the
    library's one rule for such lists (the batch program's grid options; at most a million
    values, ranges of 36 significant digits at a common scale)."""
    try:
        return _core.value_list(text)
    except ValueError as error:
        raise ValueListError(str(error)) from None


def _converted(convert, text, unit):
    written = convert(text.strip(" \t"), unit)
    if written is None:
        raise ValueListError(f"{_core.shown(text.strip())} cannot be converted: not a plain "
                             "decimal number within the range of doubles")
    return written


def celsius_to_kelvin(text):
    """The kelvin text of a typed Celsius temperature: T_C + 273.15 on the decimal digits,
    by the library's unit rule."""
    return _converted(_core.kelvin_text, text, "T_C")


def megapascal_to_bar(text):
    """The bar text of a typed pressure in MPa: 10 x P_MPa on the decimal digits, by the
    library's unit rule."""
    return _converted(_core.bar_text, text, "P_MPa")
