// Shared by the web tests: the programs under test (from the environment CTest sets), a
// server started on a free loopback port, Debian's chromium driven by playwright-core, and
// the console program run with piped input.

import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const webProgram = process.env.KARVENTOLUMIS_WEB;
export const consoleProgram = process.env.KARVENTOLUMIS_CONSOLE;
export const batchProgram = process.env.KARVENTOLUMIS_BATCH;
export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

// Starts karventolumis-web on 127.0.0.1 with a port the system picks; resolves to its base
// URL once it has printed the address, and to a stop function.
export function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(webProgram, ["--host", "127.0.0.1", "--port", "0"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    const timer = setTimeout(() => { child.kill("SIGKILL"); reject(new Error("server did not start")); }, 10000);
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error(`server exited with ${code}: ${out}`)));
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (!m) return;
      clearTimeout(timer);
      child.removeAllListeners("exit");
      const stop = () => new Promise((done) => {
        if (child.exitCode !== null) return done(child.exitCode);
        child.on("exit", (code, signal) => done(code ?? signal));
        child.kill("SIGTERM");
      });
      resolve({ base: `http://127.0.0.1:${m[1]}`, stop, child });
    });
  });
}

// Ends a browser test as skipped (exit 77, which CTest reports as skipped) when
// playwright-core is not installed.
export async function exitUnlessPlaywright() {
  try {
    await import("playwright-core");
  } catch {
    console.log("SKIPPED: playwright-core is not installed (run npm ci at the top of the repository)");
    process.exit(77);
  }
}

// Chromium with a fresh profile; nothing in the background reaches the network. `args`:
// more command-line switches (a host resolver rule).
export async function launchBrowser(args = []) {
  const { chromium } = await import("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "karventolumis-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1100, height: 1300 },
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--no-proxy-server", ...args],
  });
  const close = async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); };
  return { context, close };
}

// The molality the console prints for one point of a function: the last field of its result
// line, as printed (".9356", "1.0446").
export function consoleMolality(func, inputs) {
  const lines = func === 3
    ? ["3", inputs.slice(0, 2).join(" "), inputs.slice(2).join(" ")]
    : [String(func), inputs.join(" ")];
  const run = spawnSync(consoleProgram, [], { input: lines.join("\n") + "\n", encoding: "latin1" });
  const out = run.stdout.split(/\r?\n/);
  const header = out.findIndex((l) => l.includes("mCO2(m)"));
  if (header < 0) throw new Error(`no result from the console for ${lines.join(" / ")}:\n${run.stdout}`);
  return out[header + 1].trim().split(/\s+/).at(-1);
}

// The console's whole output for the piped lines, its records joined: a text cut into two
// records of 79 characters reads whole again.
export function consoleOutput(lines) {
  const run = spawnSync(consoleProgram, [], { input: lines.join("\n") + "\n", encoding: "latin1" });
  return run.stdout;
}

export function runBatch(csvText) {
  const run = spawnSync(batchProgram, ["-"], { input: csvText, encoding: "utf8" });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}
