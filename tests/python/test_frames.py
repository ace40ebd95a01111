"""evaluate(DataFrame) against the batch program on the same table: the same rows, the same
molality to the last bit, the same status words; malformed rows where the batch program
finds them; missing columns named."""

import csv
import io

import numpy as np
import pandas as pd
import pytest

import karventolumis as k
from agreement_points import HEADER, ROWS, table_text


def batch_rows(batch, table):
    status, out, err = batch(table)
    rows = list(csv.DictReader(io.StringIO(out)))
    return status, rows, err


def as_text_frame(table):
    """The table with every field as text and empty fields missing, as read with dtype=str."""
    return pd.read_csv(io.StringIO(table), dtype=str, keep_default_na=False).replace("", None)


def assert_same_as_batch(result, rows):
    assert len(result) == len(rows)
    for (_, got), expected in zip(result.iterrows(), rows):
        assert got["status"] == expected["status"], expected
        assert got["note"] == expected["note"], expected
        if expected["status"] == "ok":
            assert got["m_CO2"] == float(expected["m_CO2"]), expected
        else:
            assert np.isnan(got["m_CO2"]) and expected["m_CO2"] == ""


def test_text_and_number_columns_give_the_batch_programs_rows(batch):
    table = table_text(ROWS)
    status, rows, err = batch_rows(batch, table)
    assert status == 0 and err == ""
    assert [row["status"].split(" ")[0] for row in rows] == [row[5] for row in ROWS]
    text = k.evaluate(as_text_frame(table))
    assert_same_as_batch(text, rows)
    # Numbers read by Python's own parser ("round_trip"), which rounds as the console does.
    numbers = k.evaluate(pd.read_csv(io.StringIO(table), float_precision="round_trip"))
    assert_same_as_batch(numbers, rows)
    assert list(text.columns) == HEADER + ["m_CO2", "status", "note"]
    assert text.loc[text.status == "range", "note"].str.contains("at or above|at or below").all()
    assert (text.loc[text.status == "ok", "note"] == "").all()


def test_malformed_rows_are_where_the_batch_program_finds_them(batch):
    table = ("function,T_K,P_bar,m_NaCl,salinity_permil,Na\n"
             "1,300,100,0,,\n"        # ok
             "1,,100,0,,\n"           # no temperature
             "1,abc,100,0,,\n"        # not a number
             "1,inf,100,0,,\n"        # not a plain decimal
             "1,1e999,100,0,,\n"      # beyond double precision
             "4,300,100,0,,\n"        # no such function
             ",300,100,0,,\n"         # no function
             "2,300,100,1,35,\n"      # seawater given an NaCl molality
             "1,300,100,0,,1\n"       # function 1 given a sodium molality
             "2,300,100,,1e39,\n"     # salinity beyond single precision
             "2,300,100,,3.4028234e38,\n"   # within it: read, then refused
             " 1 , 300 ,100, 0 ,,\n")  # blanks around fields
    status, rows, err = batch_rows(batch, table)
    assert status == 1
    expected = [row["status"] for row in rows]
    assert expected.count("malformed") == 9
    result = k.evaluate(as_text_frame(table))
    assert result.status.tolist() == expected
    # The batch program's note on each row: the limit met, or what makes the row malformed.
    assert result.note.tolist() == [row["note"] for row in rows]
    assert result.note.tolist()[1:4] == ["T_K: no value",
                                         'T_K: "abc" is not a plain decimal number',
                                         'T_K: "inf" is not a plain decimal number']
    assert result.note[7] == "m_NaCl: function 2 does not read m_NaCl; leave it empty"
    assert result.m_CO2[11] == float(rows[11]["m_CO2"])


EVERY_TABLE = "; every table has the columns function, T_K or T_C, and P_bar or P_MPa"


