// The server against slow, idle and hostile clients on loopback: a normal client is still
// answered at once, every request is held to its deadline and its limits (refused before
// its body is read), pipelined requests are answered in order, and the program stops at
// once on a signal and refuses a port in use. Bounded: at most 1,000 connections, about
// 40 s in all.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { spawn, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { startServer, webProgram } from "./web_support.mjs";

// Under the sanitizers the server is several times slower and holds freed memory in
// quarantine: the timing bound is looser there and the memory one is not checked.
const sanitized = process.env.KARVENTOLUMIS_SANITIZE === "ON";
const requestDeadlineMs = 10000;

let server;
let port;
before(async () => {
  server = await startServer();
  port = Number(new URL(server.base).port);
});
after(async () => { assert.equal(await server?.stop(), 0, "the server ends cleanly on SIGTERM"); });

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const nacl = (T_K) => JSON.stringify({ function: 1, T_K: String(T_K), P_bar: "100", m_NaCl: "1" });

function connect(to = port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(to, "127.0.0.1", () => resolve(socket));
    socket.on("error", reject);
  });
}

// The whole answers in `bytes`, each {status, headers (lower-case names), body}.
function parseAnswers(bytes) {
  const answers = [];
  let at = 0;
  for (;;) {
    const end = bytes.indexOf("\r\n\r\n", at);
    if (end < 0) break;
    const [statusLine, ...lines] = bytes.subarray(at, end).toString("latin1").split("\r\n");
    const headers = {};
    for (const line of lines) {
      const colon = line.indexOf(":");
      headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
    }
    const length = Number(headers["content-length"] ?? 0);
    if (bytes.length < end + 4 + length) break;
    answers.push({ status: Number(statusLine.split(" ")[1]), headers,
      body: bytes.subarray(end + 4, end + 4 + length).toString("utf8") });
    at = end + 4 + length;
  }
  return answers;
}

// Writes `request` on a new connection and reads until `count` answers are whole or the
// server closes; resolves to {answers, closed, ms}. Fails past `limitMs`.
async function exchange(request, { count = 1, limitMs = 5000, head = false } = {}) {
  const socket = await connect();
  const start = performance.now();
  return new Promise((resolve, reject) => {
    let received = Buffer.alloc(0);
    const timer = setTimeout(() => { socket.destroy(); reject(new Error(`no answer within ${limitMs} ms`)); }, limitMs);
    const finish = (closed) => {
      clearTimeout(timer);
      socket.destroy();
      const answers = head ? [] : parseAnswers(received);
      resolve({ answers, closed, ms: performance.now() - start, raw: received.toString("latin1") });
    };
    socket.on("data", (chunk) => {
      received = Buffer.concat([received, chunk]);
      if (!head && parseAnswers(received).length >= count) finish(false);
    });
    socket.on("end", () => finish(true));
    socket.on("error", () => finish(true));
    socket.write(request);
  });
}

