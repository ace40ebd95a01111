// The calculator page: the form's texts go to the server as typed, the server computes and
// formats every number (the console's rounding included) and converts units on their decimal
// digits; this script only shows what it answers. Results follow the inputs: an edit marks
// the result and the curve stale at once and recomputes them after a short pause.

const $ = (id) => document.getElementById(id);

// The fields' units, the salt fields of each function and the model's range in each unit
// come from the server (GET /api/fields), which reads them from the same table as the API:
// the page keeps no copy of its own.
const rangeTexts = {};
// The temperature at and below which the hydrate pressure bounds the pressure, by the
// temperature's unit, from the server ("293 K", "19.85 °C").
const hydrateTemperatureTexts = {};
const unitLabels = {};
let saltFields = {};

// A decimal text from the server with a typographic minus.
const shownNumber = (text) => text.replace("-", "−");

async function loadFields() {
  const response = await fetch("/api/fields");
  const catalogue = await response.json();
  for (const field of catalogue.fields) unitLabels[field.name] = field.unit;
  saltFields = catalogue.salt_fields;
  for (const [name, b] of Object.entries(catalogue.bounds)) {
    const unit = unitLabels[name];
    if (name.startsWith("T_")) {
      rangeTexts[name] = `model range: above ${shownNumber(b.above)} ${unit} and below ${shownNumber(b.below)} ${unit}`;
      hydrateTemperatureTexts[name] = `${shownNumber(b.hydrate_at_or_below)} ${unit}`;
    } else {
      rangeTexts[name] = `model range: below ${shownNumber(b.below)} ${unit} and above the vapour pressure of water`;
    }
  }
}

// The default range of a salt curve, by the field that varies: [from, to, step]. An
// isotherm's or isobar's range is the one valid at the point, from the server (GET
// /api/range), fitted again whenever the point changes until a range is typed.
const saltCurveDefaults = {
  m_NaCl: ["0", "4.4", "0.1"], salinity_permil: ["0", "200", "5"],
  Na: ["0", "2", "0.05"], K: ["0", "2", "0.05"], Mg: ["0", "2", "0.05"],
  Ca: ["0", "2", "0.05"], Cl: ["0", "2", "0.05"], SO4: ["0", "2", "0.05"],
};

const axisNames = { T_K: "temperature", T_C: "temperature", P_bar: "pressure", P_MPa: "pressure",
  m_NaCl: "NaCl molality", salinity_permil: "salinity", Na: "Na⁺ molality", K: "K⁺ molality",
  Mg: "Mg²⁺ molality", Ca: "Ca²⁺ molality", Cl: "Cl⁻ molality", SO4: "SO₄²⁻ molality" };

const ionNames = { Na: "Na⁺", K: "K⁺", Mg: "Mg²⁺", Ca: "Ca²⁺", Cl: "Cl⁻", SO4: "SO₄²⁻" };


// How a curve's end at a limit of the model is marked, as the Python plots mark it.
const limitEnds = {
  hydrate: { label: "curve ends: CO2 hydrate pressure", stroke: "#7a3e9d", fill: "#7a3e9d" },
  vapour: { label: "curve ends: vapour pressure of water", stroke: "#b35c00", fill: "#ffffff" },
};

// After an edit, the result and curve are recomputed once typing pauses this long.
const recomputeDelay = 350;

const page = { chart: null, curve: null, result: null, marks: null, point: null, message: "" };
window.co2Page = page;  // the drawn chart, its data and marks, for whoever wants to inspect them

function chosenFunction() {
  return Number(document.querySelector('input[name="function"]:checked').value);
}

// The point's fields by the API's names, the texts as typed.
function pointFields() {
  const f = chosenFunction();
  const fields = { function: String(f) };
  fields[$("T-unit").value] = $("T").value.trim();
  fields[$("P-unit").value] = $("P").value.trim();
  for (const name of saltFields[f]) fields[name] = $(name).value.trim();
  return fields;
}

// The API name of the field a curve varies.
function variedField() {
  const vary = $("curve-vary").value;
  if (vary === "T") return $("T-unit").value;
  if (vary === "P") return $("P-unit").value;
  const f = chosenFunction();
  return f === 3 ? $("curve-ion").value : saltFields[f][0];
}

