"""Tables as pandas DataFrames, read as the batch program reads its CSV tables."""

import numpy as np

from . import _core, _tables
from ._arguments import thread_count
from ._parallel import run
from .saturation import _BRINE as _SATURATION_BRINE
from .saturation import _NACL as _SATURATION_NACL
from .saturation import _SEAWATER as _SATURATION_SEAWATER
from .solubility import BRINE, NACL, SEAWATER, STATUS_TABLE, status_index

_SOLUTIONS = {1: NACL, 2: SEAWATER, 3: BRINE}
_SATURATIONS = {1: _SATURATION_NACL, 2: _SATURATION_SEAWATER, 3: _SATURATION_BRINE}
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
        exactly the double of '298.52' K. A number (a float cell) is read as its shortest
        text would be: 25.37 in a T_C column is the double of 298.52 K too, so the same
        written number gives the same double as text, as a number, in the batch program and
        on the web.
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
        makes a row malformed, such as 'T_K: no value'; '' otherwise), status and note as
        pandas categories of those texts, sorted (for the molality; the saturation
        pressures below give them as str objects). The input's columns are copied into the
        new frame, so that changing one frame never changes the other. The results of an
        earlier run in the input, m_CO2, status and note side by side (with its extras
        after them), are replaced where they stand. A lone column of one of those names
        (a sample's own note) is the table's, kept as it is, as the batch program echoes
        it: the results then come last, and the frame has two columns of that name
        (``result['note']`` gives both; ``result.iloc[:, -1]`` is the result's).

        A frame with a column ``m_CO2`` and no pressure column asks, as the batch program's
        table does, for the pressure at which each row's solution holding m_CO2 mol/kg is
        saturated: its results are ``P_bar`` (NaN unless ok), ``status`` (as above, or
        'target' for an m_CO2 that cannot be answered) and ``note``, after the input's
        columns.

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
    labels = [label if isinstance(label, str) else None for label in frame.columns]
    columns = [_column_cells(frame.iloc[:, at]) for at in range(len(labels))]
    try:
        functions, values, notes, missing = _core.read_frame_points(labels, columns)
    except KeyError as error:
        raise MissingColumn(error.args[0]) from None
    if missing is not None:
        raise MissingColumn(missing)
    temperature = next(_core.field_name(label) for label in labels
                       if label is not None and _core.field_name(label) in ("T_K", "T_C"))
    if "m_CO2" in values:
        return _saturation_results(frame, functions, values, notes, temperature, workers)
    pressure = next(_core.field_name(label) for label in labels
                    if label is not None and _core.field_name(label) in ("P_bar", "P_MPa"))

    rows = len(frame)
    molality = np.full(rows, np.nan)
    codes = np.full(rows, _core.CODE_MALFORMED, dtype=np.uint8)
    limits = np.full(rows, np.nan)
    limit_values = np.full(rows, np.nan)
    details = np.zeros(rows, dtype=np.uint8)
    for function, solution in _SOLUTIONS.items():
        at = np.flatnonzero(functions == function)
        if at.size == 0:
            continue
        inputs = [values[name][at] for name in ("T_K", "P_bar", *solution.salt_names)]
        m, c, limit, value, detail, _ = run(solution.detail, inputs, at.shape, workers)
        molality[at], codes[at], limits[at], limit_values[at], details[at] = (
            m, c, limit, value, detail)

    # The texts as categories: a small integer per row, one str per distinct text.
    note_index, note_texts = _core.refusal_note_table(codes, details, limits, limit_values,
                                                      temperature, pressure)
    malformed = np.flatnonzero(functions <= 0)
    if malformed.size:
        places = {text: at for at, text in enumerate(note_texts)}
        which, texts = pd.factorize(notes[malformed])
        place_of = np.array([places.setdefault(text, len(places)) for text in texts],
                            dtype=np.int32)
        note_index[malformed] = place_of[which]
        note_texts = list(places)
    new = {"m_CO2": molality, "status": _categories(status_index(codes, details), STATUS_TABLE),
           "note": _categories(note_index, np.array(note_texts, dtype=object))}
    begin, end = _earlier_results(frame)
    if begin is None:
        # A column of the table's own that bears a result's name (a note on the sample) is
        # echoed, as the batch program echoes it: the frame then has two columns of that
        # name, the table's first. The input's columns are copied: a frame that shared them
        # would write an edit of its cells (result.loc[0, "T_K"] = ...) into the user's input.
        result = frame.copy()
        for name, column in new.items():
            result.insert(len(result.columns), name, column, allow_duplicates=True)
        return result
    # A table evaluated before: its results replaced where they stand, as the batch program
    # replaces them.
    result = frame.drop(columns=frame.columns[begin:end])
    for offset, (name, column) in enumerate(new.items()):
        result.insert(begin + offset, name, column, allow_duplicates=True)
    return result


def _categories(index, table):
    """A pandas Categorical of the texts table[index], its categories the texts used, in
    sorted order, so that it sorts as the texts do."""
    import pandas as pd

    used = np.flatnonzero(np.bincount(index, minlength=len(table)))
    used = used[np.argsort(table[used], kind="stable")]
    place = np.zeros(len(table), dtype=np.int32)
    place[used] = np.arange(len(used), dtype=np.int32)
    return pd.Categorical.from_codes(place[index], categories=pd.Index(table[used], dtype=object))


def _saturation_results(frame, functions, values, notes, temperature, workers):
    """The frame with P_bar, status and note: the saturation pressure of each row's
    question, its target m_CO2, as the batch program answers a table without pressure."""
    rows = len(frame)
    pressure = np.full(rows, np.nan)
    codes = np.full(rows, _core.CODE_MALFORMED, dtype=np.uint8)
    salts = {}
    for function, (_, ufunc, names) in _SATURATIONS.items():
        at = np.flatnonzero(functions == function)
        if at.size == 0:
            continue
        inputs = [values[name][at] for name in ("T_K", "m_CO2", *names)]
        pressure[at], codes[at] = run(ufunc, inputs, at.shape, workers)
        salts[function] = names
    status = np.full(rows, "ok", dtype=object)
    note = np.full(rows, "", dtype=object)
    # The words of the rows without an answer, one at a time: the library's, in the units
    # of the frame's temperature.
    for row in np.flatnonzero(codes != _core.CODE_OK):
        function = int(functions[row])
        if function == 0:
            status[row], note[row] = "malformed", notes[row]
            continue
        kind = _SATURATIONS[function][0]
        salt = [float(values[name][row]) for name in salts[function]]
        status[row], note[row] = _core.saturation_words(
            kind, float(values["T_K"][row]), float(values["m_CO2"][row]), salt, temperature)
    result = frame.copy()
    for name, column in (("P_bar", pressure), ("status", status), ("note", note)):
        result.insert(len(result.columns), name, column, allow_duplicates=True)
    return result


def _column_cells(column):
    """A column as the reader takes it: numbers as float64 (integers, floats, with NaN for
    pandas' missing values), anything else as its objects."""
    if column.dtype.kind in "iuf":
        return column.to_numpy(dtype=np.float64, na_value=np.nan)
    return np.ascontiguousarray(column.to_numpy(dtype=object))


def _earlier_results(frame):
    """(begin, end) of the columns m_CO2, status, note side by side after the input's columns,
    with the extras after them, found by the batch program's own rule; (None, None) if none."""
    found = _tables.earlier_results([str(name) for name in frame.columns])
    return found if found is not None else (None, None)
