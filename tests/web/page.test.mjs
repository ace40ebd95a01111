// The page in a real browser, used as a person would: type a function's inputs, press the
// button, read the number; compare with what the console prints and the batch program writes.
// Run directly with node (exit 77: skipped, playwright-core not installed: run npm ci).

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { startServer, launchBrowser, consoleMolality, consoleOutput, runBatch } from "./web_support.mjs";

try {
  await import("playwright-core");
} catch {
  console.log("SKIPPED: playwright-core is not installed (run npm ci at the top of the repository)");
  process.exit(77);
}

let server;
let browser;
let page;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on("pageerror", (e) => { throw e; });
  await page.goto(`${server.base}/`);
  // The page is ready once it has the fields, units and range from the server.
  await page.waitForSelector("body[data-ready]");
});

after(async () => {
  await browser?.close();
  assert.equal(await server?.stop(), 0, "the server ends cleanly on SIGTERM");
});

const saltIds = { 1: ["m_NaCl"], 2: ["salinity_permil"], 3: ["Na", "K", "Mg", "Ca", "Cl", "SO4"] };

// Types a point into the form, in the given units, and presses Calculate.
async function calculate(func, inputs, units = { T: "T_K", P: "P_bar" }) {
  await page.check(`input[name="function"][value="${func}"]`);
  await page.selectOption("#T-unit", units.T);
  await page.selectOption("#P-unit", units.P);
  await page.fill("#T", inputs[0]);
  await page.fill("#P", inputs[1]);
  for (const [i, id] of saltIds[func].entries()) await page.fill(`#${id}`, inputs[2 + i]);
  await page.click("#calculate");
  await page.waitForSelector("#point-form:not([data-busy])");
}

const text = (selector) => page.textContent(selector);

// Points of all three functions, the console's input order: T (K), P (bar), then the salt.
const consolePoints = [
  { name: "NaCl 1 m at 323.15 K, 100 bar", func: 1, inputs: ["323.15", "100", "1"] },
  { name: "pure water at 298.15 K, 1 bar (below 1: no leading zero)", func: 1, inputs: ["298.15", "1", "0"] },
  { name: "NaCl 3 m at 373.15 K, 500 bar", func: 1, inputs: ["373.15", "500", "3"] },
  { name: "NaCl 4.4 m at 500 K, 1999 bar", func: 1, inputs: ["500", "1999", "4.4"] },
  { name: "seawater 35 permil at 298.15 K, 50 bar", func: 2, inputs: ["298.15", "50", "35"] },
  { name: "seawater 20 permil at 280 K, 20 bar", func: 2, inputs: ["280", "20", "20"] },
  { name: "brine at 350 K, 200 bar", func: 3, inputs: ["350", "200", "0.5", "0.05", "0.1", "0.02", "0.8", "0.05"] },
  { name: "brine at 420 K, 1000 bar", func: 3, inputs: ["420", "1000", "1.5", "0.1", "0.2", "0.1", "2.2", "0.1"] },
];

test("the page shows the number the console prints, for each function", async () => {
  for (const p of consolePoints) {
    await calculate(p.func, p.inputs);
    assert.equal(await text("#m-console"), consoleMolality(p.func, p.inputs), p.name);
    assert.ok(await page.isVisible("#result-ok"), p.name);
  }
});

test("switching to °C and MPa gives the same result for the same temperature and pressure", async () => {
  const cases = [
    { func: 1, kelvinBar: ["298.52", "50", "1"], celsiusMpa: ["25.37", "5", "1"] },
    { func: 2, kelvinBar: ["283.15", "12.5", "35"], celsiusMpa: ["10", "1.25", "35"] },
    { func: 3, kelvinBar: ["350.15", "200", "0.5", "0.05", "0.1", "0.02", "0.8", "0.05"],
      celsiusMpa: ["77", "20", "0.5", "0.05", "0.1", "0.02", "0.8", "0.05"] },
  ];
  for (const c of cases) {
    await calculate(c.func, c.kelvinBar);
    const full = await text("#m-full");
    const shown = await text("#m-console");
    assert.equal(shown, consoleMolality(c.func, c.kelvinBar));
    await calculate(c.func, c.celsiusMpa, { T: "T_C", P: "P_MPa" });
    assert.equal(await text("#m-full"), full);
    assert.equal(await text("#m-console"), shown);
  }
  await page.selectOption("#T-unit", "T_K");
  await page.selectOption("#P-unit", "P_bar");
});

