"""Numbers written as text, read as the batch program reads its CSV fields: plain decimals
only ([+|-] digits [. digits] [(e|E) [+|-] digits], blanks around them ignored), rounded to
the nearest double. Python's float() rounds decimal text correctly, as the console does; the
check before it refuses what float() would also take ('inf', 'nan', '1_000')."""

import re

_PLAIN_DECIMAL = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")

# The largest magnitude the console reads as a single-precision item (the salinity): the
# largest float plus one unit in the last place of the double format.
LARGEST_SINGLE_PRECISION_ITEM = float.fromhex("0x1.fffffe0000001p+127")


def parse_decimal(text):
    """(value, problem): the double nearest to the decimal text, or None and the reason."""
    stripped = text.strip(" \t")
    if not stripped:
        return None, "no value"
    if not _PLAIN_DECIMAL.fullmatch(stripped):
        return None, f"{_shown(stripped)} is not a plain decimal number"
    value = float(stripped)
    if value in (float("inf"), float("-inf")):
        return None, f"{_shown(stripped)} is too large for double precision"
    return value, None


def _shown(text):
    longest = 40
    text = "".join("?" if ord(c) < 0x20 else c for c in text[:longest]) + (
        "..." if len(text) > longest else "")
    return f'"{text}"'
