"""python3 -m karventolumis plot KIND ...: a figure of solubility curves from the command
line, with the batch program's grid options; --csv also writes the plotted points as a
table in the batch program's columns."""

import argparse
import itertools
import sys

from . import _core
from .decimal_values import ValueListError, parse_value_list
from .plot import brine, isobars, isotherms, nacl, salt_curves, seawater

FORMATS = (".png", ".svg", ".pdf")
# The salt options of each function: the library's table of a point's fields.
_SALTS = {function: _core.salt_fields(function) for function in (1, 2, 3)}
_SALT_HELP = {"m_NaCl": "NaCl molalities (mol/kg), function 1",
              "salinity_permil": "salinities (permil), function 2"}

_DESCRIPTION = """Draw CO2 solubility curves: isotherms (against pressure, one curve per
temperature), isobars (against temperature, one curve per pressure) or salt curves
(against NaCl molality or salinity, one curve per temperature and pressure). Several
solutions go on one figure: every function listed with every value of its salt options.
LIST: numbers and ranges START:END:STEP separated by commas, as the batch program reads
them (a range's values are the decimals START + k*STEP read as if typed; END is included
when reached exactly). Celsius and MPa values are converted in decimal: --T_C 0.2 is 273.35 K."""

_EXAMPLES = """examples:
  python3 -m karventolumis plot isotherms --function 1 --m_NaCl 0,2 --T_C 20,50,100,200 \\
      --P_bar 1:700:1 -o isotherms.png
  python3 -m karventolumis plot isobars --function 1,2 --m_NaCl 0 --salinity_permil 35 \\
      --T_K 273.15:533.15:1 --P_MPa 1,10,50 -o isobars.svg --csv isobars.csv
  python3 -m karventolumis plot salt --function 1 --m_NaCl 0:4.4:0.05 --T_C 25,100 \\
      --P_bar 100 -o salt.pdf"""


class UsageError(Exception):
    """Options that do not make a figure; the message says why."""


def _parser():
    parser = argparse.ArgumentParser(
        prog="python3 -m karventolumis plot", description=_DESCRIPTION, epilog=_EXAMPLES,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=("isotherms", "isobars", "salt"))
    parser.add_argument("--function", default="1", metavar="LIST",
                        help="1 NaCl solution, 2 seawater, 3 brine; several: 1,2 (default 1)")
    temperature = parser.add_mutually_exclusive_group(required=True)
    temperature.add_argument("--T_K", metavar="LIST", help="temperatures (K)")
    temperature.add_argument("--T_C", metavar="LIST", help="temperatures (degrees Celsius)")
    pressure = parser.add_mutually_exclusive_group(required=True)
    pressure.add_argument("--P_bar", metavar="LIST", help="total pressures (bar)")
    pressure.add_argument("--P_MPa", metavar="LIST", help="total pressures (MPa)")
    for name in (*_SALTS[1], *_SALTS[2]):
        parser.add_argument(f"--{name}", metavar="LIST", help=_SALT_HELP[name])
    for name in _SALTS[3]:
        parser.add_argument(f"--{name}", metavar="LIST",
                            help=f"{name} ion molalities (mol/kg), function 3")
    parser.add_argument("-o", "--output", required=True, metavar="FILE",
                        help="the figure: FILE.png, FILE.svg or FILE.pdf")
    parser.add_argument("--csv", metavar="FILE", help="also write the plotted points here")
    parser.add_argument("--size", default="8x5", metavar="WxH",
                        help="figure size in inches (default 8x5)")
    parser.add_argument("--dpi", type=int, default=100,
                        help="pixels per inch of a PNG (default 100)")
    parser.add_argument("--title", help="a title above the plot")
    return parser


def _values(option, text):
    try:
        return parse_value_list(text)
    except ValueListError as error:
        raise UsageError(f"--{option}: {error}") from None


def _numbers(option, text):
    return [value for _, value in _values(option, text)]