// The id of the form element next to which a message about an API field is shown.
function errorSlot(field) {
  if (field === "T_K" || field === "T_C") return "T-error";
  if (field === "P_bar" || field === "P_MPa") return "P-error";
  if (field && $(`${field}-error`)) return `${field}-error`;
  return null;
}

function clearErrors(scope) {
  for (const el of scope.querySelectorAll(".error")) el.textContent = "";
  for (const el of scope.querySelectorAll(".field.invalid, .field.crossed")) {
    el.classList.remove("invalid", "crossed");
  }
}

function showError(slotId, message) {
  const slot = $(slotId);
  slot.textContent = message;
  slot.closest(".field")?.classList.add("invalid");
}

async function callApi(url, options) {
  let response;
  try {
    response = await fetch(url, options);
  } catch (e) {
    return { error: { error: "the server did not answer: is karventolumis-web still running?" } };
  }
  const body = response.headers.get("content-type")?.startsWith("application/json")
    ? await response.json() : await response.text();
  return response.ok ? { body } : { error: body };
}

// ---- staleness: an edit marks what is shown as no longer matching the inputs -------------

let pointRequest = 0;  // the number of the latest point request; older answers are dropped
let curveRequest = 0;
let recomputeTimer = null;
let conversions = 0;  // unit switches whose converted texts have not come back yet

function markStale() {
  ++pointRequest;  // answers to earlier inputs are no longer shown
  ++curveRequest;
  $("point-form").dataset.busy = "1";
  $("curve-form").dataset.busy = "1";
  if (!$("result").hidden) $("result").classList.add("stale");
  $("chart-box").classList.add("stale");
  $("curve-stale-why").textContent = " and is being redrawn";
  $("csv-link").hidden = true;  // its table is the drawn curve's, no longer the inputs'
  clearTimeout(recomputeTimer);
  recomputeTimer = setTimeout(recompute, recomputeDelay);
}

// Nothing is sent while a unit switch is converting its fields: its end recomputes.
function recompute() {
  clearTimeout(recomputeTimer);
  recomputeTimer = null;
  if (conversions > 0) return;
  drawCurve(calculate());
}

// ---- one point ----------------------------------------------------------------------------

// Resolves to the point's fields and answer (null for an error), for its curve to mark.
async function calculate() {
  const number = ++pointRequest;
  $("point-form").dataset.busy = "1";
  const fields = pointFields();
  const { body, error } = await callApi("/api/co2", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fields),
  });
  if (number !== pointRequest) return null;  // the inputs changed meanwhile
  clearErrors($("point-form"));
  if (error) {
    page.result = null;
    $("result").hidden = true;
    showError(errorSlot(error.field) ?? "form-error", error.error);
  } else {
    showResult(body);
  }
  if (recomputeTimer === null && conversions === 0) delete $("point-form").dataset.busy;
  return error ? null : { fields, body };
}

// Significant digits for the derived quantities: the model is a few percent from
// measurements, so more would suggest a precision it does not have (the full value is a
// click away).
const shownDigits = 4;

function showResult(r) {
  page.result = r;
  $("result").hidden = false;
  $("result").classList.remove("stale");
  const ok = r.status === "ok";
  $("result-ok").hidden = !ok;
  $("result-refused").hidden = ok;
  if (ok) {
    $("m-console").textContent = r.console;
    $("m-full").textContent = String(r.m_CO2);
    $("x-co2").textContent = r.x_CO2.toPrecision(shownDigits);
    $("x-full").textContent = String(r.x_CO2);
    $("g-co2").textContent = r.g_CO2_per_kg_water.toPrecision(shownDigits);
    $("g-full").textContent = String(r.g_CO2_per_kg_water);
    return;
  }
  $("refusal-words").textContent = r.message.trim();
  $("refusal-explanation").textContent = r.explanation ?? "";
  $("refusal-explanation").hidden = !r.explanation;
  $("refusal-note").textContent = r.note || r.status;
  $("refusal-limit").hidden = !r.note;
  const crossed = r.refusal?.field;
  if (crossed === "T" || crossed === "P") {
    document.querySelector(`.field[data-field="${crossed}"]`).classList.add("crossed");
  } else if (crossed === "salt") {
    for (const name of saltFields[chosenFunction()]) {
      document.querySelector(`.field[data-field="${name}"]`).classList.add("crossed");
    }
  }
}

