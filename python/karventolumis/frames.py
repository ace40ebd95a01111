"""Tables as pandas DataFrames, read as the batch program reads its CSV tables."""

import numbers

import numpy as np

from . import _core, _tables
from ._arguments import thread_count
from ._parallel import run
from .solubility import BRINE, NACL, SEAWATER, refusal_notes, status_words

_SOLUTIONS = {1: NACL, 2: SEAWATER, 3: BRINE}
# The salt columns in table order, from the library's table of a point's fields.
_SALT_COLUMNS = tuple(name for function in _SOLUTIONS for name in _core.salt_fields(function))
# The model's field of each quantity given in either of two units, and its other unit.
_OTHER_UNIT = dict(_core.UNIT_PAIRS)
# The batch program's result columns, from its table engine.
RESULT_COLUMNS = _tables.RESULT_COLUMNS


class MissingColumn(KeyError):
    """A column that the table needs is not there; the message names it."""

    def __str__(self):
        return str(self.args[0])


def evaluate(frame, *, threads=1):
    """The molality of CO2 for every row of a table, as the batch program computes it.

    Parameters
    ----------
    frame : pandas.DataFrame
        One point per row, with the batch program's columns: ``function`` (1 pure water or
        NaCl solution, 2 seawater, 3 brine), ``T_K`` (K) or ``T_C`` (degrees Celsius),
        ``P_bar`` (bar, total pressure) or ``P_MPa`` (MPa), and the salt of each row's function: ``m_NaCl`` (mol/kg of water), or
        ``salinity_permil`` (g of salt per kg of seawater, rounded to single precision as
        the console reads it), or ``Na``, ``K``, ``Mg``, ``Ca``, ``Cl``, ``SO4`` (mol/kg
        of water). A salt column that a row's function does not read must be empty (NaN
        or None) or zero in that row. Other columns are passed through.

        Columns may hold numbers or text. Text is read as the batch program reads its
        fields, by the library's number rules: plain decimals only ('300', '-1.5', '.5',
        '2.5e-3'; blanks around them ignored), rounded once to the nearest double from
        the decimal digits; a T_C or P_MPa text is converted to K or bar on its digits
        (t + 273.15, p x 10) before that one rounding, so '25.37' degrees Celsius is
        exactly the double of '298.52' K. Numbers in T_C or P_MPa columns are converted
        by the same rule on the decimal each prints as (its shortest text), as in
        co2_molality: the number 25.37 gives what the text '25.37' gives.
    threads : int, default 1
        Threads that share the evaluation of large tables, capped as in co2_molality (at
        the blocks of 262144 rows there are and at 4 per core); Ctrl+C stops it between
        two blocks.

    Returns
    -------
    pandas.DataFrame
        A new frame: the input's columns and index, then ``m_CO2`` (mol/kg of water, NaN
        unless ok), ``status`` ('ok', 'range', 'vapour', 'hydrate', the console's math
        stop such as 'M6103 floating-point error: divide by zero', or 'malformed' for a
        row that cannot be read) and ``note`` (which limit a refused row met, or what
        makes a row malformed, such as 'T_K: no value'; '' otherwise). Result columns
        already in the input are replaced: those of an earlier run, m_CO2, status and
        note side by side (with its extras after them), where they stand; others named
        so are dropped and the results put last.

    Raises
    ------
    TypeError
        ``frame`` is not a DataFrame.
    MissingColumn (a KeyError)
        No column ``function``, ``T_K`` (or ``T_C``) or ``P_bar`` (or ``P_MPa``), or no
        column for the salt of a function that some row names; the message names it in
        the batch program's words ('function 3 needs a column K').
    ValueError
        Both T_K and T_C, or both P_bar and P_MPa ('both T_K (column 2) and T_C (column
        3); give the temperature in one of them').
    """
    import pandas as pd

    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"evaluate() takes a pandas DataFrame, not {type(frame).__name__}")
    workers = thread_count(threads)
    table = _Columns(frame)
    if "function" not in table:
        raise MissingColumn(_core.missing_column("function"))
    temperature, pressure = (table.unit_column(name) for name in _OTHER_UNIT)

    rows = len(frame)
    problems = np.full(rows, None, dtype=object)  # the first problem of each row
    readable = np.ones(rows, dtype=bool)  # no problem so far

    # Masks of whole columns: Python runs only for the rows that have a problem.
    def note_problems(name, found, where=None, bad=None):
        # A problem is a text, no problem None; `bad` marks the problems when known.
        new = readable & (_present(found) if bad is None else bad)
        if where is not None:
            new &= where
        # The column as the table names it, as the batch program names it.
        label = table.label(name)
        if isinstance(found, str):
            problems[new] = f"{label}: {found}"
        else:
            problems[new] = [f"{label}: {text}" for text in found[new]]
        readable[new] = False

    functions, found = _function_column(table.column("function"))
    note_problems("function", found)
    for function in sorted(set(functions[functions > 0].tolist())):
        for name in _SOLUTIONS[function].salt_names:
            if name not in table:
                raise MissingColumn(_core.needed(function, f"a column {name}"))

    values = {}
    for model_name, name in (("T_K", temperature), ("P_bar", pressure)):
        values[model_name], found = _number_column(table.column(name), name)
        note_problems(name, found, functions > 0)
    salt_empty = {}
    for name in _SALT_COLUMNS:
        if name not in table:
            continue
        values[name], found = _number_column(table.column(name), name)
        bad = _present(found)
        # Empty, or a zero in any spelling: what spreadsheets put in the salt columns that a
        # row's function does not read.
        salt_empty[name] = np.isnan(values[name]) | (values[name] == 0.0)
        salt_empty[name] &= ~bad | np.isnan(values[name])
        salt_empty[name] |= bad & (found == _core.NO_VALUE)
        for function, solution in _SOLUTIONS.items():
            if name in solution.salt_names:
                note_problems(name, found, functions == function, bad)
    for name, empty in salt_empty.items():
        for function, solution in _SOLUTIONS.items():
            if name in solution.salt_names:
                continue
            note_problems(name, _core.not_read_in_row(function, name), functions == function,
                          ~empty)

    molality = np.full(rows, np.nan)
    codes = np.full(rows, _core.CODE_MALFORMED, dtype=np.uint8)
    limits = np.full(rows, np.nan)
    limit_values = np.full(rows, np.nan)
    details = np.zeros(rows, dtype=np.uint8)
    for function, solution in _SOLUTIONS.items():
        at = np.flatnonzero(readable & (functions == function))
        if at.size == 0:
            continue
        inputs = [values[name][at] for name in ("T_K", "P_bar", *solution.salt_names)]
        m, c, limit, value, detail, _ = run(solution.detail, inputs, at.shape, workers)
        molality[at], codes[at], limits[at], limit_values[at], details[at] = (
            m, c, limit, value, detail)

    notes = refusal_notes(codes, details, limits, limit_values, temperature, pressure)
    notes[~readable] = problems[~readable]
    new = {"m_CO2": molality, "status": status_words(codes, details), "note": notes}
    begin, end = _earlier_results(frame)
    if begin is None:
        result = frame.drop(columns=[c for c in RESULT_COLUMNS if c in frame.columns])
        result = result.copy()
        for name, column in new.items():
            result[name] = column
        return result
    # A table evaluated before: its results replaced where they stand, as the batch program
    # replaces them.
    result = frame.drop(columns=frame.columns[begin:end]).copy()
    for offset, (name, column) in enumerate(new.items()):
        result.insert(begin + offset, name, column)
    return result


