"""Workbooks (.xlsx) evaluated as the batch program evaluates CSV tables, and written back
whole: the user's own workbook with the result columns (m_CO2 as a number, empty unless ok;
status and note as text; the extras asked for as numbers) added beside the table, or put in
place of an earlier run's, on the sheet that was read. Every other byte of the workbook is
kept: its other sheets, the sheet's name, formats, widths, blank rows, formulas with their
values, charts and images (see karventolumis.workbook_package).

The sheet's header is its first row that has a column named function (a title above it is
passed over); each row below with a value is a point. Cells that hold numbers are taken as
the doubles they are (a T_C or P_MPa cell converted on the decimal it prints as, its
shortest text, as in evaluate(): the number 25.37 °C is what the text "25.37" is); cells
that hold text are read by the library's number rules, as the batch program reads a CSV
field; a formula is read from the value the workbook stores for it.
"""

import array
import os
import zipfile

import numpy as np

from . import _tables
from . import workbook_package as package
from .solubility import (co2_grams_per_kg_water, co2_mole_fraction, co2_mole_fraction_brine,
                         co2_mole_fraction_seawater)

# The batch program's columns, whose names are matched without regard to case.
COLUMNS = ("function", "T_K", "T_C", "P_bar", "P_MPa", "m_NaCl", "salinity_permil", "Na",
           "K", "Mg", "Ca", "Cl", "SO4")
# The batch program's result and extra columns, from its table engine.
RESULTS = _tables.RESULT_COLUMNS
EXTRAS = _tables.EXTRA_COLUMNS
# Exit statuses, the batch program's.
ALL_READ, SOME_MALFORMED, NOT_DONE = 0, 1, 2
# The rows of the sheet's XML gathered before each write of the rewritten sheet.
WRITE_BYTES = 1 << 20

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


class _Refused(Exception):
    """The workbook is refused; the message says why."""


def _text(value):
    return value.strip() if isinstance(value, str) else ""


def _cell_value(cell, strings, reference_row, column_name):
    try:
        return package.cell_value(cell, strings)
    except package.FormulaNotCalculated:
        where = f"{package.column_letters(cell.column)}{reference_row}"
        named = f" ({column_name})" if column_name else ""
        raise _Refused(f"line {reference_row}: cell {where}{named} holds a formula not yet "
                       "calculated, whose value the workbook does not store: open and save the "
                       "workbook in a spreadsheet program, which calculates and stores it")
    except (IndexError, ValueError):
        raise _Refused(f"line {reference_row}: cell {package.column_letters(cell.column)}"
                       f"{reference_row} names a shared string the workbook does not have")


class _SheetTable:
    """What the first pass over the sheet finds: the header, the rows of points and the
    values of the columns read."""

    def __init__(self):
        self.header_row = None
        self.names = []              # the header's names by column, from column 1
        self.header_styles = {}
        self.read = {}               # canonical name: column
        self.repeated = []           # (column, name) of a second column of a name
        self.earlier = None          # (first column, last column) of an earlier run's results
        self.rows = array.array("q")  # sheet row numbers of the points
        self.numbers = {}            # canonical name: array of float, NaN where none
        self.others = {}             # canonical name: {point index: non-number value}
        self.last_used = 0           # the last column with a value, header and below
        self.first_text = None       # (row, text) of the first cell with a value


def _value_or(cell, strings, otherwise):
    """The cell's value, or `otherwise` where it has none to read (a formula not yet
    calculated, a shared string the workbook lacks): for finding the header and the points,
    where such a cell is named later if it is read."""
    try:
        return package.cell_value(cell, strings)
    except (package.FormulaNotCalculated, IndexError, ValueError):
        return otherwise