// ---- curves -------------------------------------------------------------------------------

function curveQuery(format) {
  const fields = pointFields();
  const varied = variedField();
  fields[varied] = `${$("curve-from").value.trim()}:${$("curve-to").value.trim()}:${$("curve-step").value.trim()}`;
  const query = new URLSearchParams(fields);
  if (format) query.set("format", format);
  return { varied, fields, url: `/api/curve?${query}` };
}

// A range typed into the curve's fields is kept; until then, and again once the curve varies
// another field, an isotherm or isobar spans the values valid at the point's other
// conditions, as the server finds them.
let rangeTyped = false;

// A step of 1, 2 or 5 times a power of ten giving at most 150 intervals from `from` to `to`.
function niceStep(from, to) {
  const raw = (to - from) / 150;
  if (!(raw > 0)) return "1";
  const power = 10 ** Math.floor(Math.log10(raw));
  const m = [1, 2, 5, 10].find((f) => f * power >= raw * (1 - 1e-12));
  return String(Number((m * power).toPrecision(1)));
}

// Fits the range fields to the point: { fitted }, { empty: why }, { error } or { stale }.
async function fitRange(number) {
  const varied = variedField();
  if (rangeTyped || !/^[TP]_/.test(varied)) return { fitted: false };
  const query = new URLSearchParams({ ...pointFields(), vary: varied });
  const { body, error } = await callApi(`/api/range?${query}`);
  if (number !== curveRequest) return { stale: true };
  if (error) return { error };
  if (body.from === null) return { empty: body.explanation };
  $("curve-from").value = body.from;
  $("curve-to").value = body.to;
  $("curve-step").value = niceStep(Number(body.from), Number(body.to));
  return { fitted: true };
}

// A message in place of the chart: a curve with nothing to draw says why.
function showChartMessage(text) {
  page.chart?.destroy();
  page.chart = null;
  page.point = null;
  page.message = text;
  $("chart-message").textContent = text;
  $("chart-message").hidden = false;
  $("chart-box").classList.remove("stale");
  $("csv-link").hidden = true;
  $("borders-note").hidden = true;
}

// `pointAnswer`: a promise of the point's fields and answer, marked on the curve when the
// curve passes through it.
async function drawCurve(pointAnswer) {
  const number = ++curveRequest;
  $("curve-form").dataset.busy = "1";
  const range = await fitRange(number);
  if (range.stale) return;
  let { varied, fields, url } = curveQuery();
  let body = null;
  let error = range.error;
  if (!range.empty && !error) ({ body, error } = await callApi(url));
  const point = await pointAnswer;
  if (number !== curveRequest) return;
  clearErrors($("curve-form"));
  if (range.empty) {
    page.curve = null;
    showChartMessage(range.empty);
  } else if (error) {
    // A field of the point that cannot be read is shown beside it by the point's request.
    if (error.field === varied || !error.field || !errorSlot(error.field)) showError("curve-error", error.error);
    $("chart-box").classList.add("stale");
    // Nothing is being drawn: it will be once the inputs can be read.
    $("curve-stale-why").textContent = "; it is drawn again once every field can be read";
  } else {
    showCurve(varied, fields, body, point);
  }
  if (recomputeTimer === null && conversions === 0) delete $("curve-form").dataset.busy;
}

// "T = 50 °C, NaCl 1 mol/kg": the fixed conditions of a curve, from the fields it was drawn with.
function fixedConditions(varied, fields) {
  const parts = [];
  const f = Number(fields.function);
  for (const [name, symbol] of [["T_K", "T"], ["T_C", "T"], ["P_bar", "P"], ["P_MPa", "P"]]) {
    if (name in fields && name !== varied) parts.push(`${symbol} = ${fields[name]} ${unitLabels[name]}`);
  }
  if (f === 1 && varied !== "m_NaCl") {
    parts.push(Number(fields.m_NaCl) === 0 ? "pure water" : `NaCl ${fields.m_NaCl} mol/kg`);
  } else if (f === 2 && varied !== "salinity_permil") {
    parts.push(`seawater of salinity ${fields.salinity_permil} ‰`);
  } else if (f === 2) {
    parts.push("seawater");
  } else if (f === 3) {
    const ions = saltFields[3].filter((n) => n !== varied).map((n) => `${ionNames[n]} ${fields[n]}`);
    parts.push(`brine, ${ions.join(", ")} mol/kg`);
  }
  return parts.join(", ");
}

