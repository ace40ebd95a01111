"""The package against the console program: every point of the agreement table is typed
into the real calculator, and computed by the package in one array call per function. The
status words must be the console's outcome (its refusal, or its math stop with the same
number and message), and the molality, rounded as the console rounds it, its printed result.
The status written in each row is the one the calculator was seen to give; it is checked
too, so that a row cannot drift to an easier outcome unnoticed."""

import subprocess

import numpy as np
import pytest

import karventolumis
from agreement_points import ROWS, four_decimals, salt_values

BANNER = "*********************RESULT****************************"
SOLUBILITY = {1: karventolumis.co2_solubility, 2: karventolumis.co2_solubility_seawater,
              3: karventolumis.co2_solubility_brine}
MOLALITY = {1: karventolumis.co2_molality, 2: karventolumis.co2_molality_seawater,
            3: karventolumis.co2_molality_brine}


def console_outcome(calculator, row):
    """(status words, printed result) of the calculator for the row: its one calculation,
    then the end of its input."""
    _, function, T_K, P_bar, salt, _ = row
    separator = "\n" if function == 3 else " "
    typed = f"{function}\n{T_K} {P_bar}{separator}{salt}\n"
    done = subprocess.run([str(calculator)], input=typed.encode(), capture_output=True,
                          timeout=60)
    assert done.returncode == 1
    out, err = done.stdout.decode(), done.stderr.decode()
    stop = "\r\nrun-time error M"
    if err.startswith(stop):
        number = err[len(stop) - 1:err.index(":")]
        message = err[err.index("\r\n- ") + 4:].split("\r\n")[0]
        return f"{number} {message}", None
    if BANNER in out:
        numbers = out[out.index(BANNER):].split("\r\n")[2]
        result = numbers.split()[-1]
        return "ok", "0" + result if result.startswith(".") else result
    if "******Warning!******" in out:
        return "range", None
    if "The input pressure is too low, CO2 solubility is zero" in out:
        return "vapour", None
    if "The input pressure is greater than the equilibrium pressure of CO2 hydrate" in out:
        return "hydrate", None
    pytest.fail(f"no outcome in the calculator's output:\n{out}")


def package_outcomes():
    """name -> (status words, molality) of every row, from one array call per function."""
    outcomes = {}
    for function in (1, 2, 3):
        rows = [row for row in ROWS if row[1] == function]
        salts = {name: np.array([salt_values(row)[name] for row in rows])
                 for name in salt_values(rows[0])}
        T_K = np.array([float(row[2]) for row in rows])
        P_bar = np.array([float(row[3]) for row in rows])
        result = SOLUBILITY[function](T_K, P_bar, **salts)
        plain = MOLALITY[function](T_K, P_bar, **salts)
        np.testing.assert_array_equal(plain, result.molality)
        for i, row in enumerate(rows):
            outcomes[row[0]] = (result.status[i], result.molality[i])
    return outcomes


@pytest.fixture(scope="module")
def outcomes():
    return package_outcomes()


@pytest.mark.parametrize("row", ROWS, ids=[row[0] for row in ROWS])
def test_same_result_refusal_or_stop(calculator, outcomes, row):
    console_status, console_result = console_outcome(calculator, row)
    expected = row[5]
    if expected.startswith("M"):
        assert console_status.startswith(expected + " "), "the calculator changed"
    else:
        assert console_status == expected, "the calculator changed"

    status, molality = outcomes[row[0]]
    assert status == console_status
    if status == "ok":
        assert four_decimals(molality) == console_result
    else:
        assert np.isnan(molality)


def test_scalar_calls_give_the_array_calls_numbers(outcomes):
    for row in ROWS:
        function, T_K, P_bar = row[1], float(row[2]), float(row[3])
        result = SOLUBILITY[function](T_K, P_bar, **salt_values(row))
        status, molality = outcomes[row[0]]
        assert isinstance(result.molality, float) and isinstance(result.status, str)
        assert result.status == status, row[0]
        assert result.molality == molality or (np.isnan(molality) and np.isnan(result.molality))
