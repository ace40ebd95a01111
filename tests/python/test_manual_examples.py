"""The manuals' examples do what they show. Every Python block of README.md and
docs/python.md is a session (>>> and the output shown), run by doctest; the blocks of one
file share their names, as one session. The shell blocks of docs/tables.md are run: a
block of `$ command` lines and their output is compared with what the command prints, a
block of commands alone must succeed without a word on standard error. Commands run in a
scratch folder where `build/` is the build tree and `examples/` the shipped examples.

A block that cannot run in a test (it needs a server, a display or a file of the user's)
follows a line `<!-- example not run: the reason -->`; this file runs every other one."""

import doctest
import os
import pathlib
import re
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("KARVENTOLUMIS_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2]))
BATCH = os.environ.get("KARVENTOLUMIS_BATCH")
NOT_RUN = "<!-- example not run:"
FENCE = re.compile(r"^```(\w*)\n(.*?)^```\n", re.S | re.M)


def blocks(name, languages):
    """(line, language, text) of the fenced blocks of a manual in ``languages`` that are
    to be run."""
    text = (SOURCE / name).read_text(encoding="utf-8")
    found = []
    for match in FENCE.finditer(text):
        language, body = match.group(1), match.group(2)
        if language not in languages:
            continue
        before = text[:match.start()].rstrip("\n").rsplit("\n", 1)[-1]
        if before.startswith(NOT_RUN):
            continue
        found.append((text.count("\n", 0, match.start()) + 1, language, body))
    return found


@pytest.fixture
def scratch(tmp_path, monkeypatch):
    """A scratch folder as the working directory, with build/ and examples/ in it."""
    # The build tree: the batch program's folder where it is given (also when the package
    # is a wheel's, installed elsewhere), else the parent of the package on PYTHONPATH.
    if BATCH:
        build_tree = pathlib.Path(BATCH).resolve().parent
    else:
        package = os.environ.get("PYTHONPATH", "build/python").split(os.pathsep)[0]
        build_tree = pathlib.Path(package).resolve().parent
    (tmp_path / "build").symlink_to(build_tree)
    (tmp_path / "examples").symlink_to(SOURCE / "examples")
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("MPLBACKEND", "Agg")
    return tmp_path


@pytest.mark.parametrize("name", ["README.md", "docs/python.md"])
def test_the_python_sessions_show_what_they_do(name, scratch):
    found = blocks(name, {"python"})
    assert found, f"{name} has no Python blocks"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(
        optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    session = {}  # the blocks of a manual are one session
    for line, _, body in found:
        assert body.lstrip().startswith(">>>"), f"{name}:{line}: not a session (>>>)"
        test = parser.get_doctest(body, session, f"{name}:{line}", name, line)
        runner.run(test, clear_globs=False)
        session = test.globs  # DocTest works on a copy of the names it is given
    failed, attempted = runner.summarize(verbose=False)
    assert attempted > 0 and failed == 0, f"{failed} of the examples of {name} failed"


def shell_blocks(name):
    """(line, commands, shown output or None) of each shell block of a manual."""
    for line, _, body in blocks(name, {"", "sh"}):
        if body.startswith("$ "):
            commands, shown = [], []
            for row in body.splitlines():
                if row.startswith("$ "):
                    commands.append(row[2:])
                else:
                    shown.append(row)
            yield line, "\n".join(commands), "\n".join(shown) + "\n"
        else:
            yield line, body, None


@pytest.mark.skipif(not BATCH, reason="needs karventolumis-batch")
def test_the_tables_manuals_commands_print_what_it_shows(scratch):
    found = list(shell_blocks("docs/tables.md"))
    assert any(shown is not None for _, _, shown in found), "no block shows its output"
    for line, commands, shown in found:
        done = subprocess.run(["bash", "-c", commands], capture_output=True, text=True,
                              timeout=300)
        where = f"docs/tables.md:{line}"
        if shown is None:
            assert done.returncode == 0 and done.stderr == "", (where, done.stderr)
        else:
            assert done.stdout == shown, where
