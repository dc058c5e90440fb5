// SPDX-License-Identifier: MIT
// The page in Debian's chromium, served on 127.0.0.1 and opened from its
// folder: files picked through the file input or dropped, every download
// equal to the native tool's file, --best and --name toggled, pictures in
// every layout with the preview's pixels, no console error, and the
// screenshot the README shows.
//   MIVO_TOOL=<mivo> MIVO_SITE=<build/web/site> MIVO_PACKAGE=<build/web/package>
//   MIVO_SCREENSHOT=<png> node --test browser.test.mjs
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";

import { chromium } from "playwright-core";

import {
  chromiumFlags,
  chromiumPath,
  inputs,
  picture,
  pictureArgs,
  pictureRuns,
  requireEnv,
  runTool,
  serve,
} from "./fixtures.mjs";

// The npm package reads the tool's preview PNG back into pixels.
const mivo = await import(pathToFileURL(join(requireEnv("MIVO_PACKAGE"), "index.js")).href);

const folder = mkdtempSync(join(tmpdir(), "mivo-page-"));
let browser;
let context;
let site;
const errors = [];
// Every address a page asked for that is neither the page's own nor data
// it made itself.
const foreign = [];

before(async () => {
  site = await serve(requireEnv("MIVO_SITE"));
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumFlags });
  context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1200, height: 900 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: site.url });
});

after(async () => {
  await browser?.close();
  site?.server.close();
  rmSync(folder, { recursive: true, force: true });
});

// A fresh tab of the page (chromium lets one tab download only ten
// files), served on 127.0.0.1 or at `url`.
async function open(url = site.url) {
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") {
      errors.push(message.text());
    }
  });
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("request", (request) => {
    const asked = request.url();
    if (![url.replace(/index\.html$/, ""), "blob:", "data:"].some((own) => asked.startsWith(own))) {
      foreign.push(asked);
    }
  });
  await page.goto(url);
  await page.waitForSelector("body[data-ready]");
  return page;
}

// Does `change` and waits until the page has packed again, with nothing
// more under way.
async function packs(page, change) {
  const before = await page.evaluate(() => Number(document.body.dataset.generation || 0));
  await change();
  await page.waitForFunction(
    (n) => Number(document.body.dataset.generation) > n && document.body.dataset.state === "done",
    before,
  );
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

const setName = (page, name) => packs(page, () => page.fill("#name", name));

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

// The RGBA pixels of the canvas in `figure` of the only section.
const canvasPixels = (page, figure) =>
  page
    .locator(`section.file .${figure} canvas`)
    .evaluate((c) => Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data));

// Sets the form's picture options to those of a run of pictureRuns, each
// change (and only a change) packing again.
async function choose(page, run) {
  const now = await page.evaluate(() => ({
    image: document.getElementById("image").value,
    threshold: Number(document.getElementById("threshold").value),
    invert: document.getElementById("invert").checked,
    dither: document.getElementById("dither").checked,
  }));
  const threshold = run.threshold === undefined ? 128 : run.threshold;
  if (now.image !== run.image) {
    await packs(page, () => page.selectOption("#image", run.image));
  }
  if (now.threshold !== threshold) {
    await packs(page, () => page.fill("#threshold", String(threshold)));
  }
  for (const option of ["invert", "dither"]) {
    if (now[option] !== Boolean(run[option])) {
      await packs(page, () => page.setChecked(`#${option}`, Boolean(run[option])));
    }
  }
}

test("a picture's downloads are the tool's, and its preview is the tool's --preview", async (t) => {
  for (const run of pictureRuns) {
    const args = pictureArgs(run);
    await t.test(args.join(" "), async () => {
      const page = await open();
      await pick(page, [picture]);
      await choose(page, run);
      await matchesTool(page, picture, args);
      const tool = runTool(picture, [...args, "--preview"]);
      const expected = mivo.pixels(new Uint8Array(tool.preview));
      const shown = page.locator("section.file .shown canvas");
      assert.deepEqual(
        [await shown.getAttribute("width"), await shown.getAttribute("height")],
        [String(expected.width), String(expected.height)],
      );
      assert.deepEqual(await canvasPixels(page, "shown"), Array.from(expected.rgba));
      await page.close();
    });
  }
});

// A number field set as a user types it and leaves it.
const setNumber = (page, id, value) =>
  packs(page, async () => {
    await page.fill(`#${id}`, value);
    await page.locator(`#${id}`).press("Tab");
  });