const post = (path, body, headers = "Content-Type: application/json\r\n") =>
  `POST ${path} HTTP/1.1\r\nHost: localhost\r\n${headers}Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;

test("1,000 idle and trickling connections: a normal client is answered at once, and each trickle is cut at its deadline", async () => {
  const idle = [];
  const trickles = [];
  for (let i = 0; i < 500; ++i) idle.push(await connect());
  for (let i = 0; i < 500; ++i) {
    const socket = await connect();
    const t = { socket, start: performance.now(), closedAfter: null };
    socket.on("error", () => {});
    socket.on("close", () => { t.closedAfter = performance.now() - t.start; });
    socket.write("POST /api/co2 HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
    trickles.push(t);
  }
  for (const s of idle) s.on("error", () => {});
  // One byte every 200 ms on each trickling connection: never a pause long enough for a
  // per-read timeout.
  const feeder = setInterval(() => {
    for (const t of trickles) if (t.closedAfter === null) t.socket.write("a");
  }, 200);
  try {
    const latencies = [];
    for (let i = 0; i < 100; ++i) {
      const r = await exchange(post("/api/co2", nacl(300 + i)), { limitMs: 5000 });
      assert.equal(r.answers[0]?.status, 200);
      assert.equal(JSON.parse(r.answers[0].body).T_K, String(300 + i));
      latencies.push(r.ms);
    }
    latencies.sort((a, b) => a - b);
    const p99 = latencies[98];
    console.log(`normal client among 1,000 slow connections: p50 ${latencies[49].toFixed(1)} ms, ` +
      `p99 ${p99.toFixed(1)} ms, max ${latencies[99].toFixed(1)} ms`);
    assert.ok(p99 < (sanitized ? 500 : 100), `p99 ${p99.toFixed(1)} ms`);

    // Every trickle is closed once the request's deadline has passed, however often it sent.
    const waitUntil = trickles[trickles.length - 1].start + requestDeadlineMs + 3000;
    while (trickles.some((t) => t.closedAfter === null) && performance.now() < waitUntil) await sleep(100);
    const open = trickles.filter((t) => t.closedAfter === null).length;
    assert.equal(open, 0, `${open} trickling connections still open past the deadline`);
    const earliest = Math.min(...trickles.map((t) => t.closedAfter));
    assert.ok(earliest > requestDeadlineMs - 500, `a trickle was cut after ${earliest} ms`);
  } finally {
    clearInterval(feeder);
    for (const s of idle) s.destroy();
    for (const t of trickles) t.socket.destroy();
  }
});

test("a body past 1 MiB, chunked or declared, is refused before it is read; a bad length at once", async () => {
  // Chunks of 64 KiB sent while the server answers: the 413 must come long before 64 MiB.
  const socket = await connect();
  let received = "";
  let sent = 0;
  socket.on("data", (c) => { received += c.toString("latin1"); });
  socket.on("error", () => {});
  socket.write("POST /api/co2 HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
  const chunk = `10000\r\n${"[".repeat(0x10000)}\r\n`;
  while (!received.includes("\r\n\r\n") && sent < 64 * 1024 * 1024 && !socket.destroyed) {
    if (!socket.write(chunk)) await new Promise((done) => { socket.once("drain", done); setTimeout(done, 200); });
    sent += 0x10000;
  }
  await sleep(200);
  socket.destroy();
  assert.match(received, /^HTTP\/1\.1 413 /, `after ${sent} bytes sent: ${received.slice(0, 80)}`);
  assert.match(received, /larger than 1048576 bytes/);
  assert.ok(sent < 16 * 1024 * 1024, `the refusal came after ${sent} bytes`);

  const cases = [
    { name: "a declared length past 1 MiB, body not sent", head: "Content-Length: 2000000\r\n", status: 413, error: /larger than 1048576 bytes/ },
    { name: "a negative length", head: "Content-Length: -5\r\n", status: 400, error: /not valid HTTP: bad Content-Length/ },
    { name: "two different lengths", head: "Content-Length: 5\r\nContent-Length: 6\r\n", status: 400, error: /not valid HTTP/ },
  ];
  for (const c of cases) {
    const r = await exchange(`POST /api/co2 HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n${c.head}\r\n`);
    assert.equal(r.answers[0]?.status, c.status, c.name);
    assert.match(JSON.parse(r.answers[0].body).error, c.error, c.name);
    assert.ok(r.ms < 1000, `${c.name}: answered after ${r.ms} ms`);
  }
});

test("a header past 8 KB or 100 fields gets 431; 100 fields are served", async () => {
  const withFields = (n) => {
    let head = "GET /api/curve?function=1&T_K=300&P_bar=1:3:1&m_NaCl=0 HTTP/1.1\r\nHost: localhost\r\n";
    for (let i = 1; i < n; ++i) head += `X-Field-${i}: ${i}\r\n`;
    return head + "\r\n";
  };
  const cases = [
    { name: "100 fields", request: withFields(100), status: 200 },
    { name: "101 fields", request: withFields(101), status: 431 },
    { name: "100,000 fields", request: withFields(100000), status: 431 },
    { name: "one field of 9,000 bytes", request: `GET / HTTP/1.1\r\nHost: localhost\r\nX-Big: ${"b".repeat(9000)}\r\n\r\n`, status: 431 },
  ];
  for (const c of cases) {
    const r = await exchange(c.request);
    assert.equal(r.answers[0]?.status, c.status, c.name);
    if (c.status === 431) assert.match(JSON.parse(r.answers[0].body).error, /larger than 8192 bytes or has more than 100 fields/, c.name);
  }
});

test("ranges are not served: the whole file once, however many ranges are asked", async () => {
  const file = readFileSync(new URL("../../web/assets/vendor/uplot/uPlot.iife.min.js", import.meta.url));
  for (const ranges of ["bytes=0-99", Array(1000).fill("0-4").join(",").replace(/^/, "bytes=")]) {
    const r = await exchange(`GET /vendor/uplot/uPlot.iife.min.js HTTP/1.1\r\nHost: localhost\r\nRange: ${ranges}\r\n\r\n`);
    assert.equal(r.answers[0]?.status, 200, ranges.slice(0, 20));
    assert.equal(Buffer.byteLength(r.answers[0].body), file.length, ranges.slice(0, 20));
    assert.match(r.answers[0].headers["content-type"], /^text\/javascript/);
  }
});

test("pipelined requests in one write are all answered, in order", async () => {
  const request = post("/api/co2", nacl(300)) +
    "GET /api/curve?function=1&T_K=300&P_bar=1:3:1&m_NaCl=0 HTTP/1.1\r\nHost: localhost\r\n\r\n" +
    "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n" +
    post("/api/co2", nacl(310));
  const r = await exchange(request, { count: 4 });
  assert.deepEqual(r.answers.map((a) => a.status), [200, 200, 200, 200]);
  assert.equal(JSON.parse(r.answers[0].body).T_K, "300");
  assert.deepEqual(JSON.parse(r.answers[1].body).x, ["1", "2", "3"]);
  assert.match(r.answers[2].body, /CO2 solubility calculator/);
  assert.equal(JSON.parse(r.answers[3].body).T_K, "310");
});

test("a wrong method: 405 with Allow; HEAD: the GET's headers without a body", async () => {
  const cases = [
    { request: post("/", "{}"), allow: "GET, HEAD" },
    { request: "GET /api/co2 HTTP/1.1\r\nHost: localhost\r\n\r\n", allow: "POST" },
    { request: "DELETE /api/curve HTTP/1.1\r\nHost: localhost\r\n\r\n", allow: "GET, HEAD" },
    { request: "PUT /app.js HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n", allow: "GET, HEAD" },
  ];
  for (const c of cases) {
    const r = await exchange(c.request);
    const line = c.request.split("\r\n")[0];
    assert.equal(r.answers[0]?.status, 405, line);
    assert.equal(r.answers[0].headers.allow, c.allow, line);
    assert.match(JSON.parse(r.answers[0].body).error, /is not served at .*; it takes/, line);
    assert.equal(r.answers[0].headers["x-content-type-options"], "nosniff", line);
  }
  const page = await exchange("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
  const head = await exchange("HEAD / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", { head: true });
  assert.match(head.raw, /^HTTP\/1\.1 200 /);
  assert.match(head.raw, new RegExp(`Content-Length: ${page.answers[0].headers["content-length"]}\r\n`));
  assert.ok(head.raw.endsWith("\r\n\r\n"), "no body after the header");
});

test("a JSON body must be declared JSON: none, a form's or text's Content-Type gets 415 naming the header", async () => {
  const big = JSON.stringify(Array(200).fill(JSON.parse(nacl(300))));  // past a form's 8 KB
  assert.ok(big.length > 9000);
  // What a page of another origin can send without a preflight: a form, text, or no type.
  const cases = [
    { name: "a form", header: "Content-Type: application/x-www-form-urlencoded\r\n", status: 415 },
    { name: "text", header: "Content-Type: text/plain;charset=UTF-8\r\n", status: 415 },
    { name: "none", header: "", status: 415 },
    { name: "empty", header: "Content-Type: \r\n", status: 415 },
    { name: "JSON in a longer type", header: "Content-Type: application/jsonx\r\n", status: 415 },
    { name: "JSON", header: "Content-Type: application/json\r\n", status: 200 },
    { name: "JSON with a charset", header: "Content-Type: Application/JSON; charset=utf-8\r\n", status: 200 },
  ];
  for (const c of cases) {
    for (const path of ["/api/co2", "/api/convert"]) {
      const body = path === "/api/co2" ? big : JSON.stringify({ from: "T_K", to: "T_C", values: ["300"] });
      const r = await exchange(post(path, body, c.header));
      assert.equal(r.answers[0]?.status, c.status, `${c.name} at ${path}`);
      const answer = JSON.parse(r.answers[0].body);
      if (c.status === 415) assert.match(answer.error, /Content-Type: application\/json/, c.name);
      else if (path === "/api/co2") assert.equal(answer.length, 200, c.name);
    }
  }
});

test("only Host names of the server's own address are answered; no CORS header, even to a preflight", async () => {
  const cases = [
    { host: "127.0.0.1", status: 200 },
    { host: `127.0.0.1:${port}`, status: 200 },
    { host: "localhost", status: 200 },
    { host: `LocalHost:${port}`, status: 200 },
    { host: `[::1]:${port}`, status: 200 },
    { host: "attacker.example", status: 421 },
    { host: `attacker.example:${port}`, status: 421 },
    { host: "localhost.attacker.example", status: 421 },
    { host: "127.0.0.1.attacker.example", status: 421 },
    { host: "127.0.0.1:80x", status: 421 },
    { host: "[::1", status: 421 },
    { host: "t", status: 421 },
    { host: "", status: 421 },
    { host: null, status: 421 },
    { host: "x".repeat(5000), status: 421 },
  ];
  for (const c of cases) {
    const hostLine = c.host === null ? "" : `Host: ${c.host}\r\n`;
    const name = c.host === null ? "no Host" : JSON.stringify(c.host.slice(0, 30));
    for (const request of [
      `GET /api/fields HTTP/1.1\r\n${hostLine}\r\n`,
      `GET / HTTP/1.1\r\n${hostLine}\r\n`,
      `POST /api/co2 HTTP/1.1\r\n${hostLine}Content-Type: application/json\r\nContent-Length: ${nacl(300).length}\r\n\r\n${nacl(300)}`,
    ]) {
      const r = await exchange(request);
      assert.equal(r.answers[0]?.status, c.status, `${name}: ${request.split("\r\n")[0]}`);
      if (c.status === 421) {
        const error = JSON.parse(r.answers[0].body).error;
        assert.match(error, /does not name this server/, name);
        assert.ok(error.length < 200, `${name}: ${error.length} characters`);
      }
    }
  }
  // A preflight from another origin: no header that lets its request through.
  const preflight = await exchange("OPTIONS /api/co2 HTTP/1.1\r\nHost: localhost\r\nOrigin: http://attacker.example\r\n" +
    "Access-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: content-type\r\n\r\n");
  assert.notEqual(preflight.answers[0]?.status, 200);
  assert.notEqual(preflight.answers[0]?.status, 204);
  const cors = Object.keys(preflight.answers[0].headers).filter((h) => h.startsWith("access-control-"));
  assert.deepEqual(cors, []);
});

test("a name given twice in a point is refused, as in a curve's query", async () => {
  const curve = await exchange("GET /api/curve?function=1&T_K=300&T_K=600&P_bar=1:3:1&m_NaCl=0 HTTP/1.1\r\nHost: localhost\r\n\r\n");
  assert.equal(curve.answers[0].status, 400);
  const cases = [
    { body: '{"function":1,"T_K":300,"T_K":600,"P_bar":100,"m_NaCl":1}', index: undefined },
    { body: `[${nacl(300)},{"function":1,"T_K":"300","P_bar":"1","P_bar":"2","m_NaCl":"1"}]`, malformed: 1 },
  ];
  for (const c of cases) {
    const r = await exchange(post("/api/co2", c.body));
    const body = JSON.parse(r.answers[0].body);
    if (c.malformed === undefined) {
      assert.equal(r.answers[0]?.status, 400, c.body);
      assert.equal(body.index, undefined, c.body);
      assert.match(body.error, /T_K is given more than once/, c.body);
    } else {
      // In an array, that point alone is malformed; the others are computed.
      assert.equal(r.answers[0]?.status, 200, c.body);
      assert.equal(body[0].status, "ok");
      assert.deepEqual(body[c.malformed], { status: "malformed", note: "P_bar is given more than once", field: "P_bar", m_CO2: null });
    }
  }
  assert.equal(JSON.parse(curve.answers[0].body).error,
    JSON.parse((await exchange(post("/api/co2", cases[0].body))).answers[0].body).error);
});

// Starts the program with `args`; resolves to {child, port, output()} once it serves, or to
// {status, stderr} when it exits first.
function launch(args) {
  return new Promise((resolve) => {
    const child = spawn(webProgram, args, { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stderr.on("data", (c) => { err += c; });
    child.stdout.on("data", (c) => {
      out += c;
      const m = out.match(/http:\/\/\S*:(\d+)\//);
      if (m) resolve({ child, port: Number(m[1]), stderr: () => err });
    });
    child.on("exit", (status) => resolve({ status, stderr: err }));
  });
}

function exitOf(child) {
  return new Promise((done) => {
    if (child.exitCode !== null) return done({ code: child.exitCode, ms: 0 });
    const start = performance.now();
    child.on("exit", (code, signal) => done({ code: code ?? signal, ms: performance.now() - start }));
  });
}

test("a port in use is an error naming it; an empty host is refused", async () => {
  const second = await launch(["--host", "127.0.0.1", "--port", String(port)]);
  if (second.child) second.child.kill("SIGKILL");
  assert.equal(second.status, 2, "a second server on the same port does not start");
  assert.match(second.stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1 port ${port}: the port is in use`));
  const empty = await launch(["--host", "", "--port", "0"]);
  if (empty.child) empty.child.kill("SIGKILL");
  assert.equal(empty.status, 2);
  assert.match(empty.stderr, /--host is empty/);
});