// The console's refusal text for a function-1 input: its records after the prompt, joined
// (the console cuts a long text into records of 79 characters), the warning title dropped.
function consoleRefusal(inputs) {
  const lines = consoleOutput(["1", inputs.join(" ")]).split(/\r?\n/);
  const prompt = lines.findIndex((l) => l.startsWith("Please enter temperature(K)"));
  const after = [];
  for (const l of lines.slice(prompt + 1)) {
    if (l.startsWith("Please enter")) break;
    if (l !== "******Warning!******") after.push(l);
  }
  return after.join("").trim();
}

test("the range hints come from the server in the unit chosen, as the notes write the bounds", async () => {
  await page.selectOption("#T-unit", "T_C");
  await page.selectOption("#P-unit", "P_MPa");
  assert.equal(await text("#T-range"), "model range: above −0.65 °C and below 260.05 °C");
  assert.match(await text("#P-range"), /^model range: below 200\.1 MPa and above/);
  await page.selectOption("#T-unit", "T_K");
  await page.selectOption("#P-unit", "P_bar");
  assert.equal(await text("#T-range"), "model range: above 272.5 K and below 533.2 K");
});

test("a refused input shows the console's words and the limit it crossed", async () => {
  const cases = [
    { name: "temperature at the lower bound", inputs: ["272.5", "100", "1"], note: "T_K at or below 272.5", field: "T" },
    { name: "temperature above the range", inputs: ["600", "100", "1"], note: "T_K at or above 533.2", field: "T" },
    { name: "NaCl above the range", inputs: ["300", "100", "5"], note: "m_NaCl at or above 4.5", field: "m_NaCl" },
    { name: "below the vapour pressure", inputs: ["300", "0.01", "0"], note: /^P_bar at or below the vapour pressure 0\.03\d* bar$/, field: "P" },
    { name: "in the hydrate field", inputs: ["275", "100", "0"], note: /^P_bar at or above the hydrate pressure [\d.]+ bar$/, field: "P" },
  ];
  for (const c of cases) {
    await calculate(1, c.inputs);
    assert.ok(await page.isVisible("#result-refused"), c.name);
    assert.equal(await text("#refusal-words"), consoleRefusal(c.inputs), c.name);
    const note = await text("#refusal-note");
    if (c.note instanceof RegExp) assert.match(note, c.note, c.name);
    else assert.equal(note, c.note, c.name);
    assert.ok(await page.isVisible(`.field.crossed[data-field="${c.field}"]`), c.name);
  }
});

test("bad input shows an error next to its field and no result", async () => {
  const cases = [
    { name: "text for a temperature", func: 1, inputs: ["abc", "100", "1"], slot: "#T-error", message: /not a number/ },
    { name: "NaN for a pressure", func: 1, inputs: ["300", "NaN", "1"], slot: "#P-error", message: /not a number/ },
    { name: "empty NaCl molality", func: 1, inputs: ["300", "100", ""], slot: "#m_NaCl-error", message: /no value/ },
    { name: "a D exponent for a salinity", func: 2, inputs: ["300", "100", "3.5D1"], slot: "#salinity_permil-error", message: /not a number/ },
    { name: "an ion beyond the double range", func: 3, inputs: ["300", "100", "1e999", "0", "0", "0", "1", "0"], slot: "#Na-error", message: /beyond the range/ },
  ];
  for (const c of cases) {
    await calculate(c.func, c.inputs);
    assert.match(await text(c.slot), c.message, c.name);
    assert.ok(await page.isHidden("#result"), c.name);
    assert.ok(await page.isVisible(`.field.invalid ${c.slot}`), c.name);
  }
  await page.check('input[name="function"][value="1"]');
  await page.fill("#T", "323.15");
  await page.fill("#P", "100");
  await page.fill("#curve-step", "0");
  await page.click("#draw");
  await page.waitForSelector("#curve-form:not([data-busy])");
  assert.match(await text("#curve-error"), /the step is zero/);
});