def _earlier_results(frame):
    """(begin, end) of the columns m_CO2, status, note side by side after the input's columns,
    with the extras after them, found by the batch program's own rule; (None, None) if none."""
    found = _tables.earlier_results([str(name) for name in frame.columns])
    return found if found is not None else (None, None)


class _Columns:
    """The frame's columns by the library's field names, matched as the batch program
    matches its header: without regard to ASCII case ('t_c' is T_C). Of two columns with
    the same field name the first is read, as the batch program reads it."""

    def __init__(self, frame):
        self._frame = frame
        self._labels = {}
        for at, label in enumerate(frame.columns):
            name = _core.field_name(label) if isinstance(label, str) else None
            if name is not None and name not in self._labels:
                self._labels[name] = at

    def label(self, name):
        """The column's name as the table writes it, escaped for a message."""
        return _core.escaped(str(self._frame.columns[self._labels[name]]))

    def __contains__(self, name):
        return name in self._labels

    def column(self, name):
        return self._frame.iloc[:, self._labels[name]]

    def unit_column(self, name):
        """The one column of a quantity: ``name`` (T_K, P_bar) or its other unit, not both."""
        other_unit = _OTHER_UNIT[name]
        if name in self and other_unit in self:
            raise ValueError(_core.both_units(self._at(name), self._at(other_unit), name))
        if other_unit in self:
            return other_unit
        if name not in self:
            raise MissingColumn(_core.missing_column(f"{name} or {other_unit}"))
        return name

    def _at(self, name):
        """The field and the place of its column, as the batch program names them."""
        return f"{name} (column {self._labels[name] + 1})"


