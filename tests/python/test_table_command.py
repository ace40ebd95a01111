"""python3 -m karventolumis evaluate against karventolumis-batch on tables that go wrong in
practice: the same output bytes and exit status for every one, and messages that name the
file, the line and the column, never a traceback."""

import os
import pathlib
import signal
import subprocess
import sys
import time

import pytest

BOM = b"\xef\xbb\xbf"
GERMAN = ["--separator", ";", "--decimal-comma"]

# name: (table bytes, options of both programs)
TABLES = {
    "plain": (b"function,T_K,P_bar,m_NaCl\n1,300,100,0\n1,323.15,200,1\n", []),
    "byte_order_mark_cr_lf": (BOM + b"function,T_K,P_bar,m_NaCl\r\n1,300,100,0\r\n", []),
    "cr_only": (b"function,T_K,P_bar,m_NaCl\r1,300,100,0\r1,310,1e5,0\r", []),
    "german_spreadsheet": (
        BOM + b"Probe;Function;T_C;P_MPa;M_NaCl;salinity_permil\r\n"
        b"A;1;25,5;10;0,5;\r\nB;2;30;15;0;35,5\r\nC;2;30;15;0,1;35\r\n", GERMAN),
    "german_with_extras": (
        b"function;T_K;P_bar;m_NaCl\n1;300;100;0,25\n1;300,5;0,01;0\n",
        GERMAN + ["--extra", "x_CO2,g_CO2_per_kg_water"]),
    "tabs": (b"function\tT_K\tP_bar\tm_NaCl\n1\t300\t100\t0\n", ["--separator", "tab"]),
    "mixed_case_and_quotes": (
        b'FUNCTION,t_k,P_BAR,m_nacl,well\n"1", 300 ,100,0,"N3, deep"\n', []),
    "duplicate_column": (b"function,T_K,P_bar,m_NaCl,T_K\n1,300,100,0,310\n", []),
    "malformed_rows": (
        b"function,T_K,P_bar,m_NaCl\n1,300,abc,0\n4,300,100,0\n1,300,100\n"
        b"1,300,100,0,9\n1,\"300\n", []),
    "unread_salt_zeros": (
        b"function,T_K,P_bar,m_NaCl,salinity_permil\n2,300,100,0.0,35\n2,300,100,-0,35\n"
        b"2,300,100,0.2,35\n", []),
    "earlier_results": (
        b"function,T_K,P_bar,m_NaCl,m_CO2,status,note,x_CO2,sample\n"
        b"1,300,100,0,0.5,ok,,0.01,s1\n", ["--extra", "g_CO2_per_kg_water"]),
    "lone_note_column": (b"function,T_K,P_bar,m_NaCl,note\n1,300,100,0,as measured\n", []),
    "semicolons_read_as_commas": (b"function;T_K;P_bar;m_NaCl\n1;300;100;0\n", []),
    "no_temperature": (b"function,P_bar,m_NaCl\n1,100,0\n", []),
    "empty": (b"", []),
    "bad_option": (b"function,T_K,P_bar,m_NaCl\n1,300,100,0\n", ["--extra", "pH"]),
    "decimal_comma_with_commas": (b"function,T_K,P_bar,m_NaCl\n", ["--decimal-comma"]),
}


def run(command, path, options):
    done = subprocess.run([*command, *options, str(path)], capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr.decode()


@pytest.fixture(scope="module")
def module_command():
    return [sys.executable, "-m", "karventolumis", "evaluate"]


@pytest.mark.parametrize("name", sorted(TABLES))
def test_the_same_bytes_and_status_as_the_batch_program(name, tmp_path, module_command):
    program = os.environ.get("KARVENTOLUMIS_BATCH")
    if not program:
        pytest.skip("KARVENTOLUMIS_BATCH is not set: the batch program was not built")
    table, options = TABLES[name]
    path = tmp_path / f"{name}.csv"
    path.write_bytes(table)
    status, out, err = run(module_command, path, options)
    batch_status, batch_out, batch_err = run([program], path, options)
    assert (status, out) == (batch_status, batch_out), err
    assert "Traceback" not in err
    # The same messages, each after the file's name.
    prefix = f"karventolumis evaluate: {path}: "
    assert all(line.startswith(prefix) for line in err.splitlines()), err
    assert [line[len(prefix):] for line in err.splitlines()] == [
        line[len("karventolumis-batch: "):] for line in batch_err.splitlines()]


def test_problems_name_the_file_line_and_column(tmp_path, module_command):
    path = tmp_path / "probes.csv"
    path.write_bytes(b"function,T_K,P_bar,m_NaCl\n1,300,abc,0\n")
    status, out, err = run(module_command, path, [])
    assert status == 1
    assert err.splitlines()[0] == (f'karventolumis evaluate: {path}: line 2, column 3 (P_bar): '
                                   '"abc" is not a plain decimal number')
    status, out, err = run(module_command, tmp_path / "missing.csv", [])
    assert (status, out) == (2, b"")
    assert err == (f"karventolumis evaluate: {tmp_path / 'missing.csv'}: cannot open "
                   f"{tmp_path / 'missing.csv'}: No such file or directory\n")


def test_output_to_a_file_reads_back_with_the_same_options(tmp_path, module_command):
    table, options = TABLES["german_spreadsheet"]
    source = tmp_path / "export.csv"
    source.write_bytes(table)
    first, second = tmp_path / "first.csv", tmp_path / "second.csv"
    assert run(module_command, source, [*options, "-o", str(first)])[0] == 1
    status, out, err = run(module_command, first, [*options, "-o", str(second)])
    assert (status, out) == (1, b"")
    assert "the results of an earlier run, replaced by this run's" in err
    assert second.read_bytes() == first.read_bytes()
    assert first.read_bytes().startswith(BOM + b"Probe;Function;")


def test_ctrl_c_ends_a_long_table_at_once(tmp_path, module_command):
    # Standard input that never ends: the run is stopped by SIGINT, as the batch program is.
    process = subprocess.Popen([*module_command, "-"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        process.stdin.write(b"function,T_K,P_bar,m_NaCl\n" + b"1,300,100,0\n" * 1000)
        process.stdin.flush()
        time.sleep(1.0)
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        status = process.wait(timeout=10)
        assert time.monotonic() - sent < 2.0
        assert status == -signal.SIGINT
        assert b"Traceback" not in process.stderr.read()
    finally:
        process.kill()
        process.wait()