test("--piece and --band download the tool's files, and a band the tool refuses is refused", async () => {
  const page = await open();
  await pick(page, [inputs[2]]);
  await setNumber(page, "piece", "64");
  await matchesTool(page, inputs[2], ["--piece=64"]);
  await setNumber(page, "piece", "");
  await pick(page, [picture]);
  await packs(page, () => page.selectOption("#image", "mono-pages"));
  await setNumber(page, "band", "16");
  await matchesTool(page, picture, ["--image=mono-pages", "--band=16"]);
  await setNumber(page, "band", "4");
  assert.equal(
    await section(page, picture).locator(".failure").textContent(),
    "mivo: a band of 4 rows is no whole number of 8-row pages; 8 rows work",
  );
  await page.close();
});

test("the picture options are offered only where the tool takes them", async () => {
  const page = await open();
  const enabled = () =>
    page.evaluate(() =>
      ["threshold", "invert", "dither"].map((id) => !document.getElementById(id).disabled),
    );
  assert.deepEqual(await enabled(), [false, false, false]);
  for (const [layout, offered] of [
    ["mono-xbm", [true, true, true]],
    ["gray4", [false, true, true]],
    ["rgb565", [false, true, false]],
  ]) {
    await packs(page, () => page.selectOption("#image", layout));
    assert.deepEqual(await enabled(), offered, layout);
  }
  await page.close();
});

test("other bytes are shown as a bitmap of the width and layout asked for", async () => {
  const [random] = inputs.filter((input) => input.name === "random.bin");
  const page = await open();
  await pick(page, [random]);
  const decoded = new Uint8Array(runTool(random).dec);
  for (const [layout, width] of [["mono-rows", 128], ["gray4", 50], ["mono-pages", 33], ["rgb565be", 20]]) {
    await page.fill("section.file .bitmap .width", String(width));
    await page.selectOption("section.file .bitmap .layout", layout);
    await page.locator("section.file .bitmap .width").dispatchEvent("change");
    let height = 0;
    while (mivo.convertedSize(layout, width, height + 1) <= decoded.length) {
      ++height;
    }
    const size = mivo.convertedSize(layout, width, height);
    const expected = mivo.draw(decoded.subarray(0, size), { layout, width, height });
    assert.deepEqual(await canvasPixels(page, "bitmap"), Array.from(expected), layout);
  }
  await page.close();
});

test("a long listing shows its first lines, and copy and download give all of it", async () => {
  const big = { name: "big.bin", bytes: new Uint8Array(1 << 16).map((_, i) => (i * 7919) >>> 3) };
  const tool = runTool(big);
  const page = await open();
  await pick(page, [big]);
  const shown = await section(page, big).locator(".listing").textContent();
  const txt = tool.txt.toString("latin1");
  assert.ok(shown.length < txt.length);
  assert.ok(txt.startsWith(shown.slice(0, shown.lastIndexOf("\n0x") + 1)));
  assert.match(shown, /\.\.\. \d+ more lines: copy or download for all of them\n$/);
  for (const [kind, box] of [["txt", "copy-txt"], ["h", "copy-h"]]) {
    await section(page, big).locator(`.${box}`).click();
    await page.waitForFunction((b) => document.querySelector(`.${b}`).textContent === "Copied", box);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), tool[kind].toString("latin1"));
    assert.deepEqual(await download(page, big, kind), tool[kind]);
  }
  await page.close();
});

test("the page works opened from a folder, without a server", async () => {
  const [splash] = inputs.filter((input) => input.name === "splash.bmp");
  const page = await open(pathToFileURL(join(resolve(requireEnv("MIVO_SITE")), "index.html")).href);
  await pick(page, [splash]);
  assert.deepEqual(await download(page, splash, "enc"), runTool(splash).enc);
  await page.close();
});

test("a file that fails says why in its place, and the others are packed", async () => {
  const [text] = inputs.filter((input) => input.name === "alice-8k.txt");
  const page = await open();
  await pick(page, [text, picture]);
  await choose(page, { image: "mono-rows" });
  const tool = runTool(text, ["--image=mono-rows"]);
  assert.equal(tool.status, 1);
  assert.equal(tool.enc, undefined);
  assert.equal(
    await section(page, text).locator(".failure").textContent(),
    "mivo: not a PNG, BMP, GIF or JPEG file",
  );
  assert.equal(await section(page, text).locator("a").count(), 0);
  await matchesTool(page, picture, ["--image=mono-rows"]);
  await page.close();
});

