// SPDX-License-Identifier: MIT
// The npm package as a user gets it: `npm pack`, then installed into a new
// node project with the network out of reach, imported by its name and
// used there.
//   MIVO_TOOL=<mivo> MIVO_PACKAGE=<build/web/package> node --test install.test.mjs
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { inputs, picture, requireEnv, runTool } from "./fixtures.mjs";

function run(command, args, cwd) {
  const result = spawnSync(command, args, {
    cwd,
    encoding: "utf8",
    // No registry answers at this address: whatever tried to fetch would fail.
    env: { ...process.env, npm_config_registry: "http://127.0.0.1:9/", npm_config_audit: "false" },
  });
  assert.equal(result.status, 0, `${command} ${args.join(" ")}\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

test("the packed tarball installs offline into a new project and packs as the tool does", () => {
  const work = mkdtempSync(join(tmpdir(), "mivo-npm-"));
  try {
    const tarball = run("npm", ["pack", "--pack-destination", work], requireEnv("MIVO_PACKAGE"))
      .trim()
      .split("\n")
      .pop();
    const project = join(work, "consumer");
    mkdirSync(project);
    writeFileSync(
      join(project, "package.json"),
      JSON.stringify({ name: "consumer", private: true, type: "module" }),
    );
    run("npm", ["install", "--offline", "--no-fund", "--cache", join(work, "cache"), join(work, tarball)], project);
    const installed = join(project, "node_modules", "mivo");
    const manifest = JSON.parse(readFileSync(join(installed, "package.json"), "utf8"));
    assert.ok(existsSync(join(installed, manifest.types)));
    const [splash] = inputs.filter((input) => input.name === "splash.bmp");
    writeFileSync(join(work, splash.name), splash.bytes);
    writeFileSync(join(work, picture.name), picture.bytes);
    writeFileSync(
      join(project, "use.mjs"),
      [
        'import { readFileSync, writeFileSync } from "node:fs";',
        'import mivo, { encode, pack } from "mivo";',
        "const [file, image] = process.argv.slice(2);",
        'writeFileSync(file + ".enc", encode(new Uint8Array(readFileSync(file)), { best: true }));',
        'const packed = pack(new Uint8Array(readFileSync(image)), { image: "mono-pages", file: image });',
        'writeFileSync(image + ".h", packed.header);',
        "console.log(mivo.layouts.length);",
      ].join("\n"),
    );
    const path = (name) => join(work, name);
    assert.equal(run("node", ["use.mjs", path(splash.name), path(picture.name)], project).trim(), "13");
    assert.deepEqual(readFileSync(path(`${splash.name}.enc`)), runTool(splash, ["--best"]).enc);
    assert.deepEqual(readFileSync(path(`${picture.name}.h`)), runTool(picture, ["--image=mono-pages"]).h);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