// The marks of a curve: the ok points next to a point refused at the vapour or hydrate
// pressure (the curve ends there), and the places between two points where the model's
// equations change their coefficient set (a step in the curve is the model's, not noise).
function curveMarks(body, xs) {
  const ends = { hydrate: [], vapour: [] };
  const points = body.points;
  for (let i = 0; i < points.length; ++i) {
    if (points[i].status !== "ok") continue;
    for (const j of [i - 1, i + 1]) {
      const limit = points[j]?.status;
      if (limit === "hydrate" || limit === "vapour") ends[limit].push(i);
    }
  }
  const borders = [];
  const eq = body.equations;
  for (let i = 1; i < points.length; ++i) {
    const changed = [];
    if (eq[i].mu !== eq[i - 1].mu) changed.push("the chemical potential's set (290 K)");
    if (eq[i].fugacity !== eq[i - 1].fugacity) changed.push(`the fugacity region (${eq[i - 1].fugacity} to ${eq[i].fugacity})`);
    if (changed.length && (points[i].status === "ok" || points[i - 1].status === "ok")) {
      borders.push({ x: (xs[i - 1] + xs[i]) / 2, between: [body.x[i - 1], body.x[i]], changed });
    }
  }
  return { ends, borders };
}

// The computed point, where the curve passes through it: its other fields are the curve's
// and its value of the varied field lies within the curve's span.
function pointOnCurve(varied, fields, xs, point) {
  if (!point || point.body.status !== "ok" || !(varied in point.fields)) return null;
  for (const [name, value] of Object.entries(fields)) {
    if (name !== varied && point.fields[name] !== value) return null;
  }
  const x = Number(point.fields[varied]);
  if (!(x >= Math.min(...xs) && x <= Math.max(...xs))) return null;
  return { x, y: point.body.m_CO2, text: point.fields[varied] };
}

function showCurve(varied, fields, body, point) {
  const xs = body.x.map(Number);
  // A refused point is a gap (null), never a zero.
  const ys = body.points.map((p) => (p.status === "ok" ? p.m_CO2 : null));
  page.curve = body;
  page.marks = curveMarks(body, xs);
  if (ys.every((y) => y === null)) {
    const refused = body.points[0];
    showChartMessage(`No point of this curve has a result. ${refused?.explanation ?? refused?.note ?? ""}`.trim());
    return;
  }
  $("chart-message").hidden = true;
  page.message = "";
  page.point = pointOnCurve(varied, fields, xs, point);
  page.title = `m(CO2) against ${axisNames[varied]}: ${fixedConditions(varied, fields)}`;
  plot(varied, xs, ys, page.marks, page.title, page.point);
  $("chart-box").classList.remove("stale");
  const link = $("csv-link");
  link.href = curveQuery("csv").url;
  link.hidden = false;
  const b = page.marks.borders;
  $("borders-note").hidden = b.length === 0;
  $("borders-list").textContent = b.map((m) =>
    `between ${m.between[0]} and ${m.between[1]} ${unitLabels[varied]}: ${m.changed.join(" and ")}`).join("; ");
}

// Dashed vertical lines where the coefficient sets change, drawn over the plot.
function borderLines(u) {
  const borders = page.marks?.borders ?? [];
  if (!borders.length) return;
  const ctx = u.ctx;
  ctx.save();
  ctx.strokeStyle = "#888";
  ctx.lineWidth = 1;
  ctx.setLineDash([6, 4]);
  for (const b of borders) {
    const x = Math.round(u.valToPos(b.x, "x", true)) + 0.5;
    ctx.beginPath();
    ctx.moveTo(x, u.bbox.top);
    ctx.lineTo(x, u.bbox.top + u.bbox.height);
    ctx.stroke();
  }
  ctx.restore();
}

// The crosshair on the curve: at the curve's point nearest the pointer's x, not at the
// pointer's height; over a gap only the vertical line.
function onCurve(u, left) {
  if (left < 0) return [left, -10];
  const i = u.posToIdx(left);
  const x = u.data[0][i];
  const y = u.data[1][i];
  if (x == null) return [left, -10];
  return [u.valToPos(x, "x"), y == null ? -10 : u.valToPos(y, "y")];
}

