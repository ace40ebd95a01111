// How long a single point and a curve wait while other clients post bodies of 10,000
// points: the web server's fairness, measured rather than tested. Each program named on the
// command line (builds of karventolumis-web) is started on a free loopback port in turn, a
// round each, the rounds interleaved; in each round a single point and a curve are asked
// one after the other, first with no other load, then while `bulk` clients each post a
// 10,000-point body again and again. Prints p50, p99 and max of each. Bounded: `samples`
// requests of each kind a round, `rounds` rounds, and the bulk clients stop with the round.
//
//   node bench/web_fairness.mjs [--rounds 3] [--samples 200] [--bulk 6] PROGRAM...

import { spawn } from "node:child_process";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [value] = args.splice(at, 2).slice(1);
  return Number(value);
};
const rounds = option("--rounds", 3);
const samples = option("--samples", 200);
const bulkClients = option("--bulk", 6);
const programs = args;
if (programs.length === 0) {
  console.error("usage: node bench/web_fairness.mjs [--rounds N] [--samples N] [--bulk N] PROGRAM...");
  process.exit(2);
}

function start(program) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ["--host", "127.0.0.1", "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.on("error", reject);
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, base: `http://127.0.0.1:${m[1]}` });
    });
  });
}

const json = { "Content-Type": "application/json" };
const point = JSON.stringify({ function: 1, T_K: "323.15", P_bar: "100", m_NaCl: "1" });
// Some 600 KB: within the 1 MiB a body may have.
const bulkBody = JSON.stringify(Array.from({ length: 10000 }, (_, i) => (
  { function: 1, T_K: String(280 + (i % 200)), P_bar: String(1 + (i % 900)), m_NaCl: "1" })));
if (bulkBody.length > 1024 * 1024) throw new Error("the bulk body is past the server's limit");
const curveQuery = "/api/curve?function=1&T_K=323.15&m_NaCl=1&P_bar=1:1000:10";

async function timed(request) {
  const begin = performance.now();
  const r = await request();
  await r.arrayBuffer();
  if (r.status !== 200) throw new Error(`status ${r.status}`);
  return performance.now() - begin;
}

async function latencies(base) {
  const single = [];
  const curve = [];
  for (let i = 0; i < samples; ++i) {
    single.push(await timed(() => fetch(`${base}/api/co2`, { method: "POST", headers: json, body: point })));
    curve.push(await timed(() => fetch(`${base}${curveQuery}`)));
  }
  return { single, curve };
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const figures = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return `p50 ${quantile(s, 0.5).toFixed(1)} ms, p99 ${quantile(s, 0.99).toFixed(1)} ms, max ${s.at(-1).toFixed(1)} ms`;
};

const results = new Map(programs.map((p) => [p, { quiet: { single: [], curve: [] }, loaded: { single: [], curve: [] }, bulk: 0, bulkSeconds: 0 }]));
for (let round = 0; round < rounds; ++round) {
  for (const program of programs) {
    const { child, base } = await start(program);
    const r = results.get(program);
    const quiet = await latencies(base);
    r.quiet.single.push(...quiet.single);
    r.quiet.curve.push(...quiet.curve);
    let running = true;
    const bulk = Array.from({ length: bulkClients }, async () => {
      while (running) {
        const answer = await fetch(`${base}/api/co2`, { method: "POST", headers: json, body: bulkBody });
        await answer.arrayBuffer();
        if (answer.status !== 200) throw new Error(`a bulk body was answered ${answer.status}`);
        ++r.bulk;
      }
    });
    await new Promise((done) => setTimeout(done, 500));  // the bulk clients under way
    const bulkStart = performance.now();
    const bulkBefore = r.bulk;
    const loaded = await latencies(base);
    r.loaded.single.push(...loaded.single);
    r.loaded.curve.push(...loaded.curve);
    running = false;
    await Promise.all(bulk);
    r.bulkSeconds += (performance.now() - bulkStart) / 1000;
    r.bulkCounted = (r.bulkCounted ?? 0) + r.bulk - bulkBefore;
    child.kill("SIGTERM");
    await new Promise((done) => child.on("exit", done));
  }
}
for (const [program, r] of results) {
  console.log(program);
  console.log(`  single point, alone:              ${figures(r.quiet.single)}`);
  console.log(`  single point, ${bulkClients} bulk clients:    ${figures(r.loaded.single)}`);
  console.log(`  curve of 100 points, alone:       ${figures(r.quiet.curve)}`);
  console.log(`  curve of 100 points, bulk:        ${figures(r.loaded.curve)}`);
  console.log(`  10,000-point bodies answered a second meanwhile: ${(r.bulkCounted / r.bulkSeconds).toFixed(1)}`);
}
