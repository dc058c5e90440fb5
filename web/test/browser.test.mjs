// SPDX-License-Identifier: MIT
// The page in Debian's chromium, served on 127.0.0.1: files picked through
// the file input, every download equal to the native tool's file, --best
// and --name toggled, the preview's pixels, no console error, and the
// screenshot the README shows.
//   MIVO_TOOL=<mivo> MIVO_SITE=<build/web/site> MIVO_SCREENSHOT=<png> node --test browser.test.mjs
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { chromiumFlags, chromiumPath, inputs, requireEnv, runTool, serve } from "./fixtures.mjs";

const folder = mkdtempSync(join(tmpdir(), "mivo-page-"));
let browser;
let context;
let site;
const errors = [];

before(async () => {
  site = await serve(requireEnv("MIVO_SITE"));
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumFlags });
  context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 900 } });
});

after(async () => {
  await browser?.close();
  site?.server.close();
  rmSync(folder, { recursive: true, force: true });
});

// A fresh tab of the page: chromium lets one tab download only ten files.
async function open() {
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") {
      errors.push(message.text());
    }
  });
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  await page.waitForSelector("body[data-ready]");
  return page;
}

// Does `change` and waits until the page has packed again.
async function packs(page, change) {
  const before = await page.evaluate(() => Number(document.body.dataset.generation || 0));
  await change();
  await page.waitForFunction((n) => Number(document.body.dataset.generation) > n, before);
}

// Picks the inputs through the file input and waits for their sections.
async function pick(page, files) {
  const paths = files.map((input) => {
    const path = join(folder, input.name);
    writeFileSync(path, input.bytes);
    return path;
  });
  await packs(page, () => page.setInputFiles("#files", paths));
}

const setName = (page, name) =>
  packs(page, async () => {
    await page.fill("#name", name);
    // Leaving the field commits it, as a user's tab does.
    await page.locator("#name").press("Tab");
  });

const section = (page, input) => page.locator(`section.file[data-file="${input.name}"]`);

// The bytes of the download behind the link of the file `name`.
async function download(page, input, kind) {
  const name = `${input.name}.${kind}`;
  const link = section(page, input).locator(`a.${kind}`);
  assert.equal(await link.getAttribute("download"), name);
  const [file] = await Promise.all([page.waitForEvent("download"), link.click()]);
  return readFileSync(await file.path());
}

async function matchesTool(page, input, options) {
  const tool = runTool(input, options);
  for (const kind of ["enc", "txt", "h"]) {
    assert.deepEqual(await download(page, input, kind), tool[kind], `${input.name}.${kind}`);
  }
  const shown = section(page, input);
  assert.match(await shown.locator(".round-trip").textContent(), /^Round trip checked/);
  assert.equal(await shown.locator(".listing").textContent(), tool.txt.toString("latin1"));
  assert.equal(await shown.locator(".header").textContent(), tool.h.toString("latin1"));
}

test("every download is the tool's file, with and without --best", async (t) => {
  for (const input of inputs) {
    await t.test(input.name, async () => {
      const page = await open();
      await pick(page, inputs);
      assert.equal(await page.locator("section.file").count(), inputs.length);
      await matchesTool(page, input, []);
      await packs(page, () => page.check("#best"));
      await matchesTool(page, input, ["--best"]);
      await page.close();
    });
  }
});

test("--name names the array of one file, and is refused for several", async () => {
  const [splash] = inputs.filter((input) => input.name === "splash.bmp");
  const page = await open();
  await pick(page, [splash]);
  await setName(page, "boot_logo");
  assert.deepEqual(await download(page, splash, "h"), runTool(splash, ["--name=boot_logo"]).h);
  await pick(page, inputs.slice(0, 2));
  assert.equal(await page.locator("#message").textContent(), "mivo: --name names the array of one NAME");
  assert.equal(await page.locator("section.file").count(), 0);
  await setName(page, "int");
  assert.match(await page.locator("#message").textContent(), /^mivo: 'int' cannot name the array/);
  await setName(page, "");
  assert.equal(await page.locator("section.file").count(), 2);
  assert.equal(await page.locator("#message").isHidden(), true);
  await page.close();
});

test("the cost on the chip adds the stream to each target's decoder", async () => {
  const [splash] = inputs.filter((input) => input.name === "splash.bmp");
  const page = await open();
  await pick(page, [splash]);
  const stream = runTool(splash).enc.length;
  const rows = page.locator("section.file .cost tbody tr");
  assert.ok((await rows.count()) > 0);
  for (const row of await rows.all()) {
    const [, flash, decode] = await row.locator("td").allTextContents();
    assert.equal(flash, `${stream + Number(decode.split(" / ")[0])} bytes`);
  }
  const screenshot = process.env.MIVO_SCREENSHOT;
  if (screenshot) {
    await page.screenshot({ path: screenshot });
  }
  await page.close();
});

test("the page runs without a console error", () => {
  assert.deepEqual(errors, []);
});
