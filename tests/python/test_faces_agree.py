"""One table of tricky rows through three faces: the batch program, the Python command and
the web server's API. For the same text they give the same status, note and m_CO2 text, and
batch and the Python command the same exit status: mixed-case headers, degrees Celsius and
MPa (notes in those units), an escape sequence in a field, fields that cannot be read (in
one set of words in every face, the DataFrame reader's too), refusals of every kind, a math
stop, and a range beyond 18 significant digits."""

import csv
import io
import json
import os
import pathlib
import subprocess
import sys
import urllib.parse
import urllib.request

import pytest

import karventolumis

BATCH = os.environ.get("KARVENTOLUMIS_BATCH")
WEB = os.environ.get("KARVENTOLUMIS_WEB")
pytestmark = pytest.mark.skipif(not BATCH or not WEB,
                                reason="needs karventolumis-batch and karventolumis-web")

HEADER = "Function,t_c,P_MPA,m_nacl,Salinity_Permil,na,K,mg,CA,cl,so4"
ROWS = [
    "1,25,10,1,,,,,,,",             # ok
    "1,0.01,20.01,0,,,,,,,",        # the unit rule on the digits
    "1,300,10,0,,,,,,,",            # T_C at or above 260.05
    "1,-1,10,0,,,,,,,",             # T_C at or below -0.65
    "1,5,10,0,,,,,,,",              # P_MPa at or above the hydrate pressure 2.241 MPa
    "1,100,0.05,0,,,,,,,",          # P_MPa at or below the vapour pressure
    "1,25,250,0,,,,,,,",            # P_MPa at or above 200.1
    "1,25,10,5,,,,,,,",             # m_NaCl at or above 4.5
    "2,25,10,,35,,,,,,",            # seawater
    "2,25,10,,300,,,,,,",           # NaCl-equivalent molality of the salinity
    "2,25,10,,1000,,,,,,",          # M6103 divide by zero
    "3,60,20,,,1.2,0.02,0.05,0.03,1.34,0.02",  # brine
    "3,25,10,,,4,0,0.5,0,1,0",      # Na+K+Mg+Ca at or above 4.5
]
MALFORMED = "1,3\x1b[31mX,10,0,,,,,,,"   # an escape sequence in the temperature
# Rows that cannot be read, each worded by the text layer's one catalogue of problems.
UNREADABLE = {
    "not a number": ("1,abc,10,0,,,,,,,", 't_c: "abc" is not a plain decimal number'),
    "a console exponent": ("1,25,1D1,0,,,,,,,", 'P_MPA: "1D1" is not a plain decimal number'),
    "no value": ("1,,10,0,,,,,,,", "t_c: no value"),
    "beyond the doubles": ("1,25,1e400,0,,,,,,,",
                           'P_MPA: "1e400" is too large for double precision'),
    "beyond single precision": ("2,25,10,,1e39,,,,,,", 'Salinity_Permil: "1e39" is too large '
                                "for single precision, in which the salinity is read"),
    "no such function": ("4,25,10,0,,,,,,,", 'Function: "4" is no function: 1, 2 or 3'),
}


def table(rows):
    return HEADER + "\n" + "\n".join(rows) + "\n"


def run(command, text, tmp_path):
    source = tmp_path / "table.csv"
    source.write_text(text)
    package_parent = pathlib.Path(karventolumis.__file__).resolve().parents[1]
    environment = {**os.environ, "PYTHONPATH": str(package_parent)}
    return subprocess.run([*command, str(source)], capture_output=True, text=True,
                          env=environment, timeout=120)


def results(output):
    """(m_CO2, status, note) of each row of a CSV output, m_CO2 as text ('' when none)."""
    rows = list(csv.DictReader(io.StringIO(output)))
    return [(r["m_CO2"], r["status"], r["note"]) for r in rows]


def web_refusal(base, row):
    """The web server's message refusing a point of one row; the fields that every point
    has are sent even when empty, as a form sends them."""
    names = HEADER.split(",")
    point = {name: text for i, (name, text) in enumerate(zip(names, row.split(",")))
             if text or i < 3}
    request = urllib.request.Request(base + "/api/co2", data=json.dumps(point).encode(),
                                     headers={"Content-Type": "application/json"})
    with pytest.raises(urllib.error.HTTPError) as refused:
        urllib.request.urlopen(request, timeout=30)
    assert refused.value.code == 400
    return json.load(refused.value)["error"]