// Listening on every address is tried only inside a network namespace of its own (no
// interface up, nothing can reach it), where the system allows one.
const isolated = spawnSync("unshare", ["-rn", "true"]).status === 0;
test("a host other than loopback: a warning that the page is reachable from the network", { skip: !isolated && "no network namespace here (unshare -rn)" }, async () => {
  const cases = [
    { host: "0.0.0.0", warned: true },
    { host: "::ffff:127.0.0.1", warned: false },
  ];
  for (const c of cases) {
    const child = spawn("unshare", ["-rn", "sh", "-c", 'ip link set lo up 2>/dev/null; exec "$0" --host "$1" --port 0', webProgram, c.host],
      { stdio: ["ignore", "pipe", "pipe"] });
    let err = "";
    let out = "";
    child.stderr.on("data", (d) => { err += d; });
    await new Promise((done) => child.stdout.on("data", (d) => { out += d; if (out.includes("page files")) done(); }));
    await sleep(100);
    child.kill("SIGTERM");
    await exitOf(child);
    assert.equal(/warning: .* reachable from the network/.test(err), c.warned, `${c.host}: ${err}`);
  }
});

test("SIGINT and SIGTERM stop the server within a second, whatever its clients do", async () => {
  for (const signal of ["SIGINT", "SIGTERM"]) {
    const s = await launch(["--host", "127.0.0.1", "--port", "0"]);
    assert.ok(s.child, s.stderr);
    const slow = await connect(s.port);
    slow.on("error", () => {});
    slow.write("POST /api/co2 HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100\r\n\r\n{");
    const idle = await connect(s.port);
    idle.on("error", () => {});
    await sleep(200);
    const exited = exitOf(s.child);
    s.child.kill(signal);
    const { code, ms } = await exited;
    slow.destroy();
    idle.destroy();
    assert.equal(code, 0, signal);
    assert.ok(ms < 1000, `${signal}: stopped after ${ms} ms`);
  }
});