def _read_sheet(sheet, strings):
    table = _SheetTable()
    canonical = {c.lower(): c for c in COLUMNS}
    for row, _ in sheet.rows():
        if table.header_row is None:
            values = {}
            for cell in row.cells:
                value = _value_or(cell, strings, None)
                if value is not None and value != "":
                    values[cell.column] = value
                    if table.first_text is None:
                        table.first_text = (row.number, str(value))
            if not any(_text(v).lower() == "function" for v in values.values()):
                continue
            table.header_row = row.number
            width = max(values)
            table.names = [_text(values.get(c)) if isinstance(values.get(c), str)
                           else ("" if values.get(c) is None else str(values[c]))
                           for c in range(1, width + 1)]
            table.last_used = width
            for column, name in enumerate(table.names, start=1):
                known = canonical.get(name.lower())
                if known is None:
                    continue
                if known in table.read:
                    table.repeated.append((column, name))
                    continue
                table.read[known] = column
            found = _tables.earlier_results(table.names)
            if found is not None:
                table.earlier = (found[0] + 1, found[1])
            table.numbers = {name: array.array("d") for name in table.read}
            table.others = {name: {} for name in table.read}
            continue
        # A row below the header: a point when a column of the table holds a value.
        width = len(table.names)
        skip = table.earlier or (0, -1)
        by_column = {}
        point = False
        for cell in row.cells:
            if cell.content is None:
                continue
            if cell.has_value and cell.column > table.last_used and not (
                    skip[0] <= cell.column <= skip[1]):
                table.last_used = cell.column
            if cell.column > width or skip[0] <= cell.column <= skip[1]:
                continue
            by_column[cell.column] = cell
            if not point and cell.has_value:
                value = _value_or(cell, strings, True)
                point = value is not None and (not isinstance(value, str) or value.strip())
        if not point:
            continue
        index = len(table.rows)
        table.rows.append(row.number)
        for name, column in table.read.items():
            cell = by_column.get(column)
            value = None if cell is None else _cell_value(cell, strings, row.number,
                                                           table.names[column - 1])
            if isinstance(value, float):
                table.numbers[name].append(value)
            else:
                table.numbers[name].append(float("nan"))
                if value is not None:
                    table.others[name][index] = value
    return table


def _frame(table):
    import pandas as pd

    columns = {}
    for name in table.read:
        numbers = np.frombuffer(table.numbers[name], dtype=np.float64)
        others = table.others[name]
        if not others:
            columns[name] = numbers.copy()
            continue
        cells = np.array([None if np.isnan(v) else v for v in numbers.tolist()], dtype=object)
        for index, value in others.items():
            cells[index] = value
        columns[name] = cells
    return pd.DataFrame(columns, index=pd.RangeIndex(len(table.rows)))


def _span_tag(tag, last):
    """A row's start tag with its spans (a hint of its first and last columns) reaching
    column `last`."""
    found = package.re.search(rb'spans="([0-9]+):([0-9]+)"', tag)
    if found is None or int(found.group(2)) >= last:
        return tag
    return tag[:found.start(2)] + str(last).encode() + tag[found.end(2):]


def _dimension(head, first_row, last_row, first_column, last_column):
    """The sheet's head with its dimension (the used range) taking in the result cells."""
    found = package.re.search(rb'<(?:\w+:)?dimension\s+ref="([A-Z]+)([0-9]+)(?::([A-Z]+)([0-9]+))?"',
                              head)
    if found is None:
        return head
    c1, r1 = package.column_number(found.group(1)), int(found.group(2))
    c2 = package.column_number(found.group(3)) if found.group(3) else c1
    r2 = int(found.group(4)) if found.group(4) else r1
    c1, r1 = min(c1, first_column), min(r1, first_row)
    c2, r2 = max(c2, last_column), max(r2, last_row)
    ref = f"{package.column_letters(c1)}{r1}:{package.column_letters(c2)}{r2}".encode()
    return head[:found.start(1)] + ref + head[found.end(found.lastindex):]


