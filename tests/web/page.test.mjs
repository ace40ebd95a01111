// The page in a real browser, used as a person would: type a function's inputs, press the
// button, read the number; compare with what the console prints and the batch program writes.
// Run directly with node (exit 77: skipped, playwright-core not installed: run npm ci).

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { startServer, launchBrowser, consoleMolality, consoleOutput, runBatch, exitUnlessPlaywright } from "./web_support.mjs";
import { pageAtPoint, pageFilesHash, screenshotHashPath } from "./web_screenshot.mjs";

await exitUnlessPlaywright();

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
  await settled();
});

// Waits until no edit is waiting for its result and no answer is outstanding.
async function settled() {
  await page.waitForSelector("#point-form:not([data-busy])");
  await page.waitForSelector("#curve-form:not([data-busy])");
}

after(async () => {
  await browser?.close();
  assert.equal(await server?.stop(), 0, "the server ends cleanly on SIGTERM");
});

const saltIds = { 1: ["m_NaCl"], 2: ["salinity_permil"], 3: ["Na", "K", "Mg", "Ca", "Cl", "SO4"] };

// Types a point into the form, in the given units, and presses Calculate.
async function calculate(func, inputs, units = { T: "T_K", P: "P_bar" }) {
  await page.check(`input[name="function"][value="${func}"]`);
  // A unit switch converts the field's text; it is typed over once that is done.
  await page.selectOption("#T-unit", units.T);
  await page.selectOption("#P-unit", units.P);
  await settled();
  await page.fill("#T", inputs[0]);
  await page.fill("#P", inputs[1]);
  for (const [i, id] of saltIds[func].entries()) await page.fill(`#${id}`, inputs[2 + i]);
  await page.click("#calculate");
  await settled();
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
  await settled();
});

// The console's refusal text for a function-1 input: its records after the prompt, joined
// (the console cuts a long text into records of 79 characters), the warning title dropped.
function consoleRefusal(inputs, func = 1) {
  const lines = consoleOutput([String(func), inputs.join(" ")]).split(/\r?\n/);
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
  // The hydrate's temperature in the temperature's unit on screen.
  assert.match(await text("#P-range"), /; at 19\.85 °C and below, also below the CO2 hydrate pressure$/);
  await page.selectOption("#T-unit", "T_K");
  await page.selectOption("#P-unit", "P_bar");
  assert.equal(await text("#T-range"), "model range: above 272.5 K and below 533.2 K");
  assert.equal(await text("#P-range"), "model range: below 2001 bar and above the vapour pressure of water; " +
    "at 293 K and below, also below the CO2 hydrate pressure");
  // A student's words for the molality's range, not the model's tolerance below zero.
  assert.equal(await text("#m_NaCl-range"), "model range: from 0 (pure water) to below 4.5 mol/kg");
});

