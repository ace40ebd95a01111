// The server's HTTP face from a plain client on loopback: the answers, the limits on what a
// request may ask, and what it never serves.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { startServer } from "./web_support.mjs";

let server;
before(async () => { server = await startServer(); });
after(async () => { assert.equal(await server?.stop(), 0, "the server ends cleanly on SIGTERM"); });

async function post(body) {
  const response = await fetch(`${server.base}/api/co2`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: typeof body === "string" ? body : JSON.stringify(body),
  });
  return { status: response.status, headers: response.headers, body: await response.json() };
}

// A request with the path exactly as written (fetch would resolve the dots).
function rawGet(path) {
  const { hostname, port } = new URL(server.base);
  return new Promise((resolve, reject) => {
    http.get({ hostname, port, path }, (res) => {
      let body = "";
      res.on("data", (c) => { body += c; });
      res.on("end", () => resolve({ status: res.statusCode, body }));
    }).on("error", reject);
  });
}

const nacl = { function: 1, T_K: "323.15", P_bar: "100", m_NaCl: "1" };

test("one point and an array of points, the batch program's columns and statuses", async () => {
  const one = await post(nacl);
  assert.equal(one.status, 200);
  assert.equal(one.body.status, "ok");
  assert.equal(one.body.console, ".9356");
  assert.equal(one.body.g_CO2_per_kg_water, one.body.m_CO2 * 44.009);

  const many = await post([
    nacl,
    { function: 2, T_K: 298.15, P_bar: 50, salinity_permil: 35 },
    { function: 3, T_K: "350", P_bar: "200", Na: "0.5", K: "0.05", Mg: "0.1", Ca: "0.02", Cl: "0.8", SO4: "0.05" },
    { function: 1, T_K: "300", P_bar: "0.01", m_NaCl: "0" },
    { function: 1, T_K: "275", P_bar: "100", m_NaCl: "0" },
    { function: 1, T_K: "533.3", P_bar: "100", m_NaCl: "0" },
    { function: 2, T_K: "300", P_bar: "100", salinity_permil: "1000" },
  ]);
  assert.equal(many.status, 200);
  assert.deepEqual(many.body.map((r) => r.status),
    ["ok", "ok", "ok", "vapour", "hydrate", "range", "M6103 floating-point error: divide by zero"]);
  assert.equal(many.body[0].m_CO2, one.body.m_CO2);
  assert.deepEqual([many.body[1].console, many.body[2].console], ["1.0446", ".9992"]);
  assert.equal(many.body[5].note, "T_K at or above 533.2");
  assert.equal(many.body[5].m_CO2, null);
  assert.deepEqual(many.body[5].refusal, { field: "T", quantity: "T_K", side: "at or above",
    limit: 533.2000122070312, value: 533.3 });
});

// The text of every number member in a JSON text, by name: "m_CO2":0.93 gives ["m_CO2", "0.93"].
const numberTexts = (text) => [...text.matchAll(/"(\w+)":(-?[\d.][\d.eE+-]*)/g)].map((m) => [m[1], m[2]]);

test("computed numbers are JSON numbers, each the shortest text of its double; inputs stay text", async () => {
  const response = await fetch(`${server.base}/api/co2`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify([
    nacl,
    { function: 2, T_C: "25", P_MPa: "5", salinity_permil: "35" },
    { function: 3, T_K: "350", P_bar: "200", Na: "0.5", K: "0.05", Mg: "0.1", Ca: "0.02", Cl: "0.8", SO4: "0.05" },
    { function: 1, T_K: "275", P_bar: "100", m_NaCl: "0" },
    { function: 2, T_K: "300", P_bar: "100", salinity_permil: "-1" },
  ]) });
  const text = await response.text();
  const body = JSON.parse(text);
  assert.match(text, /"m_CO2":0\.9356265544931979,/);
  assert.match(text, /"T_K":"323\.15","P_bar":"100","m_NaCl":"1"/);
  for (const r of body.filter((r) => r.status === "ok")) {
    for (const name of ["m_CO2", "x_CO2", "g_CO2_per_kg_water"]) assert.equal(typeof r[name], "number", name);
    assert.equal(typeof r.console, "string");
  }
  for (const r of body.filter((r) => r.status !== "ok")) {
    assert.equal(r.m_CO2, null);
    assert.equal(typeof r.refusal.limit, "number");
    assert.equal(typeof r.refusal.value, "number");
  }
  const numbers = numberTexts(text).filter(([name]) => name !== "function");
  assert.equal(numbers.length, 3 * 3 + 2 * 2, "three results and two refusals");
  for (const [name, t] of numbers) {
    // JavaScript writes the shortest digits that read back as the same double: the same
    // digits, whatever the exponent's form.
    const digits = (s) => s.replace(/^-/, "").replace(/e.*$/i, "").replace(".", "").replace(/^0+/, "");
    assert.equal(digits(t), digits(String(Number(t))), `${name}: ${t}`);
  }
});

