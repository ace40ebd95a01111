"""The output file of a table run (-o), for karventolumis-batch and python3 -m karventolumis
evaluate alike: written through a temporary that replaces the file only when the run
completes, so that the input itself may be the output, a failed or interrupted run leaves the
file as it was, and what is no regular file is written directly. And --escape-formulas, the
same bytes from both."""

import os
import signal
import stat
import subprocess
import sys
import threading
import time

import pytest

TABLE = b"function,T_K,P_bar,m_NaCl,sample\n1,300,100,0,a\n1,323.15,200,1,b\n"


def commands():
    found = {"python": [sys.executable, "-m", "karventolumis", "evaluate"]}
    program = os.environ.get("KARVENTOLUMIS_BATCH")
    if program:
        found["batch"] = [program]
    return found


COMMANDS = commands()


@pytest.fixture(params=sorted(COMMANDS))
def command(request):
    return COMMANDS[request.param]


def results_of(command, table, *options):
    """The results of a table on standard output: what -o is to hold."""
    done = subprocess.run([*command, *options, "-"], input=table, capture_output=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout


def run(command, *arguments, stdin=None):
    return subprocess.run([*command, *arguments], stdin=stdin, capture_output=True,
                          timeout=120)


def test_the_input_itself_as_the_output_named_or_on_standard_input(command, tmp_path):
    expected = results_of(command, TABLE)
    table = tmp_path / "t.csv"
    table.write_bytes(TABLE)
    done = run(command, str(table), "-o", str(table))
    assert done.returncode == 0, done.stderr
    assert table.read_bytes() == expected

    table.write_bytes(TABLE)
    with open(table, "rb") as stdin:  # evaluate - -o t.csv < t.csv
        done = run(command, "-", "-o", str(table), stdin=stdin)
    assert done.returncode == 0, done.stderr
    assert table.read_bytes() == expected
    assert sorted(os.listdir(tmp_path)) == ["t.csv"]


# name: (input file's bytes or None for no file, what makes the run fail)
FAILED_RUNS = {
    "no_input": (None, "cannot open"),
    "empty_input": (b"", "the input is empty"),
    "no_function_column": (b"T_K,P_bar\n300,100\n", "no column function"),
}


@pytest.mark.parametrize("name", sorted(FAILED_RUNS))
def test_a_failed_run_leaves_the_file_as_it_was(command, tmp_path, name):
    table, words = FAILED_RUNS[name]
    source = tmp_path / "in.csv"
    if table is not None:
        source.write_bytes(table)
    kept = tmp_path / "r.csv"
    kept.write_bytes(b"keep\n")
    done = run(command, str(source), "-o", str(kept))
    assert done.returncode == 2
    assert words in done.stderr.decode()
    assert kept.read_bytes() == b"keep\n"
    assert sorted(os.listdir(tmp_path)) == sorted(["r.csv"] + (["in.csv"] if table is not None
                                                              else []))


def test_a_new_file_and_a_replaced_one_have_the_modes_they_should(command, tmp_path):
    table = tmp_path / "t.csv"
    table.write_bytes(TABLE)
    mask = os.umask(0o022)
    try:
        new = tmp_path / "new.csv"
        assert run(command, str(table), "-o", str(new)).returncode == 0
        assert stat.S_IMODE(new.stat().st_mode) == 0o644
        private = tmp_path / "private.csv"
        private.write_bytes(b"old\n")
        private.chmod(0o600)
        assert run(command, str(table), "-o", str(private)).returncode == 0
        assert stat.S_IMODE(private.stat().st_mode) == 0o600
        assert private.read_bytes() == new.read_bytes()
    finally:
        os.umask(mask)


def test_a_link_is_kept_and_the_file_it_names_replaced(command, tmp_path):
    data = tmp_path / "data"
    data.mkdir()
    target = data / "results.csv"
    target.write_bytes(b"old\n")
    link = tmp_path / "results.csv"
    link.symlink_to(target)
    table = tmp_path / "t.csv"
    table.write_bytes(TABLE)
    assert run(command, str(table), "-o", str(link)).returncode == 0
    assert link.is_symlink()
    assert target.read_bytes() == results_of(command, TABLE)
    assert sorted(os.listdir(data)) == ["results.csv"]


def test_what_is_no_regular_file_is_written_directly(command, tmp_path):
    table = tmp_path / "t.csv"
    table.write_bytes(TABLE)
    expected = results_of(command, TABLE)
    done = run(command, str(table), "-o", "/dev/stdout")
    assert (done.returncode, done.stdout) == (0, expected)
    assert run(command, str(table), "-o", "/dev/null").returncode == 0

    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=lambda: received.append(fifo.read_bytes()))
    reader.start()
    done = run(command, str(table), "-o", str(fifo))
    reader.join(timeout=60)
    assert done.returncode == 0, done.stderr
    assert received == [expected]
    assert stat.S_ISFIFO(fifo.lstat().st_mode)
    assert sorted(os.listdir(tmp_path)) == ["pipe", "t.csv"]


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM])
def test_an_interrupted_run_leaves_the_file_as_it_was(command, tmp_path, signal_number):
    kept = tmp_path / "out.csv"
    kept.write_bytes(b"an earlier run's results\n")
    # The table comes through a pipe that stays open: the run is still reading, some rows
    # written, when the signal comes.
    process = subprocess.Popen([*command, "-", "-o", str(kept)], stdin=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        process.stdin.write(b"function,T_K,P_bar,m_NaCl\n" + b"1,300,100,0\n" * 200_000)
        process.stdin.flush()
        time.sleep(1.0)
        process.send_signal(signal_number)
        process.wait(timeout=60)
    finally:
        process.kill()
        process.wait()
    assert process.returncode == -signal_number
    assert kept.read_bytes() == b"an earlier run's results\n"
    assert sorted(os.listdir(tmp_path)) == ["out.csv"]


# name: (table, options, the output's echoed fields of its one row without the option and
# with it); -0.5 and -0,5 are numbers in their tables' dialects and never changed.
FORMULA_CASES = {
    "formulas": (b"function,T_K,P_bar,m_NaCl,id,a,b,c\n1,300,100,0,=1+1,+cmd,@SUM(A1),-x\n",
                 [], b"1,300,100,0,=1+1,+cmd,@SUM(A1),-x",
                 b"1,300,100,0,'=1+1,'+cmd,'@SUM(A1),'-x"),
    "quoted_and_control": (b'function,T_K,P_bar,m_NaCl,id,a\n1,300,100,0,"=HYPERLINK(""x"")",'
                           b'"\tx"\n', [], b'1,300,100,0,"=HYPERLINK(""x"")",\tx',
                           b'1,300,100,0,"\'=HYPERLINK(""x"")",\'\tx'),
    "numbers": (b"function,T_K,P_bar,m_NaCl,id,a\n1,300,100,-0,-0.5,+2e3\n", [],
                b"1,300,100,-0,-0.5,+2e3", b"1,300,100,-0,-0.5,+2e3"),
    "decimal_comma": (b"function;T_K;P_bar;m_NaCl;id;a\n1;300;100;0;-0,5;-0.5\n",
                      ["--separator", ";", "--decimal-comma"], b"1;300;100;0;-0,5;-0.5",
                      b"1;300;100;0;-0,5;'-0.5"),
}


@pytest.mark.parametrize("name", sorted(FORMULA_CASES))
def test_escape_formulas_writes_a_quote_before_what_a_spreadsheet_would_run(command, name):
    table, options, plain_row, escaped_row = FORMULA_CASES[name]
    separator = b";" if b";" in plain_row else b","
    plain = results_of(command, table, *options)
    escaped = results_of(command, table, *options, "--escape-formulas")
    assert escaped.splitlines()[1].startswith(escaped_row + separator), escaped
    # Without the option the fields are echoed as read.
    assert plain.splitlines()[1].startswith(plain_row + separator), plain


def test_escape_formulas_also_quotes_the_header_and_gives_the_same_bytes_from_both(tmp_path):
    if len(COMMANDS) < 2:
        pytest.skip("KARVENTOLUMIS_BATCH is not set: the batch program was not built")
    table = b"function,T_K,P_bar,m_NaCl,=2*3\n1,300,100,0,@x\n1,abc,100,0,-y\n"
    outputs = {name: subprocess.run([*c, "--escape-formulas", "-"], input=table,
                                    capture_output=True, timeout=120)
               for name, c in COMMANDS.items()}
    assert outputs["python"].stdout == outputs["batch"].stdout
    assert outputs["python"].returncode == outputs["batch"].returncode == 1
    lines = outputs["batch"].stdout.splitlines()
    assert lines[0] == b"function,T_K,P_bar,m_NaCl,'=2*3,m_CO2,status,note"
    assert lines[2].startswith(b"1,abc,100,0,'-y,,malformed,")  # a malformed row's echo too


def test_a_grid_to_a_file_is_the_grid_on_standard_output(tmp_path):
    program = COMMANDS.get("batch")
    if program is None:
        pytest.skip("KARVENTOLUMIS_BATCH is not set: the batch program was not built")
    grid = ["--grid", "--function", "1", "--T_K", "280:300:10", "--P_bar", "100",
            "--m_NaCl", "0,1"]
    expected = subprocess.run([*program, *grid], capture_output=True, timeout=60).stdout
    out = tmp_path / "grid.csv"
    out.write_bytes(b"keep\n")
    assert run(program, *grid, "--max-rows", "2", "-o", str(out)).returncode == 2
    assert out.read_bytes() == b"keep\n"  # refused before anything is written
    assert run(program, *grid, "-o", str(out)).returncode == 0
    assert out.read_bytes() == expected and expected.count(b"\n") == 7
