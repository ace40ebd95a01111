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
    """evaluate a CSV table (file or -) as karventolumis-batch does; or an .xlsx workbook"""
    from .table_command import run
    return run(arguments)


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