test("the isotherm is drawn from the API's points, refused points as gaps", async () => {
  await page.check('input[name="function"][value="1"]');
  await page.fill("#T", "323.15");
  await page.fill("#P", "100");
  await page.fill("#m_NaCl", "1");
  await page.click("#calculate");
  await page.waitForSelector("#point-form:not([data-busy])");
  assert.equal(await text("#m-console"), ".9356");
  await page.selectOption("#curve-vary", "P");
  await page.fill("#curve-from", "0");
  await page.fill("#curve-to", "600");
  await page.fill("#curve-step", "20");
  await page.click("#draw");
  await page.waitForSelector("#curve-form:not([data-busy])");
  await page.waitForSelector("#chart canvas");
  const drawn = await page.evaluate(() => window.co2Page.chart.data.map((s) => Array.from(s)));
  const api = await (await fetch(`${server.base}/api/curve?function=1&T_K=323.15&P_bar=0:600:20&m_NaCl=1`)).json();
  assert.deepEqual(drawn[0], api.x.map(Number));
  assert.deepEqual(drawn[1], api.points.map((p) => (p.status === "ok" ? Number(p.m_CO2) : null)));
  assert.equal(api.points[0].status, "vapour");
  assert.equal(drawn[1][0], null);
  assert.equal(drawn[0].length, 31);
  if (process.env.KARVENTOLUMIS_SCREENSHOT) {
    await page.screenshot({ path: process.env.KARVENTOLUMIS_SCREENSHOT, fullPage: true });
  }
});

// Rows of a CSV without quoted fields, as arrays of fields.
const rows = (csv) => csv.trimEnd().split("\n").map((l) => l.split(","));

test("the CSV download equals the batch program's output on the same points", async () => {
  const curves = [
    { name: "temperature curve of seawater in °C", func: 2, vary: "T", unit: "T_C", range: ["-5", "270", "5"] },
    { name: "brine against Cl- at 350 K", func: 3, vary: "salt", ion: "Cl", range: ["0", "6", "0.25"] },
    { name: "NaCl molality curve", func: 1, vary: "salt", range: ["0", "5", "0.1"] },
  ];
  for (const c of curves) {
    await page.check(`input[name="function"][value="${c.func}"]`);
    await page.selectOption("#T-unit", c.unit ?? "T_K");
    await page.fill("#T", c.unit === "T_C" ? "20" : "350");
    await page.fill("#P", "150");
    await page.selectOption("#curve-vary", c.vary);
    if (c.ion) await page.selectOption("#curve-ion", c.ion);
    await page.fill("#curve-from", c.range[0]);
    await page.fill("#curve-to", c.range[1]);
    await page.fill("#curve-step", c.range[2]);
    await page.click("#draw");
    await page.waitForSelector("#curve-form:not([data-busy])");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#csv-link")]);
    const csv = readFileSync(await download.path(), "utf8");
    const table = rows(csv);
    assert.deepEqual(table[0], ["function", "T_K", "P_bar", "m_NaCl", "salinity_permil", "Na", "K", "Mg",
      "Ca", "Cl", "SO4", "m_CO2", "status", "note"], c.name);
    const statuses = new Set(table.slice(1).map((r) => r[12]));
    assert.ok(statuses.has("ok") && statuses.size > 1, `${c.name}: both results and refusals (${[...statuses]})`);

    const batchInput = table.map((r) => r.slice(0, 11).join(",")).join("\n") + "\n";
    const batch = runBatch(batchInput);
    assert.equal(batch.status, 0, batch.stderr);
    const expected = rows(batch.stdout);
    assert.equal(expected.length, table.length, c.name);
    // Every column, the note on each refusal included.
    assert.deepEqual(table, expected, c.name);
  }
  await page.selectOption("#T-unit", "T_K");
});