def _function_column(column):
    """(functions as int8, 0 where unreadable; the problem of each row or None)."""
    functions = np.zeros(len(column), dtype=np.int8)
    problems = np.full(len(column), None, dtype=object)
    if column.dtype.kind in "iuf":
        values = column.to_numpy(dtype=np.float64, na_value=np.nan)
        known = np.isin(values, (1.0, 2.0, 3.0))
        functions[known] = values[known]
        problems[np.isnan(values)] = _core.NO_VALUE
        odd = ~known & ~np.isnan(values)
        problems[odd] = [_core.not_a_function(repr(value)) for value in values[odd]]
        return functions, problems
    cells, texts, is_text, missing = _text_cells(column)
    problems[missing] = _core.NO_VALUE
    for function in (1, 2, 3):
        functions[is_text & (texts == str(function))] = function
    problems[is_text & (texts == "")] = _core.NO_VALUE
    for i in np.flatnonzero(is_text & (functions == 0) & (texts != "")):
        problems[i] = _core.not_a_function(_shown(texts[i]))
    # Cells of other kinds (numbers in a column of text): one by one, as they are rare.
    for i in np.flatnonzero(~missing & ~is_text):
        cell = cells[i]
        if _is_number(cell) and float(cell) in (1.0, 2.0, 3.0):
            functions[i] = int(cell)
        else:
            problems[i] = _core.not_a_function(repr(cell))
    return functions, problems


def _text_cells(column):
    """A column of objects read whole: (its cells; their texts without the blanks around
    them, '' where a cell is no text; where a cell is text; where it is missing: None, NaN,
    pandas.NA)."""
    import pandas as pd

    cells = column.to_numpy(dtype=object)
    missing = np.asarray(pd.isna(cells), dtype=bool)
    texts = np.full(len(cells), "", dtype=object)
    is_text = np.zeros(len(cells), dtype=bool)
    if len(cells) and not missing.all():
        try:
            stripped = pd.Series(cells, dtype=object).str.strip(" \t")
        except AttributeError:  # no text at all in the column
            return cells, texts, is_text, missing
        # str.strip leaves NaN where a cell is no text.
        is_text = np.asarray(stripped.notna(), dtype=bool) & ~missing
        texts[is_text] = stripped.to_numpy(dtype=object)[is_text]
    return cells, texts, is_text, missing


# How a column's numbers are read: text by the library as the batch program reads the
# field's column (parse_cells), numbers by the same unit rule on their shortest text.
_NUMBER_UNIT = {"T_C": _core.kelvin_of_celsius, "P_MPa": _core.bar_of_megapascal}
# The fields read in single precision, as the console reads the salinity.
_SINGLE_PRECISION = {f["name"] for f in _core.point_fields() if f["precision"] == "real32"}
# parse_texts's error code of a number beyond a precision's range.
_TOO_LARGE = 2
# parse_cells's kind of a cell that is neither text nor None nor NaN.
_CELL_OTHER = 3


def _number_column(column, name):
    """(values as float64 in K, bar or mol/kg, NaN where unreadable; the problem of each row
    or None). Text is read by the library's number rules, as the batch program reads it."""
    rows = len(column)
    values = np.full(rows, np.nan)
    problems = np.full(rows, None, dtype=object)
    if column.dtype.kind in "iuf":
        numbers = column.to_numpy(dtype=np.float64, na_value=np.nan)
        cells = None
    else:
        # The column whole, in one call: its texts stripped and read in C++, Python only
        # for the cells in trouble and for cells of other kinds (rare in a column of text).
        import pandas as pd

        cells = np.ascontiguousarray(column.to_numpy(dtype=object))
        values, errors, kinds = _core.parse_cells(cells, name)
        numbers = np.full(rows, np.nan)
        for i in np.flatnonzero(kinds == _CELL_OTHER):
            cell = cells[i]
            if _is_number(cell):
                numbers[i] = float(cell)
            elif not isinstance(cell, str) and pd.isna(cell):
                continue  # pandas.NA, NaT: no value
            else:
                problems[i] = f"{cell!r} is not a number"
        for i in np.flatnonzero(errors):
            text = cells[i].strip(" \t")
            problems[i] = _core.number_problem(int(errors[i]), text, name)
    is_number = ~np.isnan(numbers)
    if is_number.any():
        with np.errstate(all="ignore"):
            converted = _NUMBER_UNIT.get(name, lambda v: v)(numbers[is_number])
        values[is_number] = converted
        infinite = np.flatnonzero(is_number)[np.isinf(numbers[is_number])]
        problems[infinite] = _core.INFINITE_NUMBER
        if name in _SINGLE_PRECISION:
            large = is_number & ~np.isinf(numbers) & (np.abs(numbers) > _core.LARGEST_REAL32_ITEM)
            problems[large] = [_core.number_words(_TOO_LARGE, repr(v), name)
                               for v in numbers[large]]
    empty = np.isnan(values) & ~_present(problems)
    problems[empty] = _core.NO_VALUE
    return values, problems


def _present(found):
    """Where an array of problems (texts, or None for none) holds one."""
    import pandas as pd

    return ~np.asarray(pd.isna(found), dtype=bool)


def _shown(text):
    """A field's text inside a message, as every face shows input text: quoted, control
    characters escaped (\\x1b), cut after 40 characters."""
    return _core.shown(text)


def _is_number(cell):
    return isinstance(cell, numbers.Real) and not isinstance(cell, (bool, np.bool_))
