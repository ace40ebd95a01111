"""Workbooks (.xlsx) evaluated as the batch program evaluates CSV tables: the first sheet's
first row names the columns (in any case, as in a CSV table), each row below is a point,
and the workbook written back holds the input's cells as they were, then m_CO2 as a number
(empty unless ok), status and note as text, and the extras asked for as numbers.

Cells that hold numbers are taken as the doubles they are (a T_C or P_MPa cell converted on
the decimal it prints as, its shortest text, as in evaluate(): the number 25.37 °C is what
the text "25.37" is); cells that hold text are read by the library's number rules, as the
batch program reads a CSV field.
"""

import contextlib

import numpy as np

from . import _tables
from .frames import MissingColumn, evaluate
from .solubility import (co2_grams_per_kg_water, co2_mole_fraction, co2_mole_fraction_brine,
                         co2_mole_fraction_seawater)

# The batch program's columns, whose names are matched without regard to case.
COLUMNS = ("function", "T_K", "T_C", "P_bar", "P_MPa", "m_NaCl", "salinity_permil", "Na",
           "K", "Mg", "Ca", "Cl", "SO4")
# The batch program's extra columns, from its table engine.
EXTRAS = _tables.EXTRA_COLUMNS
# Exit statuses, the batch program's.
ALL_READ, SOME_MALFORMED, NOT_DONE = 0, 1, 2


def read_first_sheet(path):
    """(header names, rows of cell values, the sheet row number of each) of the first sheet;
    rows with no value at all are left out, as blank lines of a CSV table are."""
    import openpyxl

    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    try:
        rows = book.worksheets[0].iter_rows(values_only=True)
        header = next(rows, None)
        if header is None:
            return None, [], []
        width = len(header)
        while width and header[width - 1] is None:
            width -= 1
        names = ["" if cell is None else str(cell).strip() for cell in header[:width]]
        cells, lines = [], []
        for number, row in enumerate(rows, start=2):
            row = tuple(row[:width]) + (None,) * (width - len(row))
            if all(cell is None or (isinstance(cell, str) and not cell.strip()) for cell in row):
                continue
            cells.append(row)
            lines.append(number)
        return names, cells, lines
    finally:
        book.close()


@contextlib.contextmanager
def _exact_numbers():
    """openpyxl writes a number with 16 significant digits, which for some doubles is not
    the double (1.2469443138266318 comes back as 1.246944313826632); while a workbook is
    written here, a float is written as its shortest text that reads back as the same
    double."""
    from openpyxl.cell import _writer

    sixteen_digits = _writer.safe_string

    def shortest(value):
        if isinstance(value, float) and np.isfinite(value):
            return repr(value)
        return sixteen_digits(value)

    _writer.safe_string = shortest
    try:
        yield
    finally:
        _writer.safe_string = sixteen_digits


def extra_values(result, names):
    """The extra columns of evaluated rows: NaN unless ok."""
    m = result["m_CO2"].to_numpy(dtype=np.float64)
    columns = {}
    for name in names:
        if name == "g_CO2_per_kg_water":
            columns[name] = co2_grams_per_kg_water(m)
            continue
        x = np.full(len(m), np.nan)
        functions = result["function"].astype(str).str.strip().to_numpy()
        salts = {1: ("m_NaCl",), 2: ("salinity_permil",), 3: ("Na", "K", "Mg", "Ca", "Cl", "SO4")}
        fractions = {1: co2_mole_fraction, 2: co2_mole_fraction_seawater,
                     3: co2_mole_fraction_brine}
        for function, salt in salts.items():
            at = (functions == str(function)) | (functions == f"{function}.0")
            at &= ~np.isnan(m)
            if at.any():
                values = [result[s].to_numpy()[at].astype(np.float64) for s in salt]
                x[at] = fractions[function](m[at], *values)
        columns[name] = x
    return columns


def evaluate_workbook(path, output, extras, threads, message):
    """Evaluates the workbook at ``path`` into the workbook ``output``; messages go through
    ``message``. Returns the batch program's exit status."""
    import pandas as pd
    import openpyxl

    shown = f"{path}: "
    if output is None or not output.lower().endswith(".xlsx"):
        message(shown + "a workbook is written to a workbook: give -o RESULTS.xlsx")
        return NOT_DONE
    wanted = []
    for name in extras:
        known = [e for e in EXTRAS if e.lower() == name.lower()]
        if not known:
            message(f'--extra: "{name}" is no extra column: x_CO2, g_CO2_per_kg_water')
            return NOT_DONE
        if known[0] in wanted:
            message(f"--extra: {known[0]} twice")
            return NOT_DONE
        wanted.append(known[0])
    try:
        names, cells, lines = read_first_sheet(path)
    except Exception as error:  # a file that is missing or no workbook: openpyxl's own words
        message(shown + f"cannot read the workbook: {error}")
        return NOT_DONE
    if not names:
        message(shown + "the first sheet is empty: its first row names the columns, "
                "e.g. function,T_K,P_bar,m_NaCl")
        return NOT_DONE
    # The batch program's names in their own case; a repeated one is read once, as there.
    canonical = {c.lower(): c for c in COLUMNS}
    frame_names, seen, repeated = [], set(), 0
    for column, name in enumerate(names, start=1):
        known = canonical.get(name.lower())
        if known is not None and known in seen:
            message(shown + f"line 1, column {column} ({name}): a second column {name}, "
                    "not read")
            repeated += 1
            known = None
        if known is not None:
            seen.add(known)
        frame_names.append(known if known is not None else f"\0{column}")
    frame = pd.DataFrame(list(cells), columns=frame_names, dtype=object)
    try:
        result = evaluate(frame, threads=threads)
    except (MissingColumn, ValueError) as error:
        message(shown + f"line 1: {error}")
        return NOT_DONE
    status = result["status"].to_numpy()
    notes = result["note"].to_numpy()
    malformed = np.flatnonzero(status == "malformed")
    for row in malformed:
        message(shown + f"line {lines[row]}: {notes[row]}")
    extra_columns = extra_values(result, wanted)

    # A write-only workbook writes its rows as they are appended.
    with _exact_numbers():
        book = openpyxl.Workbook(write_only=True)
        sheet = book.create_sheet()
        sheet.append(names + ["m_CO2", "status", "note"] + wanted)
        molality = result["m_CO2"].to_numpy(dtype=np.float64)
        for i, row in enumerate(cells):
            numbers = [None if np.isnan(molality[i]) else float(molality[i])]
            extras_row = [None if np.isnan(extra_columns[e][i]) else float(extra_columns[e][i])
                          for e in wanted]
            sheet.append(list(row) + numbers + [str(status[i]), str(notes[i])] + extras_row)
        try:
            book.save(output)
        except OSError as error:
            message(f"cannot write {output}: {error.strerror}")
            return NOT_DONE
    if len(malformed):
        message(shown + f"{len(malformed)} of {len(cells)} rows malformed, marked so in the "
                "output")
    return SOME_MALFORMED if len(malformed) or repeated else ALL_READ