def _size(text):
    try:
        width, height = (float(part) for part in text.lower().split("x"))
    except ValueError:
        raise UsageError(f"--size {text!r}: give WIDTHxHEIGHT in inches, as 8x5") from None
    if not (0 < width <= 100 and 0 < height <= 100):
        raise UsageError(f"--size {text!r}: each side must be above 0 and at most 100 inches")
    return width, height


def _functions(options):
    functions = []
    for typed, value in _values("function", options.function):
        if value not in (1.0, 2.0, 3.0):
            raise UsageError("--function: " + _core.not_a_function(_core.shown(typed)))
        if int(value) not in functions:
            functions.append(int(value))
    for function in functions:
        for name in _SALTS[function]:
            if getattr(options, name) is None:
                raise UsageError(_core.needed(function, f"--{name}"))
    for name in itertools.chain.from_iterable(_SALTS.values()):
        if getattr(options, name) is not None and not any(
                name in _SALTS[f] for f in functions):
            raise UsageError(_core.not_read(f"--{name}", ",".join(map(str, functions))))
    return functions


def _solutions(options, functions):
    solutions = []
    for function in functions:
        lists = [_numbers(name, getattr(options, name)) for name in _SALTS[function]]
        for salts in itertools.product(*lists):
            if function == 1:
                solutions.append(nacl(salts[0]))
            elif function == 2:
                solutions.append(seawater(salts[0]))
            else:
                solutions.append(brine(*salts))
    return solutions


def _figure(options):
    functions = _functions(options)
    # Celsius and MPa values are passed on as given: the figure converts them in decimal.
    temperature = {name: _numbers(name, getattr(options, name)) for name in ("T_K", "T_C")
                   if getattr(options, name) is not None}
    pressure = {name: _numbers(name, getattr(options, name)) for name in ("P_bar", "P_MPa")
                if getattr(options, name) is not None}
    if options.kind == "salt":
        if len(functions) != 1 or functions[0] == 3:
            raise UsageError("salt curves take one --function, 1 (against --m_NaCl) or 2 "
                             "(against --salinity_permil)")
        name = _SALTS[functions[0]][0]
        salt = _numbers(name, getattr(options, name))
        return salt_curves(**temperature, **pressure, **{name: salt}, title=options.title)
    draw = isotherms if options.kind == "isotherms" else isobars
    return draw(**temperature, **pressure, solutions=_solutions(options, functions),
                title=options.title)


def _negative_lists_attached(parser, arguments):
    """--T_C -1:260:0.5 as --T_C=-1:260:0.5: argparse takes a value that starts with '-' and
    is not a plain number for an option name."""
    takes_list = {name for action in parser._actions if action.metavar == "LIST"
                  for name in action.option_strings}
    joined = []
    for argument in arguments:
        if (joined and joined[-1] in takes_list and argument[:1] == "-"
                and argument[1:2] in tuple("0123456789.")):
            joined[-1] = f"{joined[-1]}={argument}"
        else:
            joined.append(argument)
    return joined


def run(arguments):
    """Make the figure (and table) that the arguments ask for; the exit status."""
    parser = _parser()
    options = parser.parse_args(_negative_lists_attached(parser, list(arguments)))
    try:
        suffix = options.output[options.output.rfind("."):].lower() if "." in options.output else ""
        if suffix not in FORMATS:
            raise UsageError(f"-o {options.output!r}: the file name must end in "
                             f"{', '.join(FORMATS)}")
        size = _size(options.size)
        if not 1 <= options.dpi <= 1200:
            raise UsageError("--dpi must be from 1 to 1200")
        figure = _figure(options)
    except (UsageError, ValueListError) as error:
        parser.error(str(error))
    figure.set_size_inches(*size)
    try:
        figure.savefig(options.output, dpi=options.dpi)
        if options.csv:
            figure.karventolumis_table.to_csv(options.csv, index=False)
    except OSError as error:
        print(f"python3 -m karventolumis plot: {error}", file=sys.stderr)
        return 1
    return 0
