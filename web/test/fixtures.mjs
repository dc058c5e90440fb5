// SPDX-License-Identifier: MIT
// What the web tests share: the table of inputs, the native tool's files
// for them, and the page served on 127.0.0.1.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

// The same bytes on every run: a linear congruential generator.
function random(n, seed) {
  const bytes = new Uint8Array(n);
  let x = seed >>> 0;
  for (let i = 0; i < n; ++i) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}

// Named as a user would name them: each name also names the array.
export const inputs = [
  { name: "empty.bin", bytes: new Uint8Array(0) },
  { name: "one.bin", bytes: Uint8Array.of(0x41) },
  { name: "alice-8k.txt", bytes: readFileSync(join(root, "bench/data/alice-8k.txt")) },
  { name: "random.bin", bytes: random(3000, 7) },
  { name: "splash.bmp", bytes: readFileSync(join(root, "examples/data/splash.bmp")) },
];

// A picture, and the options of the picture stage to try it with: every
// layout once, and each option where it applies.
export const picture = { name: "splash.png", bytes: readFileSync(join(root, "examples/data/splash.png")) };
export const layouts = ["mono-rows", "mono-xbm", "mono-pages", "gray4", "rgb565", "rgb565be", "rgb332"];
export const pictureRuns = [
  ...layouts.map((layout) => ({ image: layout })),
  { image: "mono-pages", threshold: 60, invert: true },
  { image: "mono-rows", dither: true },
  { image: "gray4", dither: true, invert: true },
  { image: "gray2", dither: true },
  { image: "indexed2", dither: true },
  { image: "bwr", threshold: "auto" },
  { image: "mono-rows", threshold: "auto", alpha: 1, background: "white" },
  { image: "rgb565", alpha: 8 },
  { image: "rgb565be", background: "#3366cc" },
];

// The tool's options for a run of pictureRuns.
export const pictureArgs = (run) => [
  `--image=${run.image}`,
  ...(run.threshold === undefined ? [] : [`--threshold=${run.threshold}`]),
  ...(run.invert ? ["--invert"] : []),
  ...(run.dither ? ["--dither"] : []),
  ...(run.alpha === 8 ? ["--alpha=8"] : run.alpha ? ["--alpha"] : []),
  ...(run.background === undefined ? [] : [`--background=${run.background}`]),
];

export function requireEnv(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set`);
  }
  return value;
}

// Runs `mivo -q --header ...options NAME` on a copy of the input in a
// folder of its own; the files it wrote, by suffix, and its exit status
// and output.
export function runTool(input, options = []) {
  const folder = mkdtempSync(join(tmpdir(), "mivo-web-"));
  try {
    const path = join(folder, input.name);
    writeFileSync(path, input.bytes);
    const run = spawnSync(requireEnv("MIVO_TOOL"), ["-q", "--header", ...options, input.name], {
      cwd: folder,
      encoding: "latin1",
    });
    const take = (suffix) => {
      try {
        return readFileSync(`${path}${suffix}`);
      } catch {
        return undefined;
      }
    };
    return {
      status: run.status,
      stdout: run.stdout,
      enc: take(".enc"),
      txt: take(".txt"),
      h: take(".h"),
      dec: take(".dec"),
      preview: take(".preview.png"),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
};

// Serves the folder `site` on 127.0.0.1 at a free port; resolves to the
// server and its address.
export function serve(folder) {
  const site = resolve(folder);
  const server = createServer((request, response) => {
    const path = normalize(join(site, decodeURIComponent(new URL(request.url, "http://h").pathname)));
    const file = path.endsWith(sep) ? join(path, "index.html") : path;
    if (!file.startsWith(site)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

// Debian's chromium on the PATH, never a browser of Playwright's own.
export function chromiumPath() {
  for (const folder of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(folder, name);
      if (spawnSync(candidate, ["--version"]).status === 0) {
        return candidate;
      }
    }
  }
  return undefined;
}

export const chromiumFlags = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];
