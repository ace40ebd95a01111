"""The saturation pressure through the faces: the Python functions, the batch program and the
web server's API give the same double for the same written question, and that double is the
answer the library defines: m at it reaches the target, m at the double below does not."""

import csv
import io
import json
import os
import random
import subprocess
import urllib.request

import numpy as np
import pytest

import karventolumis as kv

WEB = os.environ.get("KARVENTOLUMIS_WEB")
BATCH = os.environ.get("KARVENTOLUMIS_BATCH")
pytestmark = pytest.mark.skipif(not WEB or not BATCH,
                                reason="needs karventolumis-web and karventolumis-batch")

BRINE = ("Na", "K", "Mg", "Ca", "Cl", "SO4")


def post(base, body):
    request = urllib.request.Request(base + "/api/co2", data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return json.load(answer)


def questions(base, count):
    """Written questions of the three solutions: temperatures across the range (some near
    the hydrate limit below 293 K), targets the molality at a pressure drawn log-uniform in
    the range (written with 6 to 17 significant digits), and a few targets the search
    refuses."""
    rng = random.Random(33)
    salts = [{"function": "1", "m_NaCl": "0"}, {"function": "1", "m_NaCl": "1"},
             {"function": "1", "m_NaCl": "4"}, {"function": "2", "salinity_permil": "35"},
             {"function": "2", "salinity_permil": "120"},
             {"function": "3", **dict(zip(BRINE, ["1.2", "0.02", "0.05", "0.03", "1.34", "0.02"]))}]
    points = []
    for k in range(count):
        T = rng.choice([rng.uniform(273.0, 533.0), rng.uniform(273.0, 293.0)])
        P = 10 ** rng.uniform(0.0, 3.3)
        salt = salts[k % len(salts)]
        points.append({**salt, "T_K": repr(round(T, 2)), "P": P,
                       "digits": rng.randint(6, 17)})
    forward = [{k: v for k, v in p.items() if k not in ("P", "digits")} | {"P_bar": repr(p["P"])}
               for p in points]
    answers = post_in_parts(base, forward)
    asked = []
    for point, answer in zip(points, answers):
        if answer["status"] != "ok":
            continue
        target = f"{answer['m_CO2']:.{point['digits']}g}"
        asked.append({k: v for k, v in point.items() if k not in ("P", "digits")} | {"m_CO2": target})
    asked += [{"function": "1", "T_K": "323.15", "m_NaCl": "1", "m_CO2": m}
              for m in ["0", "-1", "9", "1e-300"]]
    return asked


def post_in_parts(base, points, part=5000):
    answers = []
    for start in range(0, len(points), part):
        answers += post(base, points[start:start + part])
    return answers


def python_answers(points):
    """The Python functions' pressure for each question, by its solution."""
    P = np.full(len(points), np.nan)
    for function, call, names in [("1", kv.co2_saturation_pressure, ("m_NaCl",)),
                                  ("2", kv.co2_saturation_pressure_seawater, ("salinity_permil",)),
                                  ("3", kv.co2_saturation_pressure_brine, BRINE)]:
        where = [i for i, p in enumerate(points) if p["function"] == function]
        if not where:
            continue
        arguments = {name: np.array([float(points[i][name]) for i in where]) for name in names}
        P[where] = call(T_K=np.array([float(points[i]["T_K"]) for i in where]),
                        m_CO2=np.array([float(points[i]["m_CO2"]) for i in where]),
                        errors="ignore", **arguments)
    return P


def batch_answers(points, tmp_path):
    """The batch program's (P_bar text, status) for each question, as one table."""
    names = ["function", "T_K", "m_NaCl", "salinity_permil", *BRINE, "m_CO2"]
    table = tmp_path / "questions.csv"
    table.write_text(",".join(names) + "\n" +
                     "".join(",".join(p.get(n, "") for n in names) + "\n" for p in points))
    run = subprocess.run([BATCH, str(table)], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr[-300:]  # a refused question is no failure
    return [(r["P_bar"], r["status"]) for r in csv.DictReader(io.StringIO(run.stdout))]


def test_the_same_question_gives_the_same_pressure_in_every_face(server, tmp_path):
    # 3,000 questions in every test run; a sweep asks for more (100,000 in bench/README.md).
    points = questions(server, int(os.environ.get("KARVENTOLUMIS_SATURATION_POINTS", "3000")))
    from_web = post_in_parts(server, points)
    from_python = python_answers(points)
    web_P = np.array([np.nan if a["P_bar"] is None else a["P_bar"] for a in from_web])
    assert np.array_equal(web_P, from_python, equal_nan=True)
    from_batch = batch_answers(points, tmp_path)
    assert from_batch == [("" if a["P_bar"] is None else repr(a["P_bar"]), a["status"])
                          for a in from_web]
    assert [a["status"] for a in from_web[-4:]] == ["target"] * 4
    answered = [i for i, a in enumerate(from_web) if a["status"] == "ok"]
    assert len(answered) > 0.9 * (len(points) - 4)

    # The answer is the lowest double at which the solution holds its target, as the
    # forward question computes it on the web.
    below = [dict(points[i], P_bar=repr(float(np.nextafter(web_P[i], 0.0)))) for i in answered]
    at = [dict(points[i], P_bar=repr(float(web_P[i]))) for i in answered]
    for rows in (below, at):
        for row in rows:
            row.pop("m_CO2")
    m_at = post_in_parts(server, at)
    m_below = post_in_parts(server, below)
    for i, a, b in zip(answered, m_at, m_below):
        target = float(points[i]["m_CO2"])
        assert a["status"] == "ok" and a["m_CO2"] >= target, points[i]
        assert b["status"] != "ok" or b["m_CO2"] < target, points[i]


@pytest.mark.parametrize("point, status, words", [
    ({"function": "1", "T_C": "50", "m_NaCl": "1", "m_CO2": "9"}, "target",
     "m_CO2 above the solubility"),
    ({"function": "1", "T_C": "300", "m_NaCl": "1", "m_CO2": "0.5"}, "range", "T_C at or above"),
    ({"function": "2", "T_K": "323.15", "salinity_permil": "35", "m_CO2": "0"}, "target",
     "m_CO2 at or below 0"),
])
def test_a_question_without_an_answer_says_why(server, point, status, words):
    answer = post(server, point)
    assert (answer["status"], answer["P_bar"]) == (status, None)
    assert answer["note"].startswith(words), answer["note"]


@pytest.mark.parametrize("point, field, words", [
    ({"function": "1", "T_K": "323.15", "P_bar": "100", "m_NaCl": "1", "m_CO2": "0.5"}, "m_CO2",
     "give it without P_bar"),
    ({"function": "1", "T_K": "323.15", "m_NaCl": "1", "m_CO2": "0,5"}, "m_CO2",
     'm_CO2: "0,5" is not a plain decimal number'),
    ({"function": "1", "T_K": "323.15", "m_NaCl": "1", "m_CO2": ""}, "m_CO2", "m_CO2: no value"),
])
def test_a_question_that_cannot_be_read_is_refused_naming_the_target(server, point, field, words):
    request = urllib.request.Request(server + "/api/co2", data=json.dumps(point).encode(),
                                     headers={"Content-Type": "application/json"})
    with pytest.raises(urllib.error.HTTPError) as refused:
        urllib.request.urlopen(request, timeout=30)
    body = json.load(refused.value)
    assert refused.value.code == 400 and body["field"] == field
    assert words in body["error"], body


def test_a_curve_of_the_saturation_pressure_against_the_target(server):
    query = "function=1&T_K=323.15&m_NaCl=1&m_CO2=0.2:1.4:0.4"
    with urllib.request.urlopen(f"{server}/api/curve?{query}", timeout=30) as answer:
        curve = json.load(answer)
    assert curve["varied"] == "m_CO2" and curve["x"] == ["0.2", "0.6", "1", "1.4"]
    P = [p["P_bar"] for p in curve["points"]]
    assert all(a < b for a, b in zip(P, P[1:]))
    expected = kv.co2_saturation_pressure(T_K=323.15, m_CO2=np.array([0.2, 0.6, 1.0, 1.4]), m_NaCl=1)
    assert P == list(expected)
    with urllib.request.urlopen(f"{server}/api/curve?{query}&format=csv", timeout=30) as answer:
        lines = answer.read().decode().splitlines()
    assert lines[0] == "function,T_K,m_CO2,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,P_bar,status,note"
    assert [line.split(",")[2] for line in lines[1:]] == curve["x"]
    assert [line.split(",")[11] for line in lines[1:]] == [repr(p) for p in P]