# A table that cannot be read whole is an error in the batch program's words: its message
# for the header, or the note it writes on each row of a function whose salt column is not
# there.
@pytest.mark.parametrize("table, error, words", [
    ("T_K,P_bar,m_NaCl\n300,100,0\n", k.MissingColumn, "no column function" + EVERY_TABLE),
    ("function,P_bar,m_NaCl\n1,100,0\n", k.MissingColumn, "no column T_K or T_C" + EVERY_TABLE),
    ("function,T_K,m_NaCl\n1,300,0\n", k.MissingColumn, "no column P_bar or P_MPa" + EVERY_TABLE),
    ("function,P_MPa,m_NaCl\n1,10,0\n", k.MissingColumn, "no column T_K or T_C" + EVERY_TABLE),
    ("function,T_C,m_NaCl\n1,27,0\n", k.MissingColumn, "no column P_bar or P_MPa" + EVERY_TABLE),
    ("function,T_K,P_bar\n1,300,100\n", k.MissingColumn, "function 1 needs a column m_NaCl"),
    ("function,T_K,P_bar,salinity_permil,Na\n2,300,100,35,\n3,300,100,,1\n", k.MissingColumn,
     "function 3 needs a column K"),
    ("function,m_NaCl,T_K,T_C,P_bar\n1,0,300,27,100\n", ValueError,
     "both T_K (column 3) and T_C (column 4); give the temperature in one of them"),
    ("function,T_K,P_bar,P_MPa,m_NaCl\n1,300,100,10,0\n", ValueError,
     "both P_bar (column 3) and P_MPa (column 4); give the pressure in one of them"),
])
def test_a_table_that_cannot_be_read_is_refused_in_the_batch_programs_words(
        batch, table, error, words):
    with pytest.raises(error) as refused:
        k.evaluate(as_text_frame(table))
    assert str(refused.value) == words
    _, out, err = batch(table)
    assert words in err


def test_salt_columns_are_needed_only_by_the_functions_used():
    frame = pd.DataFrame({"function": [2, 3], "T_K": 300.0, "P_bar": 100.0,
                          "salinity_permil": [35.0, None], "Na": [None, 1.0]})
    with pytest.raises(k.MissingColumn, match="function 3 needs a column K"):
        k.evaluate(frame)
    assert k.evaluate(frame.iloc[:1]).status.tolist() == ["ok"]


def test_other_columns_and_the_index_are_kept_and_a_lone_result_name_echoed():
    # A lone status column is the table's own (the state of a sample): echoed, as the batch
    # program echoes it, with the results after it.
    frame = pd.DataFrame({"site": ["a", "b", "c"], "function": [1, 1, 1],
                          "T_K": [300.0, 550.0, 320.0], "P_bar": 100.0,
                          "m_NaCl": [0.0, 0.0, 1.0], "status": "stale"},
                         index=[7, 7, 3])
    result = k.evaluate(frame)
    assert list(result.columns) == ["site", "function", "T_K", "P_bar", "m_NaCl", "status",
                                    "m_CO2", "status", "note"]
    assert result.index.tolist() == [7, 7, 3] and result.site.tolist() == ["a", "b", "c"]
    np.testing.assert_array_equal(result.m_CO2, k.co2_molality(frame.T_K, 100.0, frame.m_NaCl))
    assert result.iloc[:, 5].tolist() == ["stale"] * 3
    assert result.iloc[:, 7].tolist() == ["ok", "range", "ok"]
    assert frame.status.tolist() == ["stale"] * 3  # the input is not changed
    assert len(k.evaluate(frame.iloc[:0])) == 0


@pytest.mark.parametrize("columns", [
    {"function": [1, 1], "T_K": [300.0, 320.0], "P_bar": 100.0, "m_NaCl": [0.0, 1.0]},
    {"function": ["1", "1"], "T_K": ["300", "320"], "P_bar": ["100", "100"], "m_NaCl": ["0", "1"]},
], ids=["numbers", "texts"])
def test_an_edit_of_the_result_leaves_the_input_as_it_was(columns):
    frame = pd.DataFrame(columns)
    before = frame.copy()
    result = k.evaluate(frame)
    result.loc[0, "T_K"] = result.loc[1, "T_K"]
    result.loc[1, "m_NaCl"] = result.loc[0, "m_NaCl"]
    pd.testing.assert_frame_equal(frame, before)


