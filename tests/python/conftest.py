"""Shared fixtures: the programs the package is compared with, found through the
environment that CTest sets (KARVENTOLUMIS_CALCULATOR, KARVENTOLUMIS_BATCH,
KARVENTOLUMIS_WEB)."""

import os
import pathlib
import subprocess

import pytest


def _program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set: the program was not built")
    return pathlib.Path(path)


@pytest.fixture(scope="session")
def calculator():
    return _program("KARVENTOLUMIS_CALCULATOR")


@pytest.fixture(scope="session")
def batch():
    """Runs the batch program on a CSV text; returns (exit status, stdout, stderr)."""
    program = _program("KARVENTOLUMIS_BATCH")

    def run(table, *arguments):
        done = subprocess.run([str(program), *arguments], input=table.encode(),
                              capture_output=True, timeout=60)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    return run


@pytest.fixture(scope="module")
def server():
    """The web server on a free loopback port, for a module's tests; its address."""
    program = _program("KARVENTOLUMIS_WEB")
    process = subprocess.Popen([str(program), "--host", "127.0.0.1", "--port", "0"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = process.stdout.readline()
        yield line[line.index("http://127.0.0.1:"):].split()[0].rstrip("/")
    finally:
        process.terminate()
        process.wait(timeout=10)


@pytest.fixture(scope="session")
def source_dir():
    return pathlib.Path(os.environ.get("KARVENTOLUMIS_SOURCE_DIR",
                                       pathlib.Path(__file__).resolve().parents[2]))
