// The picture of the page in docs/web.md: the calculator at 1280 px with the point 5 °C,
// 2 MPa in 1 mol/kg NaCl, its isotherm fitted to it and the point marked. The page files it
// was taken of are recorded beside it by their hash, so that the page test finds a picture
// older than the page.
//
//   KARVENTOLUMIS_WEB=build/karventolumis-web node tests/web/web_screenshot.mjs [PHONE.png]
//
// writes docs/web_calculator.png and docs/web_calculator.png.sha256; with a file name, also
// the same page at a phone's 390 px into that file.

import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const screenshotPath = join(root, "docs", "web_calculator.png");
export const screenshotHashPath = `${screenshotPath}.sha256`;
const pageFiles = ["index.html", "app.js", "style.css"];

// The hash of the page's files, each named, in one line as recorded.
export function pageFilesHash() {
  const hash = createHash("sha256");
  for (const name of pageFiles) {
    hash.update(`${name}\n`);
    hash.update(readFileSync(join(root, "web", "assets", name)));
  }
  return `${hash.digest("hex")}  web/assets/{${pageFiles.join(",")}}\n`;
}

// The page at `width` with the point typed in °C and MPa, once its result and curve are shown.
export async function pageAtPoint(browser, base, width) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 1300 });
  page.on("pageerror", (e) => { throw e; });
  await page.goto(`${base}/`);
  await page.waitForSelector("body[data-ready]");
  await page.selectOption("#T-unit", "T_C");
  await page.selectOption("#P-unit", "P_MPa");
  await page.waitForSelector("#point-form:not([data-busy])");
  await page.fill("#T", "5");
  await page.fill("#P", "2");
  await page.fill("#m_NaCl", "1");
  await page.waitForSelector("#point-form:not([data-busy])");
  await page.waitForSelector("#curve-form:not([data-busy])");
  await page.waitForSelector("#chart canvas");
  return page;
}

// The form, the result and the curve; the accuracy table below them is left out.
async function shoot(page, path) {
  const { bottom, width } = await page.evaluate(() => ({
    bottom: document.querySelector("#curves").getBoundingClientRect().bottom + window.scrollY,
    width: document.documentElement.clientWidth,
  }));
  await page.screenshot({ path, fullPage: true, clip: { x: 0, y: 0, width, height: Math.ceil(bottom) + 16 } });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { startServer, launchBrowser } = await import("./web_support.mjs");
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    await shoot(await pageAtPoint(browser, server.base, 1280), screenshotPath);
    writeFileSync(screenshotHashPath, pageFilesHash());
    if (process.argv[2]) await shoot(await pageAtPoint(browser, server.base, 390), process.argv[2]);
  } finally {
    await browser.close();
    await server.stop();
  }
}
