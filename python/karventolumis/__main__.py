"""python3 -m karventolumis COMMAND ...: the package's command line.

Each command is a function in COMMANDS taking its own argument list and returning an exit
status; a module that adds a command registers it there with its one-line help.
"""

import sys


def _version(arguments):
    """print the package's version and where it was imported from"""
    if arguments:
        print("version takes no arguments", file=sys.stderr)
        return 2
    import karventolumis
    print(f"karventolumis {karventolumis.__version__} ({karventolumis.__file__})")
    return 0


def _evaluate(arguments):
    """evaluate a CSV table (file or -) with the batch program's columns; CSV out"""
    import argparse

    import pandas as pd

    import karventolumis
    parser = argparse.ArgumentParser(prog="python3 -m karventolumis evaluate",
                                     description=_evaluate.__doc__)
    parser.add_argument("table", help="CSV file, or - for standard input")
    parser.add_argument("--threads", type=int, default=1)
    options = parser.parse_args(arguments)
    prefix = "python3 -m karventolumis evaluate: "
    # Every field as text, so that numbers are read from their decimal digits as the batch
    # program reads them.
    try:
        frame = pd.read_csv(sys.stdin if options.table == "-" else options.table, dtype=str,
                            keep_default_na=False)
    except (OSError, ValueError) as error:  # no such file, no header, a broken record
        print(prefix + str(error), file=sys.stderr)
        return 2
    try:
        result = karventolumis.evaluate(frame.replace("", None), threads=options.threads)
    except (karventolumis.MissingColumn, ValueError) as error:
        # The table as a whole cannot be read: no rows out, as the batch program.
        print(prefix + str(error), file=sys.stderr)
        return 2
    result.to_csv(sys.stdout, index=False, float_format=None)
    # As the batch program: 1 when a row could not be read (each such row is marked
    # 'malformed' in the output, its problem as the note).
    malformed = int((result["status"] == "malformed").sum())
    if malformed:
        print(f"{prefix}{malformed} of {len(result)} rows malformed, marked so in the output",
              file=sys.stderr)
        return 1
    return 0


def _plot(arguments):
    """draw isotherms, isobars or salt curves to PNG, SVG or PDF (plot --help)"""
    from .plot_command import run
    return run(arguments)


def _validate(arguments):
    """the model against the measured table in validation/ (validate --help)"""
    from .accuracy_command import run
    return run(arguments)


# name -> function(arguments) -> exit status; the first line of its docstring is its help.
COMMANDS = {
    "version": _version,
    "evaluate": _evaluate,
    "plot": _plot,
    "validate": _validate,
}


def _usage(stream):
    print("usage: python3 -m karventolumis COMMAND [ARGUMENTS]\n\ncommands:", file=stream)
    for name, command in COMMANDS.items():
        print(f"  {name:10} {command.__doc__.strip().splitlines()[0]}", file=stream)


def main(arguments=None):
    arguments = sys.argv[1:] if arguments is None else arguments
    if not arguments or arguments[0] in ("-h", "--help"):
        _usage(sys.stdout if arguments else sys.stderr)
        return 0 if arguments else 2
    command = COMMANDS.get(arguments[0])
    if command is None:
        print(f"unknown command {arguments[0]!r}", file=sys.stderr)
        _usage(sys.stderr)
        return 2
    return command(arguments[1:])


if __name__ == "__main__":
    sys.exit(main())