test("memory returns near its start after a burst of large answers", { skip: sanitized && "sanitizers hold freed memory" }, async () => {
  const s = await launch(["--host", "127.0.0.1", "--port", "0"]);
  assert.ok(s.child, s.stderr);
  const rss = () => Number(readFileSync(`/proc/${s.child.pid}/status`, "utf8").match(/VmRSS:\s+(\d+) kB/)[1]) / 1024;
  try {
    const body = JSON.stringify(Array(10000).fill(JSON.parse(nacl(300))));
    const burst = async () => {
      const answers = await Promise.all(Array.from({ length: 32 }, async () => {
        const r = await fetch(`http://127.0.0.1:${s.port}/api/co2`,
          { method: "POST", headers: { "Content-Type": "application/json" }, body });
        return { status: r.status, length: (await r.json()).length };
      }));
      for (const a of answers) assert.deepEqual(a, { status: 200, length: 10000 });
    };
    const base = rss();
    await burst();
    await burst();
    // Freed blocks reach the system as the last answers' buffers go: allow a few seconds.
    let after = rss();
    for (let waited = 0; after >= base + 50 && waited < 5000; waited += 100) {
      await sleep(100);
      after = rss();
    }
    console.log(`server memory: ${base.toFixed(0)} MB at start, ${after.toFixed(0)} MB after two bursts`);
    assert.ok(after < base + 50, `${after.toFixed(0)} MB held after the bursts, ${base.toFixed(0)} MB before`);
  } finally {
    s.child.kill("SIGKILL");
  }
});