test("files dropped on the page are packed as files picked", async () => {
  const page = await open();
  const dropped = inputs.slice(1, 3);
  const dataTransfer = await page.evaluateHandle((files) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of files) {
      transfer.items.add(new File([new Uint8Array(bytes)], name));
    }
    return transfer;
  }, dropped.map(({ name, bytes }) => ({ name, bytes: Array.from(bytes) })));
  await packs(page, () => page.dispatchEvent("#drop", "drop", { dataTransfer }));
  for (const input of dropped) {
    assert.deepEqual(await download(page, input, "enc"), runTool(input).enc, input.name);
  }
  await page.close();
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
  const page = await open();
  await pick(page, [picture]);
  await choose(page, { image: "mono-pages" });
  const stream = runTool(picture, ["--image=mono-pages"]).enc.length;
  const rows = page.locator("section.file .cost tbody tr");
  assert.ok((await rows.count()) > 0);
  for (const row of await rows.all()) {
    const [, flash, decode] = await row.locator("td").allTextContents();
    assert.equal(flash, `${stream + Number(decode.split(" / ")[0])} bytes`);
  }
  const screenshot = process.env.MIVO_SCREENSHOT;
  if (screenshot) {
    await page.screenshot({ path: screenshot, fullPage: true });
  }
  await page.close();
});

