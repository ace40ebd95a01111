"""python3 -m karventolumis validate [MEASURED.csv]: the model against measured data, as
tables, figures and the README's table."""

import argparse
import pathlib
import sys

from .accuracy import compare, markdown, measured_table, read_measured, row_table, summarise

ROWS_FILE = "model_vs_measured.csv"
SUMMARY_FILE = "deviations.csv"

_DESCRIPTION = f"""Compute the model at every row of the measured table and compare;
without MEASURED.csv, the table of published measurements that ships with the package.
Writes into --out (default: the table's folder; the current folder for the shipped table) {ROWS_FILE} (every row: the model's
molality or its refusal, the deviation in percent) and {SUMMARY_FILE} (per data set: the
number of points, median and largest absolute deviation), a figure per data set into
--figures (default: OUT/figures), and with --overview the README's figure. Prints the
README's table of {SUMMARY_FILE} on standard output."""


def _save(figure, path, dpi):
    # No software version in the file, so that a figure only changes when its picture does.
    figure.savefig(path, dpi=dpi, metadata={"Software": None})


def run(arguments):
    from .accuracy_figures import data_set_figure, overview_figure

    parser = argparse.ArgumentParser(prog="python3 -m karventolumis validate",
                                     description=_DESCRIPTION)
    parser.add_argument("measured", metavar="MEASURED.csv", nargs="?",
                        help="the measured table (default: the package's copy of "
                             "validation/co2_solubility_measured.csv)")
    parser.add_argument("--out", metavar="DIR", help="where the two tables are written")
    parser.add_argument("--figures", metavar="DIR", help="where the data sets' figures go")
    parser.add_argument("--overview", metavar="FILE.png", help="the README's figure")
    parser.add_argument("--dpi", type=int, default=80, help="pixels per inch (default 80)")
    options = parser.parse_args(arguments)
    if options.measured is None:
        source = measured_table()
        out = pathlib.Path(options.out or ".")
    else:
        source = pathlib.Path(options.measured)
        out = pathlib.Path(options.out) if options.out else source.parent
    figures = pathlib.Path(options.figures) if options.figures else out / "figures"
    try:
        rows = compare(read_measured(source))
        summary = summarise(rows)
        out.mkdir(parents=True, exist_ok=True)
        row_table(rows).to_csv(out / ROWS_FILE, index=False, lineterminator="\n")
        summary.to_csv(out / SUMMARY_FILE, index=False, lineterminator="\n")
        figures.mkdir(parents=True, exist_ok=True)
        for name in dict.fromkeys(rows["data_set"]):
            data = rows[rows["data_set"] == name]
            title = f"{name}: model curves and {'formula values' if name == 'W74' else 'measurements'}"
            _save(data_set_figure(data, title), figures / f"{name}.png", options.dpi)
        if options.overview:
            _save(overview_figure(rows), options.overview, options.dpi)
    except (OSError, ValueError, KeyError) as error:
        print(f"python3 -m karventolumis validate: {error}", file=sys.stderr)
        return 1
    sys.stdout.write(markdown(summary))
    return 0
