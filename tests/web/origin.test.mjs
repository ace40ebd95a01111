// Pages of other origins against the calculator, in a real browser: a page served from
// another local port, and a page whose DNS name was pointed at this machine (rebinding, its
// name mapped to 127.0.0.1 by a resolver rule of the browser). Neither gets an answer: the
// request a page may send without a preflight is refused by its type, a JSON one needs a
// preflight that is not granted, and a name that is not the server's gets 421. Run directly
// with node (exit 77: skipped, playwright-core not installed: run npm ci).

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import net from "node:net";
import { startServer, launchBrowser, exitUnlessPlaywright } from "./web_support.mjs";

await exitUnlessPlaywright();

let server;
let foreign;
let foreignBase;
let browser;
let proxy;
let proxyBase;
// What the calculator was asked and answered through the proxy: "POST /api/co2 415", ...
const exchanges = [];

before(async () => {
  server = await startServer();
  // A proxy in front of the calculator that notes each request's method and path and the
  // status answered: what a browser does not show a page of another origin, the server did.
  const calculatorPort = Number(new URL(server.base).port);
  proxy = net.createServer((client) => {
    const upstream = net.connect(calculatorPort, "127.0.0.1");
    const asked = [];
    const statuses = [];
    const pair = () => {
      while (asked.length && statuses.length) exchanges.push(`${asked.shift()} ${statuses.shift()}`);
    };
    client.on("data", (chunk) => {
      for (const m of chunk.toString("latin1").matchAll(/(GET|POST|OPTIONS|HEAD) (\S+) HTTP\/1\.1\r\n/g)) asked.push(`${m[1]} ${m[2]}`);
      pair();
      upstream.write(chunk);
    });
    upstream.on("data", (chunk) => {
      for (const m of chunk.toString("latin1").matchAll(/HTTP\/1\.1 (\d{3}) /g)) statuses.push(m[1]);
      pair();
      client.write(chunk);
    });
    client.on("close", () => { upstream.destroy(); });
    upstream.on("close", () => client.destroy());
    client.on("error", () => upstream.destroy());
    upstream.on("error", () => client.destroy());
  });
  await new Promise((done) => proxy.listen(0, "127.0.0.1", done));
  proxyBase = `http://127.0.0.1:${proxy.address().port}`;
  // Another origin: a page of its own on another loopback port.
  foreign = http.createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html" });
    res.end("<!doctype html><title>another site</title><p>another site");
  });
  await new Promise((done) => foreign.listen(0, "127.0.0.1", done));
  foreignBase = `http://127.0.0.1:${foreign.address().port}`;
  browser = await launchBrowser(["--host-resolver-rules=MAP rebind.test 127.0.0.1"]);
});

after(async () => {
  await browser?.close();
  await new Promise((done) => foreign?.close(done));
  await new Promise((done) => proxy?.close(done));
  assert.equal(await server?.stop(), 0, "the server ends cleanly on SIGTERM");
});

const point = { function: 1, T_K: "323.15", P_bar: "100", m_NaCl: "1" };

// Runs fetch(url, init) in the page; what the page could read of the answer.
function fetchInPage(page, url, init) {
  return page.evaluate(async ({ url, init, point }) => {
    const body = init.blob ? new Blob([JSON.stringify(point)]) : JSON.stringify(point);
    try {
      const r = await fetch(url, { method: "POST", headers: init.headers, body });
      return { status: r.status, text: await r.text() };
    } catch (e) {
      return { rejected: String(e) };
    }
  }, { url, init, point });
}

test("a page of another origin cannot get an answer, with or without a preflight", async () => {
  const page = await browser.context.newPage();
  await page.goto(`${foreignBase}/`);
  const cases = [
    { name: "no Content-Type, a Blob body (no preflight)", init: { blob: true } },
    { name: "text/plain (no preflight)", init: { headers: { "Content-Type": "text/plain" } } },
    { name: "JSON (a preflight first)", init: { headers: { "Content-Type": "application/json" } } },
  ];
  for (const c of cases) {
    const r = await fetchInPage(page, `${proxyBase}/api/co2`, c.init);
    assert.ok(r.rejected || r.status !== 200, `${c.name}: ${JSON.stringify(r).slice(0, 200)}`);
    assert.doesNotMatch(r.text ?? "", /m_CO2/, c.name);
  }
  await page.close();
  // Nor was anything computed behind the browser's refusal to show it: the requests that
  // reached the server were refused (the JSON one's preflight with no CORS header, so that
  // its POST was never sent).
  const until = performance.now() + 5000;
  while (exchanges.length < 3 && performance.now() < until) await new Promise((done) => setTimeout(done, 100));
  assert.ok(exchanges.length >= 3, JSON.stringify(exchanges));
  assert.deepEqual(exchanges.filter((e) => !/ (415|405)$/.test(e)), [], JSON.stringify(exchanges));
  assert.ok(exchanges.includes("OPTIONS /api/co2 405"), JSON.stringify(exchanges));
});

test("a page whose name was pointed at this machine (DNS rebinding) gets 421, not the answers", async () => {
  const port = new URL(server.base).port;
  const page = await browser.context.newPage();
  // The browser resolves the attacker's name to 127.0.0.1, as after the rebinding: what it
  // loads from there, and what a script of that origin asks, is the calculator's to refuse.
  const opened = await page.goto(`http://rebind.test:${port}/`);
  assert.equal(opened.status(), 421);
  const r = await fetchInPage(page, "/api/co2", { headers: { "Content-Type": "application/json" } });
  assert.equal(r.status, 421, JSON.stringify(r).slice(0, 200));
  assert.doesNotMatch(r.text, /m_CO2/);
  const pageText = await page.evaluate(async () => { const a = await fetch("/"); return { status: a.status, text: await a.text() }; });
  assert.equal(pageText.status, 421);
  assert.doesNotMatch(pageText.text, /CO2 solubility calculator/);
  await page.close();
});
