"""python3 -m karventolumis evaluate: a table through the batch program's own table code.

A CSV table goes whole to the table engine of the compiled core, the code of
karventolumis-batch itself: the same options give the same output bytes, the same messages
(each naming the file, the line and the column) and the same exit status, with no pandas in
between. A workbook (.xlsx) is read with openpyxl and evaluated as a frame.
"""

import argparse
import os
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
        "is read from its first sheet and written as a workbook (-o).")
    parser.add_argument("table", nargs="?", default="-",
                        help="CSV file, or - (the default) for standard input; or an .xlsx "
                        "workbook")
    parser.add_argument("-o", "--output", metavar="FILE",
                        help="write the results to FILE instead of standard output (an "
                        ".xlsx workbook for a workbook)")
    parser.add_argument("--separator", default=",", metavar="C",
                        help="the table's field separator: , (the default), ; or tab")
    parser.add_argument("--decimal-comma", action="store_true",
                        help="the table's numbers have a decimal comma (323,15)")
    parser.add_argument("--extra", action="append", default=[], metavar="LIST",
                        help="extra result columns: x_CO2, g_CO2_per_kg_water (a "
                        "comma-separated list)")
    parser.add_argument("--threads", type=int, default=1,
                        help="threads for a workbook's rows (a CSV table is read in one pass)")
    return parser


def _message(text):
    print(f"{PROGRAM}: {text}", file=sys.stderr)


def run(arguments):
    options = _parser().parse_args(arguments)
    extras = [name for listed in options.extra for name in listed.split(",")]
    if options.table.lower().endswith(".xlsx"):
        from .workbooks import evaluate_workbook
        return evaluate_workbook(options.table, options.output, extras, options.threads,
                                 _message)
    output_fd = 1
    if options.output is not None:
        try:
            output_fd = os.open(options.output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
        except OSError as error:
            _message(f"cannot write {options.output!r}: {error.strerror}")
            return NOT_DONE
    sys.stdout.flush()
    # As the batch program: Ctrl+C ends the run at once, and so does a reader that stops
    # reading (| head), silently.
    handlers = {number: signal.signal(number, signal.SIG_DFL)
                for number in (signal.SIGINT, signal.SIGPIPE)}
    try:
        return _tables.evaluate_table_file(options.table, separator=options.separator,
                                         decimal_comma=options.decimal_comma, extras=extras,
                                         output_fd=output_fd, error_fd=2, program=PROGRAM)
    finally:
        for number, handler in handlers.items():
            signal.signal(number, handler)
        if output_fd != 1:
            os.close(output_fd)