// The legend shows the computed point's values until the pointer is over the chart, and
// again once it leaves.
function showPointInLegend(u) {
  const at = page.point?.index;
  if (at == null || u !== page.chart) return;
  u.setCursor({ left: u.valToPos(u.data[0][at], "x"), top: u.valToPos(u.data[1][at], "y") });
}

function plot(varied, curveXs, curveYs, marks, title, point) {
  const el = $("chart");
  page.chart?.destroy();
  // The computed point joins the curve's data where it lies between two of its values.
  let xs = curveXs;
  let ys = curveYs;
  let shift = (i) => i;  // a curve index to the plotted data's
  if (point) {
    const at = xs.findIndex((x) => x >= point.x);
    if (xs[at] !== point.x) {
      xs = [...xs.slice(0, at), point.x, ...xs.slice(at)];
      ys = [...ys.slice(0, at), point.y, ...ys.slice(at)];
      const inserted = at;
      shift = (i) => (i >= inserted ? i + 1 : i);
    }
    point.index = at;
  }
  const series = [
    { label: `${axisNames[varied]} (${unitLabels[varied]})` },
    { label: "m(CO2) mol/kg", stroke: "#1f5fa8", width: 2, points: { size: 4 } },
  ];
  const data = [xs, ys];
  for (const [limit, style] of Object.entries(limitEnds)) {
    if (!marks.ends[limit].length) continue;
    const at = new Set(marks.ends[limit].map(shift));
    data.push(ys.map((y, i) => (at.has(i) ? y : null)));
    series.push({ label: style.label, stroke: style.stroke, width: 0,
      points: { show: true, size: 11, width: 2, stroke: style.stroke, fill: style.fill } });
  }
  if (point) {
    data.push(ys.map((y, i) => (i === point.index ? y : null)));
    series.push({ label: `the computed point (${point.text} ${unitLabels[varied]})`, stroke: "#c62828", width: 0,
      points: { show: true, size: 13, width: 2, stroke: "#ffffff", fill: "#c62828" } });
  }
  if (marks.borders.length) {
    data.push(ys.map(() => null));
    series.push({ label: "the model changes its coefficient set", stroke: "#888", dash: [6, 4], width: 1 });
  }
  const options = {
    title,
    width: Math.max(320, Math.min(el.clientWidth || 800, 900)),
    height: 360,
    scales: { x: { time: false } },
    axes: [
      { label: `${axisNames[varied]} (${unitLabels[varied]})` },
      { label: "m(CO2), mol/kg water", size: 70 },
    ],
    series,
    cursor: { move: (u, left) => onCurve(u, left) },
    hooks: {
      draw: [borderLines],
      ready: [(u) => queueMicrotask(() => showPointInLegend(u))],
      setCursor: [(u) => { if (u.cursor.idx == null) queueMicrotask(() => showPointInLegend(u)); }],
    },
  };
  page.chart = new uPlot(options, data, el);
}

// ---- units: a field switched to another unit keeps its value, converted by the server -----

async function convertTexts(from, to, texts) {
  const { body } = await callApi("/api/convert", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ from, to, values: texts }),
  });
  // A text the rule cannot read stays as typed; the next request names its problem.
  return texts.map((t, i) => body?.values?.[i] ?? t);
}

async function switchUnit(quantity) {
  const select = $(`${quantity}-unit`);
  const from = select.dataset.shown;
  const to = select.value;
  select.dataset.shown = to;
  updateUnits();
  if (from === to) return;
  markStale();
  ++conversions;
  const curveVaries = $("curve-vary").value === quantity;
  const ids = [quantity];
  if (curveVaries) {
    ids.push("curve-from", "curve-to");
    // A pressure step is a pressure; a temperature step is the same in K and °C.
    if (quantity === "P") ids.push("curve-step");
    $("curve-unit").textContent = unitLabels[to];
  }
  const sent = ids.map((id) => $(id).value);
  const converted = await convertTexts(from, to, sent);
  // A field typed into meanwhile keeps what was typed.
  ids.forEach((id, i) => { if ($(id).value === sent[i]) $(id).value = converted[i]; });
  --conversions;
  recompute();
}

