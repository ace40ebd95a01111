"""Lists of numbers typed on a command line, read as the batch program reads its grid
options: comma-separated plain decimals and ranges START:END:STEP.

A range is computed in decimal arithmetic, never by adding a binary step again and again:
value k is the decimal START + k*STEP, written out and then read like a typed number, so a
generated 0.3 is the very double of a typed 0.3. END is included when some k reaches it
exactly. Unit conversions of typed values (degrees Celsius to kelvin, MPa to bar) are made
the same way, on the decimal, and rounded once: --T_C 0.2 is the model's 273.35 K.
"""

import decimal

from . import _core

# At most this many values in one list, so that a mistyped step fails at once instead of
# filling the memory (the batch program's bound).
MOST_VALUES = 1_000_000

# Exact decimal arithmetic for the sums and products below: 60 digits hold any sum of two
# doubles' shortest decimals and any range value of 18-digit operands.
_EXACT = decimal.Context(prec=60, traps=[decimal.Inexact, decimal.InvalidOperation])


class ValueListError(ValueError):
    """A list that cannot be read; the message says which item and why."""


def parse_decimal(text):
    """(value, problem): the double the library reads for the plain decimal text (blanks
    around it ignored), or None and the reason."""
    stripped = text.strip(" \t")
    if not stripped:
        return None, "no value"
    values, errors = _core.parse_texts([stripped], "")
    if errors[0] == 1:
        return None, f"{stripped!r} is not a plain decimal number"
    if errors[0] == 2:
        return None, f"{stripped!r} is too large for double precision"
    return float(values[0]), None


def _decimal(text, item):
    value, problem = parse_decimal(text)
    if problem is not None:
        raise ValueListError(f"{text.strip()!r} in {item!r}: {problem}" if text != item
                             else problem)
    return decimal.Decimal(text.strip(" \t"))


def _plain(number):
    """The decimal as plain text without needless zeros: '0.3', '-12', '0'."""
    text = format(number.normalize(_EXACT), "f")
    return "0" if text in ("-0", "0") else text


def parse_value_list(text):
    """The values of a list such as '1,10,100:2000:100', as (text, float) pairs in order:
    the text as typed for a number, the decimal written out for a range's value."""
    values = []
    for item in text.split(","):
        item = item.strip(" \t")
        if not item:
            raise ValueListError(f"an empty item in {text!r}")
        if ":" not in item:
            value, problem = parse_decimal(item)
            if problem is not None:
                raise ValueListError(problem)
            values.append((item, value))
        else:
            values.extend(_range_values(item))
        if len(values) > MOST_VALUES:
            raise ValueListError(f"more than {MOST_VALUES} values in one list")
    return values


def _range_values(item):
    parts = item.split(":")
    if len(parts) != 3:
        raise ValueListError(f"{item!r} is not a range START:END:STEP")
    start, end, step = (_decimal(part, item) for part in parts)
    try:
        return _exact_range(item, start, end, step)
    except (decimal.Inexact, decimal.InvalidOperation):
        raise ValueListError(f"{item!r} has too many digits to compute exactly") from None


def _exact_range(item, start, end, step):
    if step == 0:
        raise ValueListError(f"{item!r}: the step is zero")
    if end != start and (end < start) != (step < 0):
        raise ValueListError(f"{item!r}: the step leads away from the end")
    count = int(_EXACT.divide_int(end - start, step)) + 1
    if count > MOST_VALUES:
        raise ValueListError(f"{item!r} gives more than {MOST_VALUES} values")
    values = []
    for k in range(count):
        written = _plain(_EXACT.add(start, _EXACT.multiply(k, step)))
        values.append((written, float(written)))
    return values


def _exactly(operation, text, operand):
    try:
        return _plain(operation(decimal.Decimal(text.strip(" \t")), operand))
    except (decimal.Inexact, decimal.InvalidOperation):
        raise ValueListError(f"{text.strip()!r} has too many digits to convert exactly") from None


def celsius_to_kelvin(text):
    """The kelvin text of a typed Celsius temperature: T_C + 273.15 in decimal."""
    return _exactly(_EXACT.add, text, decimal.Decimal("273.15"))


def megapascal_to_bar(text):
    """The bar text of a typed pressure in MPa: 10 x P_MPa in decimal."""
    return _exactly(_EXACT.multiply, text, 10)