test("an option applies as it is typed, and a link being pressed is not replaced under it", async () => {
  const page = await open();
  await pick(page, [picture]);
  await choose(page, { image: "mono-rows" });
  // Typed key by key, never leaving the box: a number the tool refuses
  // is refused in its words, and an empty box packs nothing.
  await page.locator("#threshold").selectText();
  const refused = runTool(picture, ["--image=mono-rows", "--threshold=300"]);
  assert.equal(refused.status, 1);
  await page.keyboard.type("300");
  await page.waitForFunction(
    (line) => document.getElementById("message").textContent === line && document.body.dataset.state === "done",
    refused.stdout.split("\n")[0],
  );
  assert.equal(await page.locator("section.file").count(), 0);
  await page.locator("#threshold").selectText();
  await page.keyboard.press("Backspace");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "done");
  await page.keyboard.type("60");
  await page.waitForFunction(
    () =>
      document.body.dataset.state === "done" &&
      document.querySelector("section.file .header").textContent.includes("threshold 60"),
  );
  assert.equal(await page.evaluate(() => document.activeElement.id), "threshold");
  const typed = ["--image=mono-rows", "--threshold=60"];
  await matchesTool(page, picture, typed);
  // A change that comes while the pointer presses a link packs again, but
  // what it packed waits until the click has been given.
  const link = section(page, picture).locator("a.h");
  const box = await link.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  const generation = await page.evaluate(() => document.body.dataset.generation);
  await page.evaluate(() => {
    const invert = document.getElementById("invert");
    invert.checked = true;
    invert.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await page.waitForSelector("body[data-held]");
  assert.equal(await page.evaluate(() => document.body.dataset.generation), generation);
  const [file] = await Promise.all([page.waitForEvent("download"), page.mouse.up()]);
  assert.deepEqual(readFileSync(await file.path()), runTool(picture, typed).h);
  await page.waitForFunction(
    (n) => document.body.dataset.generation !== n && document.body.dataset.state === "done",
    generation,
  );
  await matchesTool(page, picture, [...typed, "--invert"]);
  await page.close();
});

test("at a phone's width the page scrolls only down, and the boxes take the width", async () => {
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await phone.newPage();
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(site.url);
  await page.waitForSelector("body[data-ready]");
  const text = inputs.find((input) => input.name === "alice-8k.txt");
  await pick(page, [text, picture]);
  const layout = () =>
    page.evaluate(() => {
      const width = (selector) => [...document.querySelectorAll(selector)].map((e) => e.getBoundingClientRect().width);
      const right = Math.max(...[...document.querySelectorAll("body *")].map((e) => e.getBoundingClientRect().right));
      return {
        client: document.documentElement.clientWidth,
        scroll: document.documentElement.scrollWidth,
        right,
        boxes: [...width("section.file .listing"), ...width("section.file .header")],
        costs: width("section.file .cost"),
        main: document.getElementById("results").getBoundingClientRect().width,
      };
    });
  for (const run of [{}, { image: "mono-pages" }]) {
    if (run.image) {
      await choose(page, run);
    }
    const seen = await layout();
    assert.equal(seen.client, 390);
    assert.ok(seen.scroll <= seen.client, `the page scrolls sideways: ${seen.scroll} > ${seen.client}`);
    assert.ok(seen.right <= seen.client, `an element reaches ${seen.right} px`);
    assert.ok(seen.boxes.length >= 2);
    for (const width of [...seen.boxes, ...seen.costs]) {
      assert.ok(width >= seen.main - 1 && width <= seen.main + 1, `a box ${width} px wide of ${seen.main}`);
    }
  }
  await phone.close();
});

test("a large file packs off the page: it answers while the pack is held, and Stop ends it", async () => {
  const big = { name: "large.bin", bytes: new Uint8Array(32 << 20).map((_, i) => (i * 7919) >>> 5) };
  const page = await open();
  // The test holds the page's worker where it is by pausing it in the
  // debugger, once the worker has said which phase it is in: the pack is
  // then under way for as long as the test wants.
  const cdp = await context.newCDPSession(page);
  const workers = [];
  const arrived = [];
  cdp.on("Target.attachedToTarget", ({ sessionId, targetInfo }) => {
    if (targetInfo.type === "worker") {
      workers.push({ sessionId, gone: false });
      arrived.splice(0).forEach((resolve) => resolve());
    }
  });
  cdp.on("Target.detachedFromTarget", ({ sessionId }) => {
    workers.filter((w) => w.sessionId === sessionId).forEach((w) => (w.gone = true));
  });
  const paused = new Map();
  cdp.on("Target.receivedMessageFromTarget", ({ sessionId, message }) => {
    if (JSON.parse(message).method === "Debugger.paused") {
      paused.get(sessionId)?.();
    }
  });
  await cdp.send("Target.setAutoAttach", { autoAttach: true, waitForDebuggerOnStart: false, flatten: false });
  const gone = async (worker) => {
    while (!worker.gone) {
      await new Promise((resolve) => cdp.once("Target.detachedFromTarget", resolve));
    }
  };
  // The worker that packs now: one the test has not held before.
  const held = new Set();
  const newest = async () => {
    while (workers.length === 0 || workers.at(-1).gone || held.has(workers.at(-1))) {
      await new Promise((resolve) => arrived.push(resolve));
    }
    return workers.at(-1);
  };
  async function hold() {
    await page.waitForFunction(() => document.body.dataset.phase === "encode");
    const worker = await newest();
    held.add(worker);
    const stopped = new Promise((resolve) => paused.set(worker.sessionId, resolve));
    for (const [id, method] of [[1, "Debugger.enable"], [2, "Debugger.pause"]]) {
      await cdp.send("Target.sendMessageToTarget", {
        sessionId: worker.sessionId,
        message: JSON.stringify({ id, method }),
      });
    }
    await stopped;
    return worker;
  }
  const path = join(folder, big.name);
  writeFileSync(path, big.bytes);
  await page.setInputFiles("#files", [path]);
  const first = await hold();
  const state = () =>
    page.evaluate(() => ({
      state: document.body.dataset.state,
      progress: !document.getElementById("progress").hidden,
      what: document.querySelector("#progress .what").textContent,
      value: document.querySelector("#progress progress").value,
      sections: document.querySelectorAll("section.file").length,
    }));
  assert.deepEqual(await state(), { state: "packing", progress: true, what: "packing large.bin", value: 2 / 6, sections: 0 });
  // The page answers typing while its pack is held: it packs again with
  // the new name, in a new worker, and ends the one it held.
  await page.fill("#name", "large_asset");
  const second = await hold();
  assert.notEqual(second.sessionId, first.sessionId);
  await gone(first);
  await page.click("#stop");
  await page.waitForSelector("body[data-state=stopped]");
  assert.deepEqual(await state(), { state: "stopped", progress: false, what: "packing large.bin", value: 2 / 6, sections: 0 });
  assert.match(await page.locator("#message").textContent(), /^Stopped/);
  await gone(second);
  // A small file then packs as ever.
  const [splash] = inputs.filter((input) => input.name === "splash.bmp");
  await page.fill("#name", "");
  await pick(page, [splash]);
  assert.deepEqual(await download(page, splash, "enc"), runTool(splash).enc);
  await page.close();
});

test("the page runs without a console error, and fetches nothing from elsewhere", () => {
  assert.deepEqual(errors, []);
  assert.deepEqual(foreign, []);
});