test("past --max-connections a connection is answered 503 and closed; served again once others close", async () => {
  const s = await launch(["--host", "127.0.0.1", "--port", "0", "--max-connections", "50"]);
  assert.ok(s.child, s.stderr);
  const held = [];
  try {
    for (let i = 0; i < 50; ++i) {
      const socket = await connect(s.port);
      socket.on("error", () => {});
      held.push(socket);
    }
    // The connections are counted as the server takes them: let it take the fifty.
    await sleep(300);
    const over = await new Promise((resolve) => {
      const socket = net.connect(s.port, "127.0.0.1");
      let received = "";
      socket.on("data", (c) => { received += c.toString("latin1"); });
      socket.on("error", () => resolve({ received, reset: true }));
      socket.on("close", () => resolve({ received, reset: false }));
    });
    assert.match(over.received, /^HTTP\/1\.1 503 /, JSON.stringify(over));
    assert.match(over.received, /too many connections/);
    for (const socket of held.splice(0, 10)) socket.destroy();
    await sleep(300);
    const socket = await connect(s.port);
    const answer = await new Promise((resolve) => {
      let received = "";
      socket.on("data", (c) => { received += c.toString("latin1"); if (received.includes("\r\n\r\n")) resolve(received); });
      socket.on("error", () => resolve(received));
      socket.write("GET /api/fields HTTP/1.1\r\nHost: localhost\r\n\r\n");
    });
    socket.destroy();
    assert.match(answer, /^HTTP\/1\.1 200 /);
  } finally {
    for (const socket of held) socket.destroy();
    s.child.kill("SIGKILL");
  }
});