test("every refusal and math stop says in one plain sentence what happened, in the units given", async () => {
  const cases = [
    { name: "salinity 1000", point: { function: 2, T_K: "300", P_bar: "100", salinity_permil: "1000" },
      status: /^M6103/, explanation: /1000 permil .* leaves no water/ },
    { name: "salinity 1200", point: { function: 2, T_K: "300", P_bar: "100", salinity_permil: "1200" },
      status: /^range$/, explanation: /above 1000 permil .* no water/ },
    { name: "negative salinity", point: { function: 2, T_K: "300", P_bar: "100", salinity_permil: "-1" },
      status: /^range$/, explanation: /negative salinity is below zero/ },
    { name: "salinity 300", point: { function: 2, T_K: "300", P_bar: "100", salinity_permil: "300" },
      status: /^range$/, explanation: /molality of the salt is out of the model's range/ },
    { name: "NaCl 5 mol/kg", point: { ...nacl, m_NaCl: "5" }, status: /^range$/, explanation: /NaCl molality is out of the model's range/ },
    { name: "negative NaCl", point: { ...nacl, m_NaCl: "-0.5" }, status: /^range$/, explanation: /negative NaCl molality/ },
    { name: "brine cations", point: { function: 3, T_K: "350", P_bar: "200", Na: "4", K: "1", Mg: "0", Ca: "0", Cl: "5", SO4: "0" },
      status: /^range$/, explanation: /molality of the salt is out of the model's range/ },
    { name: "temperature above the range", point: { ...nacl, T_K: "600" }, status: /^range$/,
      explanation: /^A temperature of 600 K is above the model's range, which ends below 533\.2 K\.$/ },
    { name: "temperature below the range in °C", point: { function: 1, T_C: "-5", P_bar: "100", m_NaCl: "1" }, status: /^range$/,
      explanation: /^A temperature of -5 °C is below the model's range, which starts above -0\.65 °C/ },
    { name: "pressure above the range in MPa", point: { function: 1, T_K: "350", P_MPa: "250", m_NaCl: "1" }, status: /^range$/,
      explanation: /^A pressure of 250 MPa is above the model's range, which ends below 200\.1 MPa\.$/ },
    { name: "a pressure below zero", point: { ...nacl, T_K: "300", P_bar: "-5" }, status: /^vapour$/,
      explanation: /^A pressure of -5 bar is no pressure a gas can have, so no solubility is computed, not even zero: .* 0\.03\d+ bar at 300 K/ },
    { name: "below the vapour pressure", point: { ...nacl, T_K: "300", P_bar: "0.01" }, status: /^vapour$/,
      explanation: /^At 0\.01 bar the water's own vapour pressure \(0\.03\d+ bar at 300 K\) .* holds no CO2/ },
    { name: "in the hydrate field", point: { ...nacl, T_K: "275", P_bar: "100" }, status: /^hydrate$/,
      explanation: /^At 100 bar and 275 K CO2 and water form a solid hydrate \(from [\d.]+ bar up .* at 293 K and below/ },
    { name: "in the hydrate field in °C and MPa", point: { function: 1, T_C: "2", P_MPa: "10", m_NaCl: "0" }, status: /^hydrate$/,
      explanation: /^At 10 MPa and 2 °C .* \(from [\d.]+ MPa up .* at 19\.85 °C and below/ },
  ];
  for (const c of cases) {
    const r = await post(c.point);
    assert.match(r.body.status, c.status, c.name);
    assert.ok(r.body.message.length > 0, c.name);
    assert.match(r.body.explanation, c.explanation, c.name);
  }
  assert.equal((await post(nacl)).body.explanation, undefined, "a result needs no explanation");
});

test("units: texts converted on their digits both ways; notes in the units given", async () => {
  const convert = async (body) => {
    const r = await fetch(`${server.base}/api/convert`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
    return { status: r.status, body: await r.json() };
  };
  const cases = [
    { from: "T_K", to: "T_C", values: ["323.15", "298.52", " 273.15 ", "0", "1e3", "abc", ""], out: ["50", "25.37", "0", "-273.15", "726.85", null, null] },
    { from: "T_C", to: "T_K", values: ["50", "0.01", "-273.15", "2.5e1"], out: ["323.15", "273.16", "0", "298.15"] },
    { from: "P_bar", to: "P_MPa", values: ["100", "10", "10", "0.5", "2001"], out: ["10", "1", "1", "0.05", "200.1"] },
    { from: "P_MPa", to: "P_bar", values: ["20.01", "1e-3", "10"], out: ["200.1", "0.01", "100"] },
    { from: "T_K", to: "T_K", values: ["323.15"], out: ["323.15"] },
  ];
  for (const c of cases) {
    const r = await convert({ from: c.from, to: c.to, values: c.values });
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.values, c.out, `${c.from} to ${c.to}`);
  }
  for (const bad of [{ from: "T_K", to: "P_bar", values: [] }, { from: "T_F", to: "T_K", values: [] }, { from: "T_K", to: "T_C" }]) {
    const r = await convert(bad);
    assert.equal(r.status, 400, JSON.stringify(bad));
    assert.ok(r.body.error.length > 0);
  }
  // The converted text computes the same double as the text it came from.
  const kelvin = await post({ function: 1, T_K: "298.52", P_bar: "123.4", m_NaCl: "1" });
  const celsius = (await convert({ from: "T_K", to: "T_C", values: ["298.52"] })).body.values[0];
  const mpa = (await convert({ from: "P_bar", to: "P_MPa", values: ["123.4"] })).body.values[0];
  assert.equal((await post({ function: 1, T_C: celsius, P_MPa: mpa, m_NaCl: "1" })).body.m_CO2, kelvin.body.m_CO2);

  const hydrate = await post({ function: 1, T_C: "5", P_MPa: "10", m_NaCl: "0" });
  assert.equal(hydrate.body.note, "P_MPa at or above the hydrate pressure 2.241 MPa");
  assert.equal((await post({ function: 1, T_K: "278.15", P_bar: "100", m_NaCl: "0" })).body.note,
    "P_bar at or above the hydrate pressure 22.41 bar");
});

test("the accuracy table and the model manual are the repository's files", async () => {
  const { readFileSync } = await import("node:fs");
  const root = new URL("../../", import.meta.url);
  const table = await fetch(`${server.base}/api/accuracy`);
  assert.match(table.headers.get("content-type"), /^text\/csv/);
  assert.equal(await table.text(), readFileSync(new URL("validation/deviations.csv", root), "utf8"));
  const manual = await fetch(`${server.base}/docs/model.md`);
  assert.equal(await manual.text(), readFileSync(new URL("docs/model.md", root), "utf8"));
});

test("a JSON number means the same as its text; °C and MPa are the typed kelvin and bar", async () => {
  const texts = await post({ function: 1, T_K: "298.52", P_bar: "50", m_NaCl: "0.1" });
  const numbers = await post({ function: 1, T_K: 298.52, P_bar: 50, m_NaCl: 0.1 });
  const units = await post({ function: 1, T_C: "25.37", P_MPa: "5", m_NaCl: "0.1" });
  const unitNumbers = await post({ function: 1, T_C: 25.37, P_MPa: 5.0, m_NaCl: 0.1 });
  for (const r of [numbers, units, unitNumbers]) {
    assert.equal(r.status, 200);
    assert.equal(r.body.m_CO2, texts.body.m_CO2);
    assert.equal(r.body.T_K, "298.52");
    assert.equal(r.body.P_bar, "50");
  }
});

test("every bad field is answered with 400, a message and the field's name", async () => {
  const cases = [
    { name: "text", point: { ...nacl, T_K: "warm" }, field: "T_K", message: /^T_K: "warm" is not a plain decimal number$/ },
    { name: "NaN", point: { ...nacl, P_bar: "NaN" }, field: "P_bar", message: /^P_bar: "NaN" is not a plain decimal number$/ },
    { name: "infinity", point: { ...nacl, P_bar: "inf" }, field: "P_bar", message: /"inf" is not a plain decimal number/ },
    { name: "a D exponent", point: { ...nacl, m_NaCl: "1D0" }, field: "m_NaCl", message: /"1D0" is not a plain decimal number/ },
    { name: "a number and more", point: { ...nacl, m_NaCl: "1 mol" }, field: "m_NaCl", message: /"1 mol" is not a plain decimal number/ },
    { name: "named as the request names it", point: { function: 1, t_c: "x", P_bar: "1", m_NaCl: "0" }, field: "T_C", message: /^t_c: "x" is not a plain decimal number$/ },
    { name: "beyond the doubles", point: { ...nacl, T_K: "1e400" }, field: "T_K", message: /^T_K: "1e400" is too large for double precision$/ },
    { name: "beyond the floats", point: { function: 2, T_K: "300", P_bar: "1", salinity_permil: "1e39" }, field: "salinity_permil", message: /^salinity_permil: "1e39" is too large for single precision, in which the salinity is read$/ },
    { name: "missing", point: { function: 1, T_K: "300", m_NaCl: "1" }, field: "P_bar", message: /^function 1 needs P_bar or P_MPa$/ },
    { name: "a salt missing", point: { function: 2, T_K: "300", P_bar: "1" }, field: "salinity_permil", message: /^function 2 needs salinity_permil$/ },
    { name: "two units", point: { ...nacl, T_C: "50" }, field: "T_K", message: /^both T_K and T_C; give the temperature in one of them$/ },
    { name: "a wrong unit", point: { function: 1, T_F: "100", P_bar: "1", m_NaCl: "0" }, field: "T_F", message: /unknown field/ },
    { name: "not read by the function", point: { ...nacl, Na: "1" }, field: "Na", message: /^Na: function 1 does not read Na; leave it empty$/ },
    { name: "no such function", point: { ...nacl, function: 4 }, field: "function", message: /^function: "4" is no function: 1, 2 or 3$/ },
    { name: "null", point: { ...nacl, m_NaCl: null }, field: "m_NaCl", message: /number or a string/ },
    { name: "an object", point: { ...nacl, m_NaCl: { v: 1 } }, field: "m_NaCl", message: /number or a string/ },
  ];
  for (const c of cases) {
    const r = await post(c.point);
    assert.equal(r.status, 400, c.name);
    assert.equal(r.headers.get("content-type"), "application/json", c.name);
    assert.equal(r.body.field, c.field, c.name);
    assert.match(r.body.error, c.message, c.name);
  }
  // In an array each malformed point is answered in its place with the same words and
  // field, as the batch program marks a row it cannot read, and the others are computed.
  const inArray = await post([nacl, ...cases.map((c) => c.point), nacl]);
  assert.equal(inArray.status, 200);
  assert.equal(inArray.body.length, cases.length + 2);
  assert.equal(inArray.body[0].status, "ok");
  assert.equal(inArray.body.at(-1).status, "ok");
  assert.equal(inArray.body[0].m_CO2, inArray.body.at(-1).m_CO2);
  for (const [i, c] of cases.entries()) {
    const answer = inArray.body[i + 1];
    assert.deepEqual(Object.keys(answer), ["status", "note", "field", "m_CO2"], c.name);
    assert.equal(answer.status, "malformed", c.name);
    assert.equal(answer.field, c.field, c.name);
    assert.match(answer.note, c.message, c.name);
    assert.equal(answer.m_CO2, null, c.name);
  }
  for (const body of ["{", "42", "[1]", ""]) {
    const r = await post(body);
    assert.equal(r.status, 400, body);
    assert.ok(r.body.error.length > 0, body);
  }
});

test("a salt field of another function may be empty or zero, as in a table row", async () => {
  const seawater = { function: 2, T_K: "300", P_bar: "100", salinity_permil: "35" };
  const alone = await post(seawater);
  assert.equal(alone.status, 200);
  for (const m_NaCl of ["0", "", " 0.0 ", "-0", "0e5"]) {
    const r = await post({ ...seawater, m_NaCl });
    assert.equal(r.status, 200, JSON.stringify(m_NaCl));
    assert.equal(r.body.m_CO2, alone.body.m_CO2, JSON.stringify(m_NaCl));
  }
  const given = await post({ ...seawater, m_NaCl: "0.5" });
  assert.equal(given.status, 400);
  assert.equal(given.body.field, "m_NaCl");
  assert.equal(given.body.error, "m_NaCl: function 2 does not read m_NaCl; leave it empty");
});

test("past the body and point limits: 413 with a message", async () => {
  const big = await post(`[${" ".repeat(1024 * 1024)}]`);
  assert.equal(big.status, 413);
  assert.match(big.body.error, /larger than 1048576 bytes/);
  const many = await post(Array(10001).fill(nacl));
  assert.equal(many.status, 413);
  assert.match(many.body.error, /10001 points in one request; at most 10000/);
  const limit = await post(Array(10000).fill(nacl));
  assert.equal(limit.status, 200);
  assert.equal(limit.body.length, 10000);
});

test("curves: the range in its own unit, JSON or CSV, bounded", async () => {
  const get = async (query) => {
    const r = await fetch(`${server.base}/api/curve?${query}`);
    return { status: r.status, headers: r.headers, text: await r.text() };
  };
  const celsius = await get("function=1&T_C=0:100:12.5&P_bar=50&m_NaCl=0");
  assert.equal(celsius.status, 200);
  const c = JSON.parse(celsius.text);
  assert.equal(c.varied, "T_C");
  assert.deepEqual(c.x, ["0", "12.5", "25", "37.5", "50", "62.5", "75", "87.5", "100"]);
  assert.deepEqual(c.points.map((p) => p.T_K),
    ["273.15", "285.65", "298.15", "310.65", "323.15", "335.65", "348.15", "360.65", "373.15"]);
  const isotherm = JSON.parse((await get("function=1&T_K=323.15&P_bar=80:120:10&m_NaCl=1")).text);
  assert.deepEqual(isotherm.equations.map((e) => e.fugacity), [1, 1, 2, 2, 2]);
  const isobar = JSON.parse((await get("function=1&T_K=285:295:5&P_bar=10&m_NaCl=0")).text);
  assert.deepEqual(isobar.equations.map((e) => e.mu), ["cold", "cold", "warm"]);
  const inUnits = await get("function=1&T_C=5&P_MPa=1:3:1&m_NaCl=0&format=csv");
  assert.deepEqual(inUnits.text.trimEnd().split("\n").map((l) => l.split(",").slice(1, 3)),
    [["T_C", "P_MPa"], ["5", "1"], ["5", "2"], ["5", "3"]]);
  const decimal = JSON.parse((await get("function=1&T_K=300&P_bar=1&m_NaCl=0:1:0.1")).text);
  assert.equal(decimal.x.length, 11);
  assert.equal(decimal.x[3], "0.3");

  const csv = await get("function=1&T_K=323.15&P_bar=0:40:20&m_NaCl=1&format=csv");
  assert.equal(csv.status, 200);
  assert.match(csv.headers.get("content-type"), /^text\/csv/);
  assert.match(csv.headers.get("content-disposition"), /attachment/);
  const lines = csv.text.trimEnd().split("\n");
  assert.equal(lines[0], "function,T_K,P_bar,m_NaCl,salinity_permil,Na,K,Mg,Ca,Cl,SO4,m_CO2,status,note");
  assert.match(lines[1], /^1,323\.15,0,1,,,,,,,,,vapour,P_bar at or below the vapour pressure [\d.]+ bar$/);
  assert.match(lines[2], /^1,323\.15,20,1,,,,,,,,0\.\d+,ok,$/);

  const bad = [
    { query: "function=1&T_K=300&P_bar=1&m_NaCl=0", message: /exactly one field written as a range/ },
    { query: "function=1&T_K=300:310:1&P_bar=1:2:1&m_NaCl=0", message: /exactly one field/ },
    { query: "function=1&T_K=300&P_bar=1:100000:1&m_NaCl=0", message: /at most 2001 points/ },
    { query: "function=1&T_K=300&P_bar=1:10:0&m_NaCl=0", message: /the step is zero/ },
    { query: "function=1&T_K=300&P_bar=10:1:1&m_NaCl=0", message: /the step leads away from the end/ },
    { query: "function=1&T_K=300&P_bar=1:x:1&m_NaCl=0", message: /"x" in "1:x:1" is not a plain decimal number/ },
    { query: "function=1&T_K=abc&P_bar=1:10:1&m_NaCl=0", message: /^T_K: "abc" is not a plain decimal number$/ },
    { query: "function=1&T_K=300&P_bar=1:10:1&m_NaCl=0&format=xml", message: /format "xml"/ },
  ];
  for (const b of bad) {
    const r = await get(b.query);
    assert.equal(r.status, 400, b.query);
    assert.match(JSON.parse(r.text).error, b.message, b.query);
  }
});

test("a curve's default range: the values the checks admit at the other fixed conditions, in the unit asked", async () => {
  const range = async (query) => {
    const r = await fetch(`${server.base}/api/range?${new URLSearchParams(query)}`);
    return { status: r.status, body: await r.json() };
  };
  const curve = async (query) => (await (await fetch(`${server.base}/api/curve?${new URLSearchParams(query)}`)).json())
    .points.map((p) => p.status);
  // `below` and `above`: values just outside the range, with the status the checks give them.
  const cases = [
    { name: "isotherm at 5 °C in 1 mol/kg NaCl, in MPa: up to the hydrate pressure",
      query: { vary: "P_MPa", function: 1, T_C: "5", P_MPa: "2", m_NaCl: "1" }, from: "0.0008701", to: "2.241",
      below: ["0.00087", "vapour"], above: ["2.242", "hydrate"] },
    { name: "isotherm at 323.15 K: up to 2001 bar",
      query: { vary: "P_bar", function: 1, T_K: "323.15", m_NaCl: "1" }, from: "0.1229", to: "2000",
      below: ["0.1228", "vapour"], above: ["2001", "range"] },
    { name: "isobar at 1 bar of pure water: up to boiling",
      query: { vary: "T_K", function: 1, P_bar: "1", m_NaCl: "0" }, from: "272.6", to: "372.6",
      below: ["272.5", "range"], above: ["372.7", "vapour"] },
    { name: "isobar at 2 MPa in °C: above the hydrate's temperature",
      query: { vary: "T_C", function: 1, P_MPa: "2", m_NaCl: "1" }, from: "4.15", to: "212.85",
      below: ["4.1", "hydrate"], above: ["212.9", "vapour"] },
    { name: "brine isobar at 1500 bar",
      query: { vary: "T_K", function: 3, P_bar: "1500", Na: "1", K: "0.1", Mg: "0.2", Ca: "0.2", Cl: "1.8", SO4: "0.1" },
      from: /^29\d\.\d+$/, to: "533.2", below: ["290", "hydrate"], above: ["533.2001", "range"] },
  ];
  for (const c of cases) {
    const r = await range(c.query);
    assert.equal(r.status, 200, c.name);
    assert.equal(r.body.field, c.query.vary, c.name);
    if (c.from instanceof RegExp) assert.match(r.body.from, c.from, c.name);
    else assert.equal(r.body.from, c.from, c.name);
    assert.equal(r.body.to, c.to, c.name);
    // Every point of a curve between the ends has a result; just outside, the checks refuse.
    const step = String((Number(r.body.to) - Number(r.body.from)) / 50);
    const fixed = { ...c.query };
    delete fixed.vary;
    const inside = await curve({ ...fixed, [c.query.vary]: `${r.body.from}:${r.body.to}:${step}` });
    assert.ok(inside.length >= 50 && inside.every((s) => s === "ok"), `${c.name}: ${inside}`);
    const ends = await curve({ ...fixed, [c.query.vary]: `${r.body.from}:${r.body.to}:${r.body.to}` });
    assert.deepEqual(ends, ["ok"], c.name);
    for (const [value, status] of [c.below, c.above]) {
      const [outside] = await curve({ ...fixed, [c.query.vary]: `${value}:${value}:1` });
      assert.equal(outside, status, `${c.name}: ${value}`);
    }
  }
  const empty = [
    { name: "an isotherm above the temperature range", query: { vary: "P_bar", function: 1, T_K: "600", m_NaCl: "0" },
      status: "range", explanation: /^No pressure is valid here\. A temperature of 600 K is above the model's range/ },
    { name: "an isobar at a pressure below zero", query: { vary: "T_C", function: 1, P_bar: "-5", m_NaCl: "0" },
      status: "vapour", explanation: /^No temperature is valid at -5 bar: .* vapour pressure of water \(0\.00\d+ bar\) already just above -0\.65 °C/ },
    { name: "an isobar at the top of the pressure range", query: { vary: "T_K", function: 1, P_MPa: "200.1", m_NaCl: "0" },
      status: "range", explanation: /^No temperature is valid here\. A pressure of 200\.1 MPa is above the model's range/ },
    { name: "an isotherm of seawater without water", query: { vary: "P_bar", function: 2, T_K: "300", salinity_permil: "1000" },
      status: /^M6103/, explanation: /leaves no water/ },
  ];
  for (const c of empty) {
    const r = await range(c.query);
    assert.equal(r.status, 200, c.name);
    assert.deepEqual([r.body.from, r.body.to], [null, null], c.name);
    if (c.status instanceof RegExp) assert.match(r.body.status, c.status, c.name);
    else assert.equal(r.body.status, c.status, c.name);
    assert.match(r.body.explanation, c.explanation, c.name);
  }
  const bad = [
    { name: "no varied field named", query: { function: 1, T_K: "300", m_NaCl: "0" }, field: "vary" },
    { name: "a salt cannot be asked for", query: { vary: "m_NaCl", function: 1, T_K: "300", P_bar: "1" }, field: "vary" },
    { name: "an unreadable fixed field", query: { vary: "T_K", function: 1, P_bar: "abc", m_NaCl: "0" }, field: "P_bar" },
  ];
  for (const c of bad) {
    const r = await range(c.query);
    assert.equal(r.status, 400, c.name);
    assert.equal(r.body.field, c.field, c.name);
  }
});

test("only the page's own files, each with the security headers", async () => {
  for (const path of ["/", "/app.js", "/style.css", "/vendor/uplot/uPlot.iife.min.js", "/vendor/uplot/uPlot.min.css"]) {
    const r = await fetch(`${server.base}${path}`);
    assert.equal(r.status, 200, path);
    assert.match(r.headers.get("content-security-policy"), /default-src 'none'; script-src 'self'/, path);
    assert.equal(r.headers.get("x-content-type-options"), "nosniff", path);
  }
  for (const path of ["/index.html/../app.js", "/vendor/uplot/../../web_assets.cpp", "/../../../etc/passwd",
    "/%2e%2e/%2e%2e/etc/passwd", "/assets/index.html", "/CMakeLists.txt", "/vendor/"]) {
    const r = await rawGet(path);
    assert.equal(r.status, 404, path);
    assert.doesNotMatch(r.body, /root:|add_library|#include/, path);
  }
  const api = await fetch(`${server.base}/api/co2`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(nacl) });
  assert.match(api.headers.get("content-security-policy"), /default-src 'none'/);
});

test("the vendored chart library is the pinned npm package's file", async (t) => {
  const { readFileSync, existsSync } = await import("node:fs");
  const root = new URL("../../", import.meta.url);
  const installed = new URL("node_modules/uplot/", root);
  if (!existsSync(installed)) return t.skip("uplot is not installed (npm ci)");
  const pinned = JSON.parse(readFileSync(new URL("package.json", root))).devDependencies.uplot;
  assert.equal(JSON.parse(readFileSync(new URL("package.json", installed))).version, pinned);
  assert.match(readFileSync(new URL("web/VENDORED.md", root), "utf8"), new RegExp(`Version: \\*\\*${pinned.replaceAll(".", "\\.")}\\*\\*`));
  for (const [vendored, original] of [["uPlot.iife.min.js", "dist/uPlot.iife.min.js"],
    ["uPlot.min.css", "dist/uPlot.min.css"], ["LICENSE", "LICENSE"]]) {
    assert.ok(readFileSync(new URL(`web/assets/vendor/uplot/${vendored}`, root))
      .equals(readFileSync(new URL(original, installed))), vendored);
  }
});
