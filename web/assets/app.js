// The calculator page: the form's texts go to the server as typed, the server computes and
// formats every number (the console's rounding included); this script only shows them.

const $ = (id) => document.getElementById(id);

// The fields' units, the salt fields of each function and the model's range in each unit
// come from the server (GET /api/fields), which reads them from the same table as the API:
// the page keeps no copy of its own.
const rangeTexts = {};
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
    rangeTexts[name] = name.startsWith("T_")
      ? `model range: above ${shownNumber(b.above)} ${unit} and below ${shownNumber(b.below)} ${unit}`
      : `model range: below ${shownNumber(b.below)} ${unit} and above the vapour pressure of ` +
        "water; at 293 K and below, also below the CO2 hydrate pressure";
  }
}

// The default range of a curve, by the field that varies: [from, to, step].
const curveDefaults = {
  T_K: ["273.15", "533.15", "5"], T_C: ["0", "260", "5"],
  P_bar: ["10", "1000", "10"], P_MPa: ["1", "100", "1"],
  m_NaCl: ["0", "4.4", "0.1"], salinity_permil: ["0", "200", "5"],
  Na: ["0", "2", "0.05"], K: ["0", "2", "0.05"], Mg: ["0", "2", "0.05"],
  Ca: ["0", "2", "0.05"], Cl: ["0", "2", "0.05"], SO4: ["0", "2", "0.05"],
};

const axisNames = { T_K: "temperature", T_C: "temperature", P_bar: "pressure", P_MPa: "pressure",
  m_NaCl: "NaCl molality", salinity_permil: "salinity", Na: "Na⁺ molality", K: "K⁺ molality",
  Mg: "Mg²⁺ molality", Ca: "Ca²⁺ molality", Cl: "Cl⁻ molality", SO4: "SO₄²⁻ molality" };


const page = { chart: null, curve: null };
window.co2Page = page;  // the drawn chart and its data, for whoever wants to inspect them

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

function clearErrors() {
  for (const el of document.querySelectorAll(".error")) el.textContent = "";
  for (const el of document.querySelectorAll(".field.invalid, .field.crossed")) {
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
  const body = await response.json();
  return response.ok ? { body } : { error: body };
}

function updateFunction() {
  const f = chosenFunction();
  for (const fs of document.querySelectorAll("fieldset.salt")) fs.hidden = Number(fs.dataset.function) !== f;
  $("curve-ion").hidden = !(f === 3 && $("curve-vary").value === "salt");
  resetCurveRange();
  $("result").hidden = true;
  clearErrors();
}

function updateUnits() {
  $("T-range").textContent = rangeTexts[$("T-unit").value];
  $("P-range").textContent = rangeTexts[$("P-unit").value];
}

function resetCurveRange() {
  const field = variedField();
  [$("curve-from").value, $("curve-to").value, $("curve-step").value] = curveDefaults[field];
  $("curve-unit").textContent = unitLabels[field];
}

async function calculate(event) {
  event.preventDefault();
  clearErrors();
  $("point-form").dataset.busy = "1";
  $("calculate").disabled = true;
  const { body, error } = await callApi("/api/co2", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(pointFields()),
  });
  $("calculate").disabled = false;
  if (error) {
    $("result").hidden = true;
    showError(errorSlot(error.field) ?? "form-error", error.error);
  } else {
    showResult(body);
  }
  delete $("point-form").dataset.busy;
}

function showResult(r) {
  $("result").hidden = false;
  const ok = r.status === "ok";
  $("result-ok").hidden = !ok;
  $("result-refused").hidden = ok;
  if (ok) {
    $("m-console").textContent = r.console;
    $("m-full").textContent = r.m_CO2;
    $("x-co2").textContent = r.x_CO2;
    $("g-co2").textContent = r.g_CO2_per_kg_water;
    return;
  }
  $("refusal-words").textContent = r.message.trim();
  $("refusal-note").textContent = r.note || r.status;
  const crossed = r.refusal?.field;
  if (crossed === "T" || crossed === "P") {
    document.querySelector(`.field[data-field="${crossed}"]`).classList.add("crossed");
  } else if (crossed === "salt") {
    for (const name of saltFields[chosenFunction()]) {
      document.querySelector(`.field[data-field="${name}"]`).classList.add("crossed");
    }
  }
}

function curveQuery(format) {
  const fields = pointFields();
  const varied = variedField();
  fields[varied] = `${$("curve-from").value.trim()}:${$("curve-to").value.trim()}:${$("curve-step").value.trim()}`;
  const query = new URLSearchParams(fields);
  if (format) query.set("format", format);
  return { varied, url: `/api/curve?${query}` };
}

async function drawCurve(event) {
  event.preventDefault();
  clearErrors();
  const { varied, url } = curveQuery();
  $("curve-form").dataset.busy = "1";
  $("draw").disabled = true;
  const { body, error } = await callApi(url);
  $("draw").disabled = false;
  if (error) {
    const slot = error.field === varied || !error.field ? "curve-error" : errorSlot(error.field) ?? "curve-error";
    showError(slot, error.error);
  } else {
    showCurve(varied, body);
  }
  delete $("curve-form").dataset.busy;
}

function showCurve(varied, body) {
  const xs = body.x.map(Number);
  // A refused point is a gap (null), never a zero.
  const ys = body.points.map((p) => (p.status === "ok" ? Number(p.m_CO2) : null));
  page.curve = body;
  plot(varied, xs, ys);
  const link = $("csv-link");
  link.href = curveQuery("csv").url;
  link.hidden = false;
}

function plot(varied, xs, ys) {
  const el = $("chart");
  page.chart?.destroy();
  const options = {
    width: Math.max(320, Math.min(el.clientWidth || 800, 900)),
    height: 360,
    scales: { x: { time: false } },
    axes: [
      { label: `${axisNames[varied]} (${unitLabels[varied]})` },
      { label: "m(CO2), mol/kg water", size: 70 },
    ],
    series: [
      { label: `${axisNames[varied]} (${unitLabels[varied]})` },
      { label: "m(CO2) mol/kg", stroke: "#1f5fa8", width: 2, points: { size: 4 } },
    ],
  };
  page.chart = new uPlot(options, [xs, ys], el);
}

function start() {
  for (const radio of document.querySelectorAll('input[name="function"]')) {
    radio.addEventListener("change", updateFunction);
  }
  $("T-unit").addEventListener("change", () => { updateUnits(); resetCurveRange(); });
  $("P-unit").addEventListener("change", () => { updateUnits(); resetCurveRange(); });
  $("curve-vary").addEventListener("change", () => {
    $("curve-ion").hidden = !(chosenFunction() === 3 && $("curve-vary").value === "salt");
    resetCurveRange();
  });
  $("curve-ion").addEventListener("change", resetCurveRange);
  $("point-form").addEventListener("submit", calculate);
  $("curve-form").addEventListener("submit", drawCurve);
  updateUnits();
  updateFunction();
  document.body.dataset.ready = "true";
}

loadFields().then(start);