test("a refused input shows the console's words, the limit it crossed and what that means", async () => {
  const cases = [
    { name: "temperature at the lower bound", inputs: ["272.5", "100", "1"], note: "T_K at or below 272.5", field: "T",
      explanation: /^A temperature of 272\.5 K is below the model's range, which starts above 272\.5 K/ },
    { name: "temperature above the range", inputs: ["600", "100", "1"], note: "T_K at or above 533.2", field: "T",
      explanation: /^A temperature of 600 K is above the model's range/ },
    { name: "pressure above the range", inputs: ["400", "2500", "1"], note: "P_bar at or above 2001", field: "P",
      explanation: /^A pressure of 2500 bar is above the model's range, which ends below 2001 bar\.$/ },
    { name: "NaCl above the range", inputs: ["300", "100", "5"], note: "m_NaCl at or above 4.5", field: "m_NaCl",
      explanation: /NaCl molality is out of the model's range/ },
    { name: "below the vapour pressure", inputs: ["300", "0.01", "0"], note: /^P_bar at or below the vapour pressure 0\.03\d* bar$/, field: "P",
      explanation: /^At 0\.01 bar the water's own vapour pressure .* holds no CO2/ },
    // The console's words say the solubility is zero; the page says no number is computed.
    { name: "a pressure below zero", inputs: ["300", "-5", "0"], note: /^P_bar at or below the vapour pressure/, field: "P",
      explanation: /^A pressure of -5 bar is no pressure a gas can have, so no solubility is computed, not even zero/ },
    { name: "in the hydrate field", inputs: ["275", "100", "0"], note: /^P_bar at or above the hydrate pressure [\d.]+ bar$/, field: "P",
      explanation: /^At 100 bar and 275 K CO2 and water form a solid hydrate/ },
  ];
  for (const c of cases) {
    await calculate(1, c.inputs);
    assert.ok(await page.isVisible("#result-refused"), c.name);
    assert.equal(await text("#refusal-words"), consoleRefusal(c.inputs), c.name);
    assert.ok(await page.isVisible("#refusal-explanation"), c.name);
    assert.match(await text("#refusal-explanation"), c.explanation, c.name);
    assert.ok(await page.isHidden("#result-ok"), `${c.name}: no number and no accuracy line`);
    const note = await text("#refusal-note");
    if (c.note instanceof RegExp) assert.match(note, c.note, c.name);
    else assert.equal(note, c.note, c.name);
    assert.ok(await page.isVisible(`.field.crossed[data-field="${c.field}"]`), c.name);
  }
});

test("bad input shows an error next to its field and no result", async () => {
  const cases = [
    { name: "text for a temperature", func: 1, inputs: ["abc", "100", "1"], slot: "#T-error", message: /is not a plain decimal number$/ },
    { name: "NaN for a pressure", func: 1, inputs: ["300", "NaN", "1"], slot: "#P-error", message: /is not a plain decimal number$/ },
    { name: "empty NaCl molality", func: 1, inputs: ["300", "100", ""], slot: "#m_NaCl-error", message: /no value/ },
    { name: "a D exponent for a salinity", func: 2, inputs: ["300", "100", "3.5D1"], slot: "#salinity_permil-error", message: /is not a plain decimal number$/ },
    { name: "an ion beyond the double range", func: 3, inputs: ["300", "100", "1e999", "0", "0", "0", "1", "0"], slot: "#Na-error", message: /^Na: "1e999" is too large for double precision$/ },
  ];
  for (const c of cases) {
    await calculate(c.func, c.inputs);
    assert.match(await text(c.slot), c.message, c.name);
    assert.ok(await page.isHidden("#result"), c.name);
    assert.ok(await page.isVisible(`.field.invalid ${c.slot}`), c.name);
    // A curve that needs the field is not being redrawn while the field cannot be read, and
    // does not say it is (an isotherm's pressure field is not read by its curve).
    if (c.slot !== "#P-error") {
      assert.ok(await page.isVisible("#chart-box.stale .stale-note"), c.name);
      const curveNote = await text("#chart-box .stale-note");
      assert.doesNotMatch(curveNote, /being redrawn/, c.name);
      assert.match(curveNote, /drawn again once every field can be read/, c.name);
    }
  }
  await page.check('input[name="function"][value="1"]');
  await page.fill("#T", "323.15");
  await page.fill("#P", "100");
  await page.fill("#curve-step", "0");
  await page.click("#draw");
  await settled();
  assert.match(await text("#curve-error"), /the step is zero/);
  assert.ok(await page.isVisible("#chart-box.stale .stale-note"), "the curve drawn before is marked as not matching");
  assert.ok(await page.isHidden("#csv-link"), "no download of a curve that no longer matches the inputs");
});

test("the isotherm is drawn from the API's points, refused points as gaps", async () => {
  await page.check('input[name="function"][value="1"]');
  await page.fill("#T", "323.15");
  await page.fill("#P", "100");
  await page.fill("#m_NaCl", "1");
  await page.click("#calculate");
  await settled();
  assert.equal(await text("#m-console"), ".9356");
  await page.selectOption("#curve-vary", "P");
  await page.fill("#curve-from", "0");
  await page.fill("#curve-to", "600");
  await page.fill("#curve-step", "20");
  await page.click("#draw");
  await settled();
  await page.waitForSelector("#chart canvas");
  const drawn = await page.evaluate(() => window.co2Page.chart.data.map((s) => Array.from(s)));
  const api = await (await fetch(`${server.base}/api/curve?function=1&T_K=323.15&P_bar=0:600:20&m_NaCl=1`)).json();
  assert.deepEqual(drawn[0], api.x.map(Number));
  assert.deepEqual(drawn[1], api.points.map((p) => (p.status === "ok" ? p.m_CO2 : null)));
  assert.equal(api.points[0].status, "vapour");
  assert.equal(drawn[1][0], null);
  assert.equal(drawn[0].length, 31);
  // The step near 98 bar is the model's change of fugacity region, marked and explained.
  const marks = await page.evaluate(() => window.co2Page.marks);
  assert.deepEqual(marks.borders.map((b) => b.between), [["80", "100"]]);
  assert.ok(await page.isVisible("#borders-note"));
  assert.match(await text("#borders-note"), /between 80 and 100 bar: the fugacity region \(1 to 2\)/);
  const manual = await page.getAttribute("#borders-note a", "href");
  assert.equal((await fetch(`${server.base}${manual}`)).status, 200);
  assert.equal(await page.evaluate(() => window.co2Page.title), "m(CO2) against pressure: T = 323.15 K, NaCl 1 mol/kg");
  assert.equal(await text("#chart .u-title"), "m(CO2) against pressure: T = 323.15 K, NaCl 1 mol/kg");
  // The vapour end at 0 bar: the first ok point is marked, the legend names it.
  assert.deepEqual(marks.ends.vapour, [1]);
  assert.match(await text("#chart .u-legend"), /curve ends: vapour pressure of water/);
});

test("on load, the default point's result and its isotherm are shown", async () => {
  const fresh = await browser.context.newPage();
  await fresh.goto(`${server.base}/`);
  await fresh.waitForSelector("#chart canvas");
  await fresh.waitForSelector("#point-form:not([data-busy])");
  assert.equal(await fresh.textContent("#m-console"), consoleMolality(1, ["323.15", "100", "1"]));
  assert.ok(await fresh.isVisible("#result-ok"));
  assert.equal(await fresh.evaluate(() => window.co2Page.curve.varied), "P_bar");
  assert.ok(await fresh.evaluate(() => window.co2Page.chart.data[1].filter((y) => y !== null).length > 50));
  // The accuracy line and table come from the server's table, the one the manuals show.
  assert.match(await fresh.textContent("#accuracy-line"), /127 published measurements .* 2\.0 % in the median, and at most 13\.6 %/);
  assert.equal(await fresh.locator("#accuracy-table tbody tr").count(), 12);
  // x and g to 4 significant digits; every digit of the doubles on request.
  assert.equal(await fresh.textContent("#x-co2"), "0.01601");
  assert.equal(await fresh.textContent("#g-co2"), "41.18");
  assert.ok(await fresh.isHidden("#m-full"));
  await fresh.click("#full-values summary");
  assert.equal(await fresh.textContent("#m-full"), "0.9356265544931979");
  await fresh.close();
});

test("switching units converts the field on its digits: the same result to the last bit, both ways", async () => {
  const cases = [
    { T: "323.15", P: "100", m: "1", celsius: "50", mpa: "10" },
    { T: "298.52", P: "123.4", m: "0.5", celsius: "25.37", mpa: "12.34" },
    { T: "273.16", P: "0.5", m: "0", celsius: "0.01", mpa: "0.05" },
  ];
  for (const c of cases) {
    await calculate(1, [c.T, c.P, c.m]);
    const full = await page.evaluate(() => window.co2Page.result.m_CO2);
    const console = await text("#m-console");
    const steps = [
      ["#P-unit", "P_MPa", c.T, c.mpa], ["#T-unit", "T_C", c.celsius, c.mpa],
      ["#P-unit", "P_bar", c.celsius, c.P], ["#T-unit", "T_K", c.T, c.P],
    ];
    for (const [select, unit, T, P] of steps) {
      await page.selectOption(select, unit);
      await settled();
      assert.deepEqual([await page.inputValue("#T"), await page.inputValue("#P")], [T, P], `${c.T} K, ${c.P} bar in ${unit}`);
      assert.equal(await page.evaluate(() => window.co2Page.result.m_CO2), full, `${c.T} K, ${c.P} bar in ${unit}`);
      assert.equal(await text("#m-console"), console);
      assert.ok(await page.isHidden("#result.stale .stale-note"));
    }
  }
  // The isotherm's range follows the pressure's unit.
  await page.selectOption("#curve-vary", "P");
  await page.fill("#curve-from", "10");
  await page.fill("#curve-to", "1000");
  await page.fill("#curve-step", "10");
  await page.selectOption("#P-unit", "P_MPa");
  await settled();
  assert.deepEqual([await page.inputValue("#curve-from"), await page.inputValue("#curve-to"),
    await page.inputValue("#curve-step")], ["1", "100", "1"]);
  await page.selectOption("#P-unit", "P_bar");
  await settled();
  // A text the rule cannot read stays as typed and shows its error.
  await page.fill("#T", "warm");
  await page.selectOption("#T-unit", "T_C");
  await settled();
  assert.equal(await page.inputValue("#T"), "warm");
  assert.match(await text("#T-error"), /is not a plain decimal number/);
  await page.selectOption("#T-unit", "T_K");
  await page.fill("#T", "323.15");
  await settled();
});

test("an edited field never leaves an unmarked result: stale at once, then recomputed", async () => {
  await calculate(1, ["323.15", "100", "1"]);
  const cases = [
    { field: "#T", typed: "330", inputs: ["330", "100", "1"] },
    { field: "#P", typed: "250", inputs: ["330", "250", "1"] },
    { field: "#m_NaCl", typed: "2.5", inputs: ["330", "250", "2.5"] },
  ];
  for (const c of cases) {
    await page.fill(c.field, "");
    // Typed key by key: every moment in between, what is shown is either current or marked.
    for (const key of c.typed) {
      await page.type(c.field, key);
      const state = await page.evaluate(() => ({
        stale: document.querySelector("#result").classList.contains("stale") || document.querySelector("#result").hidden,
        chart: document.querySelector("#chart-box").classList.contains("stale"),
        note: getComputedStyle(document.querySelector("#result .stale-note")).display,
      }));
      assert.ok(state.stale && state.chart, `${c.field} after ${key}`);
      if (!(await page.isHidden("#result"))) assert.equal(state.note, "block");
    }
    await settled();
    assert.ok(await page.isHidden("#result.stale"), c.field);
    assert.equal(await text("#m-console"), consoleMolality(1, c.inputs), c.field);
    assert.ok(await page.isHidden("#chart-box.stale .stale-note"), c.field);
  }
  await page.fill("#T", "x");
  await settled();
  assert.ok(await page.isHidden("#result"));
  assert.match(await text("#T-error"), /is not a plain decimal number/);
  await page.fill("#T", "323.15");
  await page.fill("#P", "100");
  await page.fill("#m_NaCl", "1");
  await settled();
  assert.equal(await text("#m-console"), ".9356");
});

test("a curve ending at the hydrate pressure marks its end and names it; the title gives the conditions", async () => {
  await page.check('input[name="function"][value="1"]');
  await page.selectOption("#T-unit", "T_C");
  await page.selectOption("#P-unit", "P_MPa");
  await settled();
  await page.fill("#T", "5");
  await page.fill("#m_NaCl", "0");
  await page.selectOption("#curve-vary", "P");
  await page.fill("#curve-from", "1");
  await page.fill("#curve-to", "100");
  await page.fill("#curve-step", "1");
  await settled();
  const { marks, curve, title } = await page.evaluate(() => window.co2Page);
  const last = curve.points.findLastIndex((p) => p.status === "ok");
  assert.equal(curve.points[last + 1].status, "hydrate");
  assert.deepEqual(marks.ends.hydrate, [last]);
  assert.equal(title, "m(CO2) against pressure: T = 5 °C, pure water");
  assert.match(await text("#chart .u-legend"), /curve ends: CO2 hydrate pressure/);
  assert.match(curve.points[last + 1].note, /^P_MPa at or above the hydrate pressure [\d.]+ MPa$/);
  // The 1 bar isobar ends at the vapour pressure of water.
  await page.selectOption("#T-unit", "T_K");
  await page.selectOption("#P-unit", "P_bar");
  await settled();
  await page.fill("#P", "1");
  await page.selectOption("#curve-vary", "T");
  await settled();
  // Fitted to the point, the isobar spans the temperatures valid at 1 bar, up to boiling.
  const fitted = await page.evaluate(() => window.co2Page.curve);
  assert.deepEqual([await page.inputValue("#curve-from"), await page.inputValue("#curve-to")], ["272.6", "372.6"]);
  assert.ok(fitted.points.every((p) => p.status === "ok"), "every point of the fitted isobar has a result");
  // A range typed across the boiling point: the curve's last point is marked.
  await page.fill("#curve-from", "273.15");
  await page.fill("#curve-to", "533.15");
  await page.fill("#curve-step", "5");
  await settled();
  const isobar = await page.evaluate(() => window.co2Page);
  assert.equal(isobar.title, "m(CO2) against temperature: P = 1 bar, pure water");
  const end = isobar.marks.ends.vapour.map((i) => isobar.curve.x[i]);
  assert.deepEqual(end, ["368.15"]);
  assert.deepEqual(isobar.marks.borders.map((b) => b.between), [["288.15", "293.15"]]);
  assert.match(await text("#chart .u-legend"), /curve ends: vapour pressure of water/);
  assert.match(await text("#chart .u-legend"), /the model changes its coefficient set/);
  await page.fill("#P", "100");
  await page.fill("#T", "323.15");
  await page.fill("#m_NaCl", "1");
  await page.selectOption("#curve-vary", "P");
  await settled();
});

test("salt refusals and math stops: the console's words, then what happened", async () => {
  const cases = [
    { inputs: ["300", "100", "1000"], words: "run-time error M6103: MATH - floating-point error: divide by zero", explanation: /1000 permil .* leaves no water/ },
    { inputs: ["300", "100", "-1"], words: consoleRefusal(["300", "100", "-1"], 2), explanation: /negative salinity is below zero/ },
    { inputs: ["300", "100", "250"], words: consoleRefusal(["300", "100", "250"], 2), explanation: /molality of the salt is out of the model's range/ },
  ];
  for (const c of cases) {
    await calculate(2, c.inputs);
    assert.ok(await page.isVisible("#result-refused"), c.inputs.join(" "));
    assert.equal(await text("#refusal-words"), c.words);
    assert.match(await text("#refusal-explanation"), c.explanation);
    // No number, so no word of how close it comes to measurements.
    assert.equal(await page.isVisible("#accuracy-line"), false, c.inputs.join(" "));
  }
  await calculate(1, ["323.15", "100", "1"]);
  assert.ok(await page.isVisible("#accuracy-line"), "the accuracy line under a result");
});

// Rows of a CSV without quoted fields, as arrays of fields.
const rows = (csv) => csv.trimEnd().split("\n").map((l) => l.split(","));

test("the CSV download equals the batch program's output on the same points", async () => {
  const curves = [
    { name: "temperature curve of seawater in °C", func: 2, vary: "T", unit: "T_C", range: ["-5", "270", "5"] },
    { name: "isotherm of pure water in °C and MPa", func: 1, vary: "P", unit: "T_C", pUnit: "P_MPa", T: "5", range: ["0.5", "60", "0.5"] },
    { name: "brine against Na+ at 350 K", func: 3, vary: "salt", ion: "Na", range: ["0", "6", "0.25"] },
    { name: "NaCl molality curve", func: 1, vary: "salt", range: ["0", "5", "0.1"] },
  ];
  for (const c of curves) {
    await page.check(`input[name="function"][value="${c.func}"]`);
    await page.selectOption("#T-unit", c.unit ?? "T_K");
    await page.selectOption("#P-unit", c.pUnit ?? "P_bar");
    await settled();
    await page.fill("#T", c.T ?? (c.unit === "T_C" ? "20" : "350"));
    await page.fill("#P", c.pUnit === "P_MPa" ? "15" : "150");
    if (c.func === 1) await page.fill("#m_NaCl", "0");
    if (c.func === 2) await page.fill("#salinity_permil", "35");
    if (c.func === 3) {
      for (const [id, v] of Object.entries({ Na: "0.5", K: "0.05", Mg: "0.1", Ca: "0.02", Cl: "0.8", SO4: "0.05" })) await page.fill(`#${id}`, v);
    }
    await page.selectOption("#curve-vary", c.vary);
    if (c.ion) await page.selectOption("#curve-ion", c.ion);
    await page.fill("#curve-from", c.range[0]);
    await page.fill("#curve-to", c.range[1]);
    await page.fill("#curve-step", c.range[2]);
    await page.click("#draw");
    await settled();
    assert.equal(await text("#curve-error"), "", c.name);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#csv-link")]);
    const csv = readFileSync(await download.path(), "utf8");
    const table = rows(csv);
    // In the units on screen, as the batch program reads them.
    assert.deepEqual(table[0], ["function", c.unit ?? "T_K", c.pUnit ?? "P_bar", "m_NaCl", "salinity_permil", "Na", "K", "Mg",
      "Ca", "Cl", "SO4", "m_CO2", "status", "note"], c.name);
    const shown = await page.evaluate(() => window.co2Page.curve.x);
    const varied = c.vary === "T" ? 1 : c.vary === "P" ? 2 : null;
    if (varied) assert.deepEqual(table.slice(1).map((r) => r[varied]), shown, c.name);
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
  await page.selectOption("#P-unit", "P_bar");
  await settled();
});

test("at a phone's 390 px the page fits its width, each unit beside its field", async () => {
  const small = await browser.context.newPage();
  try {
    await small.setViewportSize({ width: 390, height: 844 });
    await small.goto(`${server.base}/`);
    await small.waitForSelector("body[data-ready]");
    await small.waitForSelector("#point-form:not([data-busy])");
    await small.waitForSelector("#curve-form:not([data-busy])");
    const layout = await small.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      return {
        width: document.documentElement.scrollWidth,
        viewport: window.innerWidth,
        units: ["T", "P"].map((id) => ({ id, input: box(id).top, select: box(`${id}-unit`).top, right: box(`${id}-unit`).right })),
        // Each choice of solution on one line: no taller than one line of its text.
        choices: [...document.querySelectorAll("#function-choice label")].map((l) => ({
          text: l.textContent.trim(), height: l.getBoundingClientRect().height,
          line: 1.5 * parseFloat(getComputedStyle(l).fontSize) })),
      };
    });
    assert.ok(layout.width <= layout.viewport, `the page is ${layout.width} px wide in ${layout.viewport}`);
    for (const c of layout.choices) assert.ok(c.height <= c.line, `"${c.text}" wraps: ${c.height} px high`);
    for (const u of layout.units) {
      assert.ok(Math.abs(u.input - u.select) < 8, `${u.id}'s unit is not beside its field: ${JSON.stringify(u)}`);
      assert.ok(u.right <= layout.viewport, `${u.id}'s unit ends at ${u.right}`);
    }
  } finally {
    await small.close();
  }
});

test("the isotherm is fitted to the point: it fills its chart, the point marked and in the legend", async () => {
  for (const width of [1280, 390]) {
    const fresh = await pageAtPoint(browser, server.base, width);
    try {
      // The pressures valid at 5 °C in 1 mol/kg NaCl: above the vapour pressure, below the hydrate's.
      assert.deepEqual([await fresh.inputValue("#curve-from"), await fresh.inputValue("#curve-to")], ["0.0008701", "2.241"]);
      const shown = await fresh.evaluate(() => {
        const u = window.co2Page.chart;
        const p = window.co2Page.point;
        const pointSeries = u.series.findIndex((s) => s.label.startsWith("the computed point"));
        return { xs: Array.from(u.data[0]), ys: Array.from(u.data[1]), scale: [u.scales.x.min, u.scales.x.max],
          point: p, marked: u.data[pointSeries]?.[p?.index], idx: u.cursor.idx, m: window.co2Page.result.m_CO2,
          legend: u.root.querySelector(".u-legend").textContent, label: u.series[pointSeries]?.label };
      });
      assert.ok(shown.ys.every((y) => y !== null), `${width}: every point of the fitted curve has a result`);
      const span = shown.xs.at(-1) - shown.xs[0];
      assert.ok(span > 0.98 * (2.241 - 0.0008701), `${width}: the curve spans its range (${shown.xs[0]} to ${shown.xs.at(-1)})`);
      assert.ok(shown.scale[1] - shown.scale[0] < 1.1 * span, `${width}: the chart's axis is the curve's (${shown.scale})`);
      assert.equal(shown.point.x, 2, width);
      assert.equal(shown.xs[shown.point.index], 2, width);
      assert.equal(shown.ys[shown.point.index], shown.m, `${width}: the point lies on the curve`);
      assert.equal(shown.marked, shown.m, `${width}: the point is drawn`);
      assert.equal(shown.label, "the computed point (2 MPa)");
      // Before the pointer moves, the legend is at the point.
      assert.equal(shown.idx, shown.point.index, width);
      assert.doesNotMatch(shown.legend, /--/, width);

      // The crosshair follows the curve: its height is the curve's at the pointer's x,
      // wherever the pointer is.
      const box = await fresh.locator("#chart .u-over").boundingBox();
      for (const [fx, fy] of [[0.3, 0.1], [0.6, 0.9], [0.9, 0.5]]) {
        await fresh.mouse.move(box.x + fx * box.width, box.y + fy * box.height);
        const at = await fresh.evaluate(() => {
          const u = window.co2Page.chart;
          return { top: u.cursor.top, curve: u.valToPos(u.data[1][u.cursor.idx], "y"), idx: u.cursor.idx };
        });
        assert.ok(Math.abs(at.top - at.curve) < 1, `${width}: crosshair at ${at.top}, curve at ${at.curve}`);
      }
      await fresh.mouse.move(1, 1);
      await fresh.waitForFunction(() => window.co2Page.chart.cursor.idx === window.co2Page.point.index);
    } finally {
      await fresh.close();
    }
  }
});

test("a curve with nothing to draw says why in place of the chart", async () => {
  const cases = [
    { name: "a typed range beyond the model's", T: "323.15", P: "100", range: ["3000", "4000", "10"],
      message: /^No point of this curve has a result\. A pressure of 3000 bar is above the model's range/ },
    { name: "an isotherm at a temperature the model refuses", T: "600", P: "100",
      message: /^No pressure is valid here\. A temperature of 600 K is above the model's range/ },
  ];
  for (const c of cases) {
    await page.check('input[name="function"][value="1"]');
    await page.fill("#T", c.T);
    await page.fill("#P", c.P);
    await page.fill("#m_NaCl", "1");
    await page.selectOption("#curve-vary", "T");
    await page.selectOption("#curve-vary", "P");  // the range fitted again
    if (c.range) {
      await page.fill("#curve-from", c.range[0]);
      await page.fill("#curve-to", c.range[1]);
      await page.fill("#curve-step", c.range[2]);
    }
    await settled();
    assert.ok(await page.isVisible("#chart-message"), c.name);
    assert.match(await text("#chart-message"), c.message, c.name);
    assert.equal(await page.locator("#chart canvas").count(), 0, `${c.name}: no empty chart`);
    assert.ok(await page.isHidden("#csv-link"), c.name);
  }
  await page.fill("#T", "323.15");
  await page.selectOption("#curve-vary", "T");
  await page.selectOption("#curve-vary", "P");
  await settled();
  assert.ok(await page.isHidden("#chart-message"), "a drawn curve has no message");
  assert.equal(await page.locator("#chart canvas").count(), 1);
});

// ---- the inverse question: the pressure at which a solution holding some CO2 is saturated --

// A page of its own, switched to the inverse question, so that the forward tests' page keeps
// its state.
async function saturationPage(width = 1280) {
  const p = await browser.context.newPage();
  p.on("pageerror", (e) => { throw e; });
  await p.setViewportSize({ width, height: 1300 });
  await p.goto(`${server.base}/`);
  await p.waitForSelector("body[data-ready]");
  await p.check('input[name="question"][value="saturation"]');
  await pageSettled(p);
  return p;
}

// As settled(), on a page of its own.
async function pageSettled(p) {
  await p.waitForSelector("#point-form:not([data-busy])");
  await p.waitForSelector("#curve-form:not([data-busy])");
}

// Types a question: the temperature in °C, the NaCl molality and the CO2 content; the answer
// in the pressure unit `unit`.
async function askSaturation(p, { T_C, m_NaCl, m_CO2, unit = "P_bar" }) {
  await p.check('input[name="function"][value="1"]');
  await p.selectOption("#T-unit", "T_C");
  await p.selectOption("#Ps-unit", unit);
  await pageSettled(p);
  await p.fill("#T", T_C);
  await p.fill("#m_NaCl", m_NaCl);
  await p.fill("#m_CO2", m_CO2);
  await pageSettled(p);
}

async function apiPost(path, body) {
  const r = await fetch(`${server.base}${path}`, {
    method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  return r.json();
}

test("the question switch: the CO2 content in place of the pressure, and back", async () => {
  const p = await saturationPage();
  try {
    const shown = async () => ({
      P: await p.isVisible("#P"), m: await p.isVisible("#m_CO2"), vary: await p.inputValue("#curve-vary"),
      y: await p.textContent("#curve-y"), label: await p.textContent('label[for="m_CO2"]') });
    assert.deepEqual(await shown(), { P: false, m: true, vary: "m", y: "P_s", label: "Dissolved CO2" });
    // Only the saturation curve can be chosen while the question is asked.
    const choices = await p.$$eval("#curve-vary option", (os) => os.filter((o) => !o.disabled).map((o) => o.value));
    assert.deepEqual(choices, ["m"]);
    // Each choice is a labelled radio button, reachable by its name.
    assert.ok(await p.getByRole("radio", { name: "pressure for a CO2 content" }).isChecked());
    await p.getByRole("radio", { name: "solubility at a pressure" }).check();
    await pageSettled(p);
    assert.deepEqual(await shown(), { P: true, m: false, vary: "P", y: "m(CO2)", label: "Dissolved CO2" });
    assert.ok(await p.isVisible("#result-ok"), "the forward answer is shown again");
    assert.ok(await p.isHidden("#result-saturation"));
    assert.equal(await p.textContent("#m-console"), consoleMolality(1, ["323.15", "100", "1"]));
  } finally {
    await p.close();
  }
});

test("the saturation pressure is the API's double, shown in the pressure unit chosen", async () => {
  const p = await saturationPage();
  try {
    const cases = [
      { name: "a well's brine at 60 °C, in bar", T_C: "60", m_NaCl: "1.5", m_CO2: "0.7", unit: "P_bar" },
      { name: "the same in MPa: the decimal point moved", T_C: "60", m_NaCl: "1.5", m_CO2: "0.7", unit: "P_MPa" },
      { name: "pure water at 5 °C, below the hydrate pressure", T_C: "5", m_NaCl: "0", m_CO2: "0.3", unit: "P_MPa" },
      { name: "NaCl 3 mol/kg at 150 °C, above 1001 bar", T_C: "150", m_NaCl: "3", m_CO2: "1.2", unit: "P_bar" },
    ];
    for (const c of cases) {
      await askSaturation(p, c);
      const api = await apiPost("/api/co2", { function: 1, T_C: c.T_C, m_NaCl: c.m_NaCl, m_CO2: c.m_CO2 });
      assert.equal(api.status, "ok", c.name);
      assert.ok(await p.isVisible("#result-saturation"), c.name);
      assert.ok(await p.isHidden("#result-ok"), c.name);
      assert.equal(await p.textContent("#ps-full-bar"), String(api.P_bar), c.name);
      const inUnit = c.unit === "P_bar" ? String(api.P_bar)
        : (await apiPost("/api/convert", { from: "P_bar", to: c.unit, values: [String(api.P_bar)] })).values[0];
      assert.equal(Number(await p.textContent("#ps-shown")), Number(Number(inUnit).toPrecision(4)), c.name);
      assert.equal(await p.textContent("#ps-unit"), c.unit === "P_bar" ? "bar" : "MPa", c.name);
      if (c.unit !== "P_bar") assert.equal(await p.textContent("#ps-full-other"), inUnit, c.name);
      else assert.ok(await p.locator("#ps-full-other-row").isHidden(), c.name);
    }
  } finally {
    await p.close();
  }
});

test("a saturation pressure not found: the note and the server's sentence, the field marked", async () => {
  const p = await saturationPage();
  try {
    const cases = [
      { name: "more CO2 than the solution holds at the top", T_C: "60", m_NaCl: "1.5", m_CO2: "9", field: "m_CO2",
        explanation: /^No pressure of the model's range keeps 9 mol\/kg of CO2 dissolved at 60 °C/ },
      { name: "no CO2", T_C: "60", m_NaCl: "1.5", m_CO2: "0", field: "m_CO2", explanation: /^A CO2 content of 0 mol\/kg/ },
      { name: "a temperature above the range", T_C: "300", m_NaCl: "1.5", m_CO2: "0.5", field: "T",
        explanation: /^A temperature of 300 °C is above the model's range/ },
      { name: "NaCl above the range", T_C: "60", m_NaCl: "5", m_CO2: "0.5", field: "m_NaCl",
        explanation: /^The NaCl molality is out of the model's range/ },
    ];
    for (const c of cases) {
      await askSaturation(p, c);
      const api = await apiPost("/api/co2", { function: 1, T_C: c.T_C, m_NaCl: c.m_NaCl, m_CO2: c.m_CO2 });
      assert.ok(await p.isVisible("#result-refused"), c.name);
      assert.ok(await p.isHidden("#result-saturation"), c.name);
      assert.match(api.explanation, c.explanation, c.name);
      assert.equal(await p.textContent("#refusal-explanation"), api.explanation, c.name);
      assert.equal(await p.textContent("#refusal-note"), api.note, c.name);
      // The console's words where the forward question has them; none for a target.
      if (api.message) assert.equal(await p.textContent("#refusal-words"), api.message.trim(), c.name);
      else assert.ok(await p.isHidden("#refusal-words"), c.name);
      assert.equal(await p.locator(`.field[data-field="${c.field}"].crossed`).count(), 1, c.name);
    }
  } finally {
    await p.close();
  }
});

test("the saturation curve: P_s against the CO2 content at the temperature, fitted, the point marked", async () => {
  for (const width of [1280, 390]) {
    const p = await saturationPage(width);
    try {
      await askSaturation(p, { T_C: "60", m_NaCl: "1.5", m_CO2: "0.7", unit: "P_MPa" });
      const range = await (await fetch(`${server.base}/api/range?${new URLSearchParams(
        { vary: "m_CO2", function: 1, T_C: "60", m_NaCl: "1.5" })}`)).json();
      assert.deepEqual([await p.inputValue("#curve-from"), await p.inputValue("#curve-to")], [range.from, range.to]);
      const shown = await p.evaluate(() => {
        const u = window.co2Page.chart;
        const pt = window.co2Page.point;
        const pointSeries = u.series.findIndex((s) => s.label.startsWith("the computed point"));
        return { xs: Array.from(u.data[0]), ys: Array.from(u.data[1]), point: pt, marked: u.data[pointSeries]?.[pt?.index],
          label: u.series[pointSeries]?.label, axis: u.axes[1].label, title: window.co2Page.title,
          curve: window.co2Page.curve.points.map((q) => q.P_bar), P_bar: window.co2Page.result.P_bar };
      });
      assert.ok(shown.ys.every((y) => y !== null), `${width}: every target of the fitted curve has its pressure`);
      assert.ok(shown.xs.at(-1) - shown.xs[0] > 0.98 * (Number(range.to) - Number(range.from)), `${width}: the curve spans its range`);
      assert.equal(shown.axis, "saturation pressure P_s (MPa)");
      assert.equal(shown.title, "saturation pressure P_s against dissolved CO2: T = 60 °C, NaCl 1.5 mol/kg");
      // Drawn in MPa from the API's bar: a tenth of each, to the rounding of the moved point.
      const curveYs = shown.ys.filter((_, i) => i !== shown.point.index || shown.xs.length === shown.curve.length);
      assert.equal(curveYs.length, shown.curve.length, width);
      curveYs.forEach((y, i) => assert.ok(Math.abs(y - shown.curve[i] / 10) <= 1e-15 * y, `${width}: point ${i}`));
      // Rises from near zero to the top of the pressures.
      assert.ok(shown.ys[0] < 1 && shown.ys.at(-1) > 190, `${width}: ${shown.ys[0]} to ${shown.ys.at(-1)}`);
      assert.equal(shown.point.x, 0.7, width);
      assert.equal(shown.label, "the computed point (0.7 mol/kg)", width);
      assert.ok(Math.abs(shown.point.y - shown.P_bar / 10) <= 1e-15 * shown.point.y, width);
      assert.equal(shown.ys[shown.point.index], shown.point.y, `${width}: the point lies on the curve`);
      assert.equal(shown.marked, shown.point.y, `${width}: the point is drawn`);
      const width_ = await p.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width_ <= width, `${width}: the page is ${width_} px wide`);
    } finally {
      await p.close();
    }
  }
});

test("the picture of the page in the web manual was taken of the page as it is", () => {
  // Taken by tests/web/web_screenshot.mjs, which records the hash of the page's files.
  assert.equal(readFileSync(screenshotHashPath, "utf8"), pageFilesHash(),
    "docs/web_calculator.png is older than the page: run KARVENTOLUMIS_WEB=build/karventolumis-web node tests/web/web_screenshot.mjs");
});