def _rewritten_row(row, first, last, new_cells):
    """A row's bytes with the cells of columns first to last replaced by `new_cells`
    (a function of the replaced cells' styles by column, giving the new cells' XML)."""
    data = row.data
    if not row.empty_element:
        # The common row: every cell before the results, which go last.
        last_column = row.last_column()
        if last_column is not None and last_column < first:
            end = data.rfind(b"</")
            return (_span_tag(data[:row.tag_end], last) + data[row.tag_end:end]
                    + new_cells({}).encode("utf-8") + data[end:])
    inside = [cell for cell in row.cells if first <= cell.column <= last]
    styles = {}
    for cell in inside:
        style = cell.attributes.get(b"s")
        if style is not None:
            styles[cell.column] = f' s="{style.decode()}"'
    made = new_cells(styles).encode("utf-8")
    after = [cell for cell in row.cells if cell.column > last]
    if row.empty_element:
        tag = data[:row.tag_end - 2].rstrip() + b">"
        close = b"</" + data[1:data.find(b"row") + 3] + b">"
        return _span_tag(tag, last) + made + close
    tag = _span_tag(data[:row.tag_end], last)
    if inside:
        begin, end = inside[0].start, inside[-1].end
    else:
        begin = end = after[0].start if after else data.rfind(b"</")
    return tag + data[row.tag_end:begin] + made + data[end:]


def evaluate_workbook(path, output, extras, threads, message, sheet=None):
    """Evaluates the workbook at ``path`` into the workbook ``output`` (``sheet``, or the
    first); messages go through ``message``. Returns the batch program's exit status."""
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
        book = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile, ValueError) as error:
        message(shown + f"cannot read the workbook: {error}")
        return NOT_DONE
    with book:
        try:
            return _evaluate(book, path, output, wanted, threads, message, sheet)
        except package.WorkbookError as error:
            message(shown + str(error))
            return NOT_DONE
        except _Refused as error:
            message(shown + str(error))
            return NOT_DONE
        except (zipfile.BadZipFile, EOFError, UnicodeDecodeError, OSError) as error:
            message(shown + f"cannot read the workbook: {error}")
            return NOT_DONE