def test_thread_counts_give_the_same_table():
    rng = np.random.default_rng(3)
    n = 40_000
    frame = pd.DataFrame({"function": rng.choice([1, 2], n), "T_K": rng.uniform(270, 540, n),
                          "P_bar": rng.uniform(0, 2100, n)})
    frame["m_NaCl"] = np.where(frame.function == 1, rng.uniform(0, 5, n), np.nan)
    frame["salinity_permil"] = np.where(frame.function == 2, rng.uniform(0, 250, n), np.nan)
    one = k.evaluate(frame)
    two = k.evaluate(frame, threads=2)
    pd.testing.assert_frame_equal(one, two)
    assert set(one.status) == {"ok", "range", "vapour", "hydrate"}


def test_evaluate_takes_a_data_frame():
    with pytest.raises(TypeError, match="DataFrame"):
        k.evaluate({"function": [1], "T_K": [300.0], "P_bar": [100.0]})


def test_celsius_and_megapascal_text_is_converted_on_its_digits():
    # "30.01" degrees Celsius and "20.01" MPa: converted in double arithmetic they would
    # miss the double of "303.16" K and "200.1" bar by one unit in the last place.
    kelvin = as_text_frame("function,T_K,P_bar,m_NaCl\n1,303.16,200.1,0\n1,298.52,105,1\n")
    celsius = as_text_frame("function,T_C,P_MPa,m_NaCl\n1,30.01,20.01,0\n1,25.37,10.5,1\n")
    assert 30.01 + 273.15 != 303.16 and 20.01 * 10.0 != 200.1
    from_kelvin, from_celsius = k.evaluate(kelvin), k.evaluate(celsius)
    assert (from_kelvin.status == "ok").all()
    assert from_kelvin.m_CO2.tolist() == from_celsius.m_CO2.tolist()
    # Numbers in those columns are read through their shortest text, so that the same
    # written number is the same double as text or as a number.
    numbers = pd.DataFrame({"function": [1, 1], "T_C": [30.01, 25.37], "P_MPa": [20.01, 10.5],
                            "m_NaCl": [0.0, 1.0]})
    assert k.evaluate(numbers).m_CO2.tolist() == from_kelvin.m_CO2.tolist()




def test_a_frame_without_pressure_asks_for_saturation_pressures_as_a_table_does(batch):
    table = ("well,function,T_C,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,m_CO2\n"
             "nacl,1,60,1.5,,,,,,,,0.7\n"
             "seawater,2,25,,35,,,,,,,0.6\n"
             "brine,3,80,,,1.2,0.02,0.05,0.03,1.3,0.03,0.4\n"
             "zero,1,50,0,,,,,,,,0\n"
             "above the top,1,50,0,,,,,,,,5\n"
             "too hot,1,300,0,,,,,,,,0.5\n"
             "no number,1,50,0,,,,,,,,lots\n"
             "no target,1,50,0,,,,,,,,\n")
    status, rows, _ = batch_rows(batch, table)
    assert status == 1
    expected_statuses = ["ok", "ok", "ok", "target", "target", "range", "malformed", "malformed"]
    assert [row["status"] for row in rows] == expected_statuses
    for frame in (as_text_frame(table), pd.read_csv(io.StringIO(table))):
        result = k.evaluate(frame)
        assert list(result.columns) == list(frame.columns) + ["P_bar", "status", "note"]
        for (_, got), expected in zip(result.iterrows(), rows):
            assert got["status"] == expected["status"], expected
            assert got["note"] == expected["note"], expected
            if expected["status"] == "ok":
                assert got["P_bar"] == float(expected["P_bar"]), expected
            else:
                assert np.isnan(got["P_bar"]), expected
    # The answers as pressures: each row then holds at least its target.
    answered = k.evaluate(as_text_frame(table)).iloc[:3]
    forward = answered.drop(columns=["m_CO2", "status", "note"])
    solubility = k.evaluate(forward)
    assert (solubility["m_CO2"] >= answered["m_CO2"].astype(float)).all()