function updateFunction() {
  const f = chosenFunction();
  for (const fs of document.querySelectorAll("fieldset.salt")) fs.hidden = Number(fs.dataset.function) !== f;
  $("curve-ion").hidden = !(f === 3 && $("curve-vary").value === "salt");
  if ($("curve-vary").value === "salt") resetCurveRange();
}

function updateUnits() {
  $("T-range").textContent = rangeTexts[$("T-unit").value];
  $("P-range").textContent = `${rangeTexts[$("P-unit").value]}; at ` +
    `${hydrateTemperatureTexts[$("T-unit").value]} and below, also below the CO2 hydrate pressure`;
}

// A salt curve starts from its fixed default range; an isotherm or isobar is fitted to the
// point when it is next drawn.
function resetCurveRange() {
  const field = variedField();
  rangeTyped = false;
  if (saltCurveDefaults[field]) {
    [$("curve-from").value, $("curve-to").value, $("curve-step").value] = saltCurveDefaults[field];
  }
  $("curve-unit").textContent = unitLabels[field];
}

// ---- accuracy: one line from the table the manuals show, and the table itself ------------

// Rows of a CSV whose fields may be quoted.
function csvRows(text) {
  const rows = [];
  for (const line of text.trimEnd().split(/\r?\n/)) {
    const fields = [];
    for (const m of line.matchAll(/("((?:[^"]|"")*)"|[^,]*)(,|$)/g)) {
      fields.push(m[2] !== undefined ? m[2].replaceAll('""', '"') : m[1]);
      if (m[3] === "") break;
    }
    rows.push(fields);
  }
  return rows;
}

async function showAccuracy() {
  const { body, error } = await callApi("/api/accuracy");
  if (error || typeof body !== "string") return;
  const [header, ...rows] = csvRows(body);
  const col = (name) => header.indexOf(name);
  const all = rows.find((r) => r[col("data_set")] === "all measurements");
  if (all) {
    $("accuracy-line").textContent = `Against ${all[col("points")]} published measurements (pure water and NaCl ` +
      `solutions) the model is within ${all[col("median_abs_deviation_percent")]} % in the median, and at most ` +
      `${all[col("max_abs_deviation_percent")]} % off (${all[col("largest_at")]}).`;
    $("accuracy-block").hidden = false;
  }
  const shown = ["data_set", "points", "T_K", "P_bar", "salt", "median_deviation_percent",
    "median_abs_deviation_percent", "max_abs_deviation_percent", "largest_at"];
  const titles = ["data set", "points", "T (K)", "P (bar)", "salt", "median deviation (%)",
    "median abs. (%)", "max abs. (%)", "largest deviation"];
  const table = $("accuracy-table");
  const head = table.createTHead().insertRow();
  for (const t of titles) head.appendChild(document.createElement("th")).textContent = t;
  const tbody = table.createTBody();
  for (const r of rows) {
    const tr = tbody.insertRow();
    for (const name of shown) tr.insertCell().textContent = r[col(name)];
  }
}

function start() {
  for (const radio of document.querySelectorAll('input[name="function"]')) {
    radio.addEventListener("change", () => { updateFunction(); markStale(); });
  }
  for (const input of document.querySelectorAll("#point-form input:not([type=radio])")) {
    input.addEventListener("input", markStale);
  }
  for (const id of ["curve-from", "curve-to", "curve-step"]) {
    $(id).addEventListener("input", () => { rangeTyped = true; markStale(); });
  }
  for (const q of ["T", "P"]) {
    $(`${q}-unit`).dataset.shown = $(`${q}-unit`).value;
    $(`${q}-unit`).addEventListener("change", () => switchUnit(q));
  }
  $("curve-vary").addEventListener("change", () => {
    $("curve-ion").hidden = !(chosenFunction() === 3 && $("curve-vary").value === "salt");
    resetCurveRange();
    markStale();
  });
  $("curve-ion").addEventListener("change", () => { resetCurveRange(); markStale(); });
  $("point-form").addEventListener("submit", (e) => { e.preventDefault(); recompute(); });
  $("curve-form").addEventListener("submit", (e) => { e.preventDefault(); recompute(); });
  updateUnits();
  updateFunction();
  resetCurveRange();
  showAccuracy();
  recompute();
  document.body.dataset.ready = "true";
}

loadFields().then(start);