def _evaluate(book, path, output, wanted, threads, message, sheet_name):
    shown = f"{path}: "
    parts = package.Package(book, sheet_name)
    strings = parts.shared_strings()
    info = book.getinfo(parts.sheet_member)
    with book.open(info) as stream:
        read = package.SheetXml(package.LimitedStream(stream))
        # The result cells' elements take the prefix the sheet's have, if any (x:c).
        prefix = read.prefix.decode("ascii")
        table = _read_sheet(read, strings)
    del strings
    if table.header_row is None:
        seen = ""
        if table.first_text is not None:
            row, text = table.first_text
            seen = f"; line {row} holds {text[:40]!r}"
        message(shown + f"sheet {parts.sheet_name!r}: no row has a column named function"
                f"{seen}: the table's header names the columns, e.g. "
                "function,T_K,P_bar,m_NaCl")
        return NOT_DONE
    for column, name in table.repeated:
        message(shown + f"line {table.header_row}, column {column} ({name}): a second column "
                f"{name}, not read")
    if table.earlier is not None:
        first, old_last = table.earlier
        found = ", ".join(table.names[first - 1:old_last])
        message(shown + f"line {table.header_row}, columns {first} to {old_last} ({found}): the "
                "results of an earlier run, replaced by this run's")

    from .frames import MissingColumn, evaluate

    frame = _frame(table)
    try:
        result = evaluate(frame, threads=threads)
    except (MissingColumn, ValueError) as error:
        message(shown + f"line {table.header_row}: {error}")
        return NOT_DONE
    del frame
    status = result["status"].to_numpy()
    notes = result["note"].to_numpy()
    molality = result["m_CO2"].to_numpy(dtype=np.float64)
    malformed = np.flatnonzero(status == "malformed")
    for row in malformed:
        message(shown + f"line {table.rows[row]}: {notes[row]}")
    extra_columns = extra_values(result, wanted)
    del result

    names = list(RESULTS) + wanted
    if table.earlier is not None:
        first, old_last = table.earlier
        last = max(old_last, first + len(names) - 1)
        if first + len(names) - 1 > old_last and table.last_used > old_last:
            raise _Refused(f"the results of an earlier run (columns {first} to {old_last}) "
                           "have fewer columns than this run's and cells follow them: give "
                           "the --extra columns of that run")
    else:
        first = table.last_used + 1
        last = first + len(names) - 1
    letters = [package.column_letters(c) for c in range(first, last + 1)]

    def header_cells(row_number):
        def made(styles):
            return "".join(
                package.text_cell(f"{letters[i]}{row_number}", styles.get(first + i, ""), name,
                                  prefix)
                for i, name in enumerate(names))
        return made

    def result_cells(row_number, i):
        values = [float(molality[i]), str(status[i]), str(notes[i])]
        values += [float(extra_columns[e][i]) for e in wanted]

        def made(styles):
            out = []
            for k in range(last - first + 1):
                reference = f"{letters[k]}{row_number}"
                style = styles.get(first + k, "")
                value = values[k] if k < len(values) else None
                if isinstance(value, float) and np.isfinite(value):
                    out.append(package.number_cell(reference, style, value, prefix))
                elif isinstance(value, str) and value:
                    out.append(package.text_cell(reference, style, value, prefix))
                elif style:
                    out.append(package.empty_cell(reference, style, prefix))
            return "".join(out)
        return made

    def cleared(row_number):
        def made(styles):
            return "".join(
                package.empty_cell(f"{package.column_letters(c)}{row_number}", style, prefix)
                for c, style in sorted(styles.items()))
        return made

    try:
        target = _tables.OutputFile(output)
    except ValueError as error:
        message(str(error))
        return NOT_DONE
    try:
        with os.fdopen(os.dup(target.fd), "wb") as file, zipfile.ZipFile(file, "w") as written:
            for member in book.infolist():
                if member.filename != parts.sheet_member:
                    package.copy_member(book, member, written)
                    continue
                with book.open(member) as stream, written.open(
                        package.member_info(member), "w",
                        force_zip64=member.file_size > 1 << 30) as sheet_out:
                    sheet = package.SheetXml(package.LimitedStream(stream))
                    last_row = table.rows[-1] if len(table.rows) else table.header_row
                    sheet_out.write(_dimension(sheet.head, table.header_row, last_row, first,
                                               last))
                    pending, size = [], 0
                    point = 0
                    for row, after in sheet.rows():
                        number = row.number
                        if number == table.header_row:
                            data = _rewritten_row(row, first, last, header_cells(number))
                        elif point < len(table.rows) and number == table.rows[point]:
                            data = _rewritten_row(row, first, last, result_cells(number, point))
                            point += 1
                        elif (table.earlier is not None and number > table.header_row
                              and any(first <= c.column <= last for c in row.cells)):
                            data = _rewritten_row(row, first, last, cleared(number))
                        else:
                            data = row.data
                        pending.append(data)
                        pending.append(after)
                        size += len(data) + len(after)
                        if size >= WRITE_BYTES:
                            sheet_out.write(b"".join(pending))
                            pending, size = [], 0
                    pending.append(sheet.tail)
                    sheet_out.write(b"".join(pending))
                    if point != len(table.rows):
                        raise _Refused("the sheet changed while it was read")
        target.commit()
    except ValueError as error:
        target.discard()
        message(str(error))
        return NOT_DONE
    except BaseException:
        target.discard()
        raise
    if len(malformed):
        message(shown + f"{len(malformed)} of {len(table.rows)} rows malformed, marked so in "
                "the output")
    return SOME_MALFORMED if len(malformed) or table.repeated else ALL_READ
