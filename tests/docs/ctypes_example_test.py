"""The ctypes example of docs/library.md, run as it stands against the built
libkarventolumis.so.0 (found through LD_LIBRARY_PATH, as the example's CDLL line finds an
installed one): what it prints must be what its comments say, and every function it calls
must have its argtypes and restype declared first, the point of the example.

    ctypes_example_test.py docs/library.md
"""

import ctypes
import re
import subprocess
import sys
import tempfile

MARKER = "<!-- tests/docs/ctypes_example_test.py runs this block"


def example(markdown):
    after = markdown.split(MARKER, 1)[1]
    match = re.search(r"^```python\n(.*?)^```", after, flags=re.S | re.M)
    return match.group(1)


def expected_output(code):
    """The comment after each print call, without a closing remark in parentheses."""
    lines = []
    for line in code.splitlines():
        if line.lstrip().startswith("print(") and "  # " in line:
            comment = line.rsplit("  # ", 1)[1].strip()
            lines.append(re.sub(r"\s*\([^()]*\)$", "", comment))
    return lines


def undeclared_calls(code):
    problems = []
    for match in re.finditer(r"\blib\.(\w+)\(", code):
        name = match.group(1)
        declared = code[:match.start()]
        for attribute in ("argtypes", "restype"):
            if f"lib.{name}.{attribute} =" not in declared:
                problems.append(f"lib.{name} is called before its {attribute} is set")
    return problems


def main():
    with open(sys.argv[1], encoding="utf-8") as doc:
        code = example(doc.read())
    problems = undeclared_calls(code)
    expected = expected_output(code)
    if len(expected) < 3:
        problems.append(f"the example shows only {len(expected)} printed results")
    with tempfile.TemporaryDirectory() as elsewhere:
        run = subprocess.run([sys.executable, "-c", code], cwd=elsewhere,
                             capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(f"the example failed (status {run.returncode}):\n{run.stderr}")
    elif run.stdout.splitlines() != expected:
        problems.append(f"the example printed\n{run.stdout}instead of\n" + "\n".join(expected))

    # The fault the declarations prevent: a Python float to an undeclared double.
    bare = ctypes.CDLL("libkarventolumis.so.0")
    m_CO2 = ctypes.c_double()
    try:
        bare.karventolumis_co2_nacl(323.15, 100.0, 1.0, ctypes.byref(m_CO2), None)
        problems.append("an undeclared call took Python floats; the example's reason is wrong")
    except ctypes.ArgumentError:
        pass

    print("\n".join(problems) if problems else f"the example printed {len(expected)} lines as documented")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
