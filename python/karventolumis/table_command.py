"""python3 -m karventolumis evaluate: a table through the batch program's own table code.

A CSV table goes whole to the table engine of the compiled core, the code of
karventolumis-batch itself: the same options give the same output bytes, the same messages
(each naming the file, the line and the column) and the same exit status, with no pandas in
between. A workbook (.xlsx) is evaluated by karventolumis.workbooks, which writes the
user's own workbook back with the result columns added. Either output file is written
through a temporary beside it that replaces it only when the run has completed.
"""

import argparse
import signal
import sys

from . import _tables

PROGRAM = "karventolumis evaluate"

# Exit statuses, the batch program's.
NOT_DONE = 2


def _parser():
    parser = argparse.ArgumentParser(
        prog="python3 -m karventolumis evaluate",
        description="Computes the solubility of CO2 (mol/kg of water) for every row of a "
        "table, as karventolumis-batch does: the same columns, checks, numbers, output "
        "and exit status (karventolumis-batch --help describes them). A .xlsx workbook "
        "is read from its first sheet (or --sheet) and written back, whole, with the "
        "result columns added (-o).")
    parser.add_argument("table", nargs="?", default="-",
                        help="CSV file, or - (the default) for standard input; or an .xlsx "
                        "workbook")
    parser.add_argument("-o", "--output", metavar="FILE",
                        help="write the results to FILE instead of standard output (an "
                        ".xlsx workbook for a workbook), replacing it only once the run has "
                        "completed; FILE may be the input")
    parser.add_argument("--separator", default=",", metavar="C",
                        help="the table's field separator: , (the default), ; or tab")
    parser.add_argument("--decimal-comma", action="store_true",
                        help="the table's numbers have a decimal comma (323,15)")
    parser.add_argument("--extra", action="append", default=[], metavar="LIST",
                        help="extra result columns: x_CO2, g_CO2_per_kg_water (a "
                        "comma-separated list)")
    parser.add_argument("--escape-formulas", action="store_true",
                        help="write echoed fields that a spreadsheet would take for a "
                        "formula (=, +, -, @, tab, CR first; no number) after a ' (CSV)")
    parser.add_argument("--sheet", metavar="NAME",
                        help="the workbook's sheet to read (default: the first)")
    parser.add_argument("--threads", type=int, default=1,
                        help="threads for a workbook's rows (a CSV table is read in one pass)")
    return parser


def _message(text):
    print(f"{PROGRAM}: {text}", file=sys.stderr)


def _is_workbook(name):
    return name is not None and name.lower().endswith(".xlsx")


def run(arguments):
    options = _parser().parse_args(arguments)
    extras = [name for listed in options.extra for name in listed.split(",")]
    if _is_workbook(options.table):
        if options.escape_formulas:
            _message(f"{options.table}: --escape-formulas is for a CSV table; a workbook's "
                     "text cells stay text, and its results are never formulas")
            return NOT_DONE
        from .workbooks import evaluate_workbook
        return evaluate_workbook(options.table, options.output, extras, options.threads,
                                 _message, sheet=options.sheet)
    shown = "standard input" if options.table == "-" else options.table
    if options.sheet is not None:
        _message(f"{shown}: --sheet is for a workbook (.xlsx); a CSV table has no sheets")
        return NOT_DONE
    if _is_workbook(options.output):
        # A CSV table holds text only: which field is a number, a date or text is the
        # spreadsheet's import to decide, not a guess made here.
        _message(f"{shown}: a CSV table is written as CSV: give -o RESULTS.csv (a spreadsheet "
                 "opens it), or save the table as a workbook (.xlsx) and give that")
        return NOT_DONE
    sys.stdout.flush()
    # As the batch program: Ctrl+C ends the run at once (the engine removes a named
    # temporary first), and so does a reader that stops reading (| head), silently.
    handlers = {number: signal.signal(number, signal.SIG_DFL)
                for number in (signal.SIGINT, signal.SIGPIPE)}
    try:
        return _tables.evaluate_table_file(options.table, separator=options.separator,
                                           decimal_comma=options.decimal_comma, extras=extras,
                                           escape_formulas=options.escape_formulas,
                                           output_path=options.output or "", output_fd=1,
                                           error_fd=2, program=PROGRAM)
    finally:
        for number, handler in handlers.items():
            signal.signal(number, handler)
