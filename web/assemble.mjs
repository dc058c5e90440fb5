// SPDX-License-Identifier: MIT
// Lays out the page (build/web/site) and the npm package
// (build/web/package) around the WebAssembly module:
//   node assemble.mjs WASM FIGURES VERSION SITE PACKAGE
// FIGURES is the footprint script's table (target, call, code bytes, RAM
// bytes, tab-separated), from which the page shows the cost on the chip.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [wasmPath, figuresPath, version, site, pkg] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const read = (name) => readFileSync(join(here, name), "utf8");
const fail = (message) => {
  console.error(`assemble.mjs: ${message}`);
  process.exit(1);
};

// The calls the page prices, on every target the table has.
const priced = ["mivo_decode", "decode_step"];
let figures;
try {
  figures = readFileSync(figuresPath, "utf8");
} catch {
  fail(`no footprint figures at ${figuresPath}: scripts/footprint.sh writes them`);
}
const rows = figures
  .split("\n")
  .map((line) => line.split("\t"))
  .filter((cells) => cells.length === 4 && /^\d+$/.test(cells[2]) && /^\d+$/.test(cells[3]))
  .map(([target, call, code, ram]) => ({ target, call, code: Number(code), ram: Number(ram) }))
  .filter((row) => priced.includes(row.call));
const targets = [...new Set(rows.map((row) => row.target))];
for (const target of targets) {
  for (const call of priced) {
    if (!rows.some((row) => row.target === target && row.call === call)) {
      fail(`${figuresPath} has no figures of ${call} on ${target}`);
    }
  }
}
if (targets.length === 0) {
  fail(`${figuresPath} has no figures of ${priced.join(" or ")}`);
}

const manifest = JSON.parse(read("package.json"));
if (manifest.version !== version) {
  fail(`web/package.json says version ${manifest.version}, the project ${version}`);
}

const core = read("lib/core.js");
const wasm = readFileSync(wasmPath);

// The package's exports are the names of the calls core.js binds, its one
// list of them; the type declarations must declare each, and no other.
const mivoInstantiate = new Function(`${core}\nreturn mivoInstantiate;`)();
const names = Object.keys((await mivoInstantiate(wasm)).api);
const types = read("index.d.ts");
const declared = [...types.matchAll(/^export (?:function|const) (\w+)/gm)].map((m) => m[1]);
const missing = names.filter((name) => !declared.includes(name));
const extra = declared.filter((name) => !names.includes(name));
if (missing.length > 0 || extra.length > 0) {
  fail(`index.d.ts declares ${extra.join(", ") || "nothing"} beyond core.js's calls and misses ${missing.join(", ") || "none"}`);
}

mkdirSync(site, { recursive: true });
for (const file of ["index.html", "page.js", "style.css"]) {
  copyFileSync(join(here, "page", file), join(site, file));
}
// The calls and the worker's body, each a function whose text also makes
// the worker's script.
writeFileSync(
  join(site, "mivo.js"),
  `(() => {\nfunction mivoCore() {\n${core}\nreturn mivoInstantiate;\n}\n` +
    `function mivoWorker(mivoInstantiate) {\n${read("lib/worker.js")}}\n` +
    `${read("lib/page-tail.js")}})();\n`,
);
writeFileSync(join(site, "mivo-wasm.js"), `globalThis.mivoWasm = "${wasm.toString("base64")}";\n`);
writeFileSync(
  join(site, "footprint.js"),
  `// From footprint/figures.tsv, written by scripts/footprint.sh.\n` +
    `globalThis.mivoFootprint = ${JSON.stringify(rows, null, 1)};\n`,
);

mkdirSync(pkg, { recursive: true });
writeFileSync(
  join(pkg, "index.js"),
  `${core}\n${read("lib/module-tail.js")}export const { ${names.join(", ")} } = mivo;\n`,
);
copyFileSync(wasmPath, join(pkg, "mivo.wasm"));
writeFileSync(
  join(pkg, "index.d.ts"),
  `${types}\n/** Every call above, as one object. */\ndeclare const mivo: {\n` +
    names.map((name) => `  readonly ${name}: typeof ${name};\n`).join("") +
    `};\nexport default mivo;\n`,
);
copyFileSync(join(here, "README.md"), join(pkg, "README.md"));
copyFileSync(join(here, "..", "LICENSE"), join(pkg, "LICENSE"));
// What a consumer installs needs none of the tests' tools.
delete manifest.devDependencies;
delete manifest.scripts;
writeFileSync(join(pkg, "package.json"), `${JSON.stringify(manifest, null, 2)}\n`);
