// SPDX-License-Identifier: MIT
// Encode and decode speed of the page's module in chromium against the
// native codec (mivo_bench, the same one-shot calls) on the same 1 MiB
// input, side by side on this machine, and the time from picking that
// file to its listing on the page. Prints a Markdown table; timed, so not
// a test.
//   MIVO_SITE=<build/web/site> MIVO_BENCH=<mivo_bench> node speed.mjs
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { chromium } from "playwright-core";

import { chromiumFlags, chromiumPath, inputs, requireEnv, serve } from "./fixtures.mjs";

// 1 MiB of English text: the 8 KB sample 128 times.
const [text] = inputs.filter((input) => input.name === "alice-8k.txt");
const input = Buffer.concat(Array(128).fill(text.bytes)).subarray(0, 1 << 20);
const work = mkdtempSync(join(tmpdir(), "mivo-speed-"));
const file = join(work, "text-1mib.txt");
writeFileSync(file, input);

function native() {
  const run = spawnSync(
    requireEnv("MIVO_BENCH"),
    [`--file=${file}`, "--benchmark_filter=^mivo_(en|de)code/", "--benchmark_format=json",
      "--benchmark_min_time=1", "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
    { encoding: "utf8", maxBuffer: 1 << 26 },
  );
  if (run.status !== 0) {
    throw new Error(`mivo_bench failed: ${run.stderr}`);
  }
  const rate = (call) =>
    JSON.parse(run.stdout).benchmarks.find(
      (b) => b.name.startsWith(`mivo_${call}/`) && b.name.includes("text-1mib") && b.aggregate_name === "median",
    ).bytes_per_second;
  return { encode: rate("encode"), decode: rate("decode") };
}

const site = await serve(requireEnv("MIVO_SITE"));
const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumFlags });
try {
  const page = await browser.newPage();
  await page.goto(site.url);
  await page.waitForSelector("body[data-ready]");
  const browserRates = await page.evaluate(async (base64) => {
    const mivo = await globalThis.mivoReady;
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    // Three runs of at least a second; the median.
    const rate = (call) => {
      const rates = [];
      for (let r = 0; r < 3; ++r) {
        let n = 0;
        const start = performance.now();
        let elapsed = 0;
        do {
          call();
          ++n;
          elapsed = performance.now() - start;
        } while (elapsed < 1000);
        rates.push((n * bytes.length) / (elapsed / 1000));
      }
      return rates.sort((a, b) => a - b)[1];
    };
    const stream = mivo.encode(bytes);
    return {
      encode: rate(() => mivo.encode(bytes)),
      decode: rate(() => mivo.decode(stream, { size: bytes.length })),
    };
  }, input.toString("base64"));

  // From picking the file to its listing on screen, on a fresh page each
  // time; the median of five.
  const times = [];
  for (let r = 0; r < 5; ++r) {
    await page.goto(site.url);
    await page.waitForSelector("body[data-ready]");
    const start = performance.now();
    await page.setInputFiles("#files", file);
    await page.waitForFunction(() => document.querySelector("section.file .listing")?.textContent.length > 0);
    // The listing is on screen once the frame after it is drawn.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    times.push(performance.now() - start);
  }
  const pickToListing = times.sort((a, b) => a - b)[2];

  const nativeRates = native();
  const mb = (rate) => (rate / (1 << 20)).toFixed(1);
  const lines = [
    "| 1 MiB of text | chromium, MiB/s | native, MiB/s | chromium / native |",
    "|---|---|---|---|",
  ];
  for (const call of ["encode", "decode"]) {
    lines.push(
      `| \`mivo_${call}\` | ${mb(browserRates[call])} | ${mb(nativeRates[call])} | ${(browserRates[call] / nativeRates[call]).toFixed(2)} |`,
    );
  }
  lines.push("", `From picking the file to its listing on screen: ${Math.round(pickToListing)} ms.`);
  console.log(lines.join("\n"));
} finally {
  await browser.close();
  site.server.close();
  rmSync(work, { recursive: true, force: true });
}