def web_points(base, rows):
    names = HEADER.split(",")
    points = [{name: text for name, text in zip(names, row.split(",")) if text}
              for row in rows]
    request = urllib.request.Request(base + "/api/co2", data=json.dumps(points).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        # m_CO2 is a JSON number: its text as written, the shortest that reads back as the
        # double, is what batch writes.
        return [(r["m_CO2"] or "", r["status"], r["note"])
                for r in json.load(answer, parse_float=str)]


PYTHON_COMMAND = [sys.executable, "-m", "karventolumis", "evaluate"]


def test_the_same_rows_give_the_same_words_in_every_face(server, tmp_path):
    batch = run([BATCH], table(ROWS), tmp_path)
    python = run(PYTHON_COMMAND, table(ROWS), tmp_path)
    assert batch.returncode == python.returncode == 0, batch.stderr + python.stderr
    from_batch = results(batch.stdout)
    assert results(python.stdout) == from_batch
    assert web_points(server, ROWS) == from_batch
    notes = [note for _, _, note in from_batch]
    statuses = [status for _, status, _ in from_batch]
    assert "T_C at or above 260.05" in notes and "T_C at or below -0.65" in notes
    assert "P_MPa at or above the hydrate pressure 2.241 MPa" in notes
    assert "P_MPa at or above 200.1" in notes
    assert {"ok", "range", "vapour", "hydrate",
            "M6103 floating-point error: divide by zero"} <= set(statuses)


def test_a_malformed_row_is_marked_and_escaped_alike(server, tmp_path):
    rows = [ROWS[0], MALFORMED, ROWS[2]]
    batch = run([BATCH], table(rows), tmp_path)
    python = run(PYTHON_COMMAND, table(rows), tmp_path)
    assert batch.returncode == python.returncode == 1
    from_batch = results(batch.stdout)
    assert from_batch[1][1] == "malformed" and "\x1b" not in from_batch[1][2]
    assert results(python.stdout) == from_batch
    assert '"3\\x1b[31mX"' in from_batch[1][2]
    # The web server refuses such a point in the very words of the note.
    assert web_refusal(server, MALFORMED) == from_batch[1][2]


def test_a_missing_column_ends_both_commands_with_status_2(tmp_path):
    text = "Function,t_c,m_NaCl\n1,25,1\n"
    batch = run([BATCH], text, tmp_path)
    python = run(PYTHON_COMMAND, text, tmp_path)
    assert batch.returncode == python.returncode == 2
    assert "Traceback" not in python.stderr and "P_bar" in python.stderr
    assert batch.stdout == python.stdout == ""


def test_a_range_of_twenty_digits_gives_the_same_points(server, tmp_path):
    salt = "1:1.0000000000000000002:0.0000000000000000001"
    batch = subprocess.run([BATCH, "--grid", "--function", "1", "--T_C", "25", "--P_MPa", "10",
                            "--m_NaCl", salt], capture_output=True, text=True, timeout=60)
    assert batch.returncode == 0, batch.stderr
    from_batch = results(batch.stdout)
    query = urllib.parse.urlencode({"function": 1, "T_C": 25, "P_MPa": 10, "m_NaCl": salt,
                                    "format": "csv"})
    with urllib.request.urlopen(f"{server}/api/curve?{query}", timeout=30) as answer:
        from_web = results(answer.read().decode())
    from karventolumis.decimal_values import parse_value_list
    values = parse_value_list(salt)
    from_python = [(repr(float(m)), "ok", "") for m in
                   karventolumis.co2_molality(T_K=298.15, P_bar=100.0,
                                              m_NaCl=[v for _, v in values])]
    assert len(from_batch) == 3
    assert from_web == from_batch == from_python


def test_an_unreadable_field_is_worded_alike_in_every_face(server, tmp_path):
    rows = [row for row, _ in UNREADABLE.values()]
    batch = run([BATCH], table(rows), tmp_path)
    python = run(PYTHON_COMMAND, table(rows), tmp_path)
    assert batch.returncode == python.returncode == 1
    from_batch = results(batch.stdout)
    assert results(python.stdout) == from_batch
    import pandas as pd
    frame = pd.read_csv(io.StringIO(table(rows)), dtype=str, keep_default_na=False)
    from_frame = karventolumis.evaluate(frame.replace("", None))
    for (name, (row, words)), (m_CO2, status, note), frame_note in zip(
            UNREADABLE.items(), from_batch, from_frame.note):
        assert (m_CO2, status, note) == ("", "malformed", words), name
        assert frame_note == words, name
        assert web_refusal(server, row) == words, name


def written_points():
    """Rows of function 1 in degrees Celsius and MPa as people write them: one decimal and
    many, zeros and negative zeros, the edges of the range and of the vapour and hydrate
    limits; plus seawater and brine rows whose other functions' salt fields are empty, zero
    or hold a value (a mistake, malformed)."""
    import random

    rng = random.Random(30)
    rows = []
    for tenth in range(107, 2600, 7):  # 10.7 to 259.9 degrees Celsius, one decimal
        rows.append(f"1,{tenth / 10:.1f},{rng.choice(['0.5', '10', '20.01', '99.9'])},"
                    f"{rng.choice(['0', '1', '2.5', '4'])},,,,,,,")
    for _ in range(150):  # many decimals
        rows.append(f"1,{rng.uniform(-1, 262):.{rng.randint(2, 9)}f},"
                    f"{rng.uniform(0.001, 200.2):.{rng.randint(1, 8)}f},"
                    f"{rng.uniform(0, 4.6):.{rng.randint(0, 6)}f},,,,,,,")
    rows += ["1,0,0.5,0,,,,,,,", "1,-0,0.5,-0.0,,,,,,,", "1,0.0,1e1,0e0,,,,,,,",
             "1,260.05,10,0,,,,,,,", "1,-0.65,10,0,,,,,,,", "1,5,2.24,1,,,,,,,",
             "1,100,0.101,0,,,,,,,"]
    for salt_of_other in ["", "0", "0.0", "-0", "0e3", "1", "x"]:
        rows.append(f"2,25.5,10.25,{salt_of_other},35,,,,,,")
        rows.append(f"3,60,20,,{salt_of_other},1.2,0.02,0.05,0.03,1.34,0.02")
    return rows


def test_the_same_written_point_gives_the_same_double_in_every_face(server, tmp_path):
    import numpy as np
    import pandas as pd

    rows = written_points() + [row for row, _ in UNREADABLE.values()] + ROWS
    batch = run([BATCH], table(rows), tmp_path)
    python = run(PYTHON_COMMAND, table(rows), tmp_path)
    assert batch.returncode == python.returncode == 1, batch.stderr[-500:]
    from_batch = results(batch.stdout)
    assert results(python.stdout) == from_batch
    statuses = {status for _, status, _ in from_batch}
    assert {"ok", "range", "vapour", "hydrate", "malformed"} <= statuses

    # The web answers every point of an array, or refuses a malformed one in the note's words.
    readable = [i for i, (_, status, _) in enumerate(from_batch) if status != "malformed"]
    assert web_points(server, [rows[i] for i in readable]) == [from_batch[i] for i in readable]
    for i in [i for i in range(len(rows)) if i not in set(readable)]:
        assert web_refusal(server, rows[i]) == from_batch[i][2], rows[i]

    # kv.evaluate, on the texts and on numbers read from them.
    texts = pd.read_csv(io.StringIO(table(rows)), dtype=str, keep_default_na=False)
    from_texts = karventolumis.evaluate(texts.replace("", None))
    as_text = [("" if np.isnan(m) else repr(float(m)), s, n)
               for m, s, n in zip(from_texts.m_CO2, from_texts.status, from_texts.note)]
    assert as_text == from_batch
    numeric = texts.iloc[readable].replace("", None).astype(float)
    from_numbers = karventolumis.evaluate(numeric)
    assert [("" if np.isnan(m) else repr(float(m)), s) for m, s in
            zip(from_numbers.m_CO2, from_numbers.status)] == [from_batch[i][:2] for i in readable]

    # The keyword functions on the same numbers, in degrees Celsius and MPa.
    nacl = [i for i in readable if rows[i].startswith("1,")]
    columns = [list(map(float, (rows[i].split(",")[1:4]))) for i in nacl]
    T_C, P_MPa, m_NaCl = (np.array(c) for c in zip(*columns))
    molality = karventolumis.co2_molality(T_C=T_C, P_MPa=P_MPa, m_NaCl=m_NaCl, errors="ignore")
    assert [("" if np.isnan(m) else repr(float(m))) for m in molality] == \
        [from_batch[i][0] for i in nacl]
