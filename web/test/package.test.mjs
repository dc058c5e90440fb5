// SPDX-License-Identifier: MIT
// The npm package against the native tool: every function's bytes equal
// the file the tool writes for the same input and options.
//   MIVO_TOOL=<mivo> MIVO_PACKAGE=<build/web/package> node --test package.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { inputs, picture, pictureArgs, pictureRuns, requireEnv, runTool } from "./fixtures.mjs";

const mivo = await import(pathToFileURL(join(requireEnv("MIVO_PACKAGE"), "index.js")).href);
const text = (bytes) => Buffer.from(bytes).toString("latin1");

for (const best of [false, true]) {
  test(`every call writes the tool's bytes${best ? " with --best" : ""}`, async (t) => {
    for (const input of inputs) {
      await t.test(input.name, () => {
        const tool = runTool(input, best ? ["--best"] : []);
        assert.equal(tool.status, 0, tool.stdout);
        const stream = mivo.encode(input.bytes, { best });
        assert.deepEqual(Buffer.from(stream), tool.enc);
        assert.deepEqual(Buffer.from(mivo.decode(stream)), tool.dec);
        assert.equal(mivo.listing(stream), text(tool.txt));
        const array = mivo.arrayName(input.name);
        assert.equal(mivo.header(stream, { array }), text(tool.h));
        const packed = mivo.pack(input.bytes, { best, file: input.name });
        assert.equal(packed.roundTrip, true);
        assert.deepEqual(Buffer.from(packed.stream), tool.enc);
        assert.equal(packed.listing, text(tool.txt));
        assert.equal(packed.header, text(tool.h));
      });
    }
  });
}

test("a picture packs as the tool packs it in every layout and option", async (t) => {
  for (const best of [false, true]) {
    for (const run of pictureRuns) {
      const args = [...pictureArgs(run), ...(best ? ["--best"] : [])];
      await t.test(args.join(" "), () => {
        const tool = runTool(picture, args);
        assert.equal(tool.status, 0, tool.stdout);
        const packed = mivo.pack(picture.bytes, { ...run, best, file: picture.name });
        assert.deepEqual(Buffer.from(packed.stream), tool.enc);
        assert.deepEqual(Buffer.from(packed.decoded), tool.dec);
        assert.equal(packed.listing, text(tool.txt));
        assert.equal(packed.header, text(tool.h));
        assert.equal(packed.roundTrip, true);
        const { bytes, width, height } = mivo.image(picture.bytes, { ...run, layout: run.image });
        assert.deepEqual(Buffer.from(bytes), tool.dec);
        assert.equal(bytes.length, mivo.convertedSize(run.image, width, height));
      });
    }
  }
});

test("pieces and bands pack as the tool packs them", async (t) => {
  const runs = [
    ...inputs.map((input) => ({ input, options: { piece: 64 }, args: ["--piece=64"] })),
    { input: picture, options: { image: "mono-pages", piece: 128 }, args: ["--image=mono-pages", "--piece=128"] },
    { input: picture, options: { image: "mono-pages", band: 16 }, args: ["--image=mono-pages", "--band=16"] },
    { input: picture, options: { image: "rgb565", band: 3 }, args: ["--image=rgb565", "--band=3"] },
  ];
  for (const best of [false, true]) {
    for (const { input, options, args } of runs) {
      const all = [...args, "--header", ...(best ? ["--best"] : [])];
      await t.test(`${input.name} ${all.join(" ")}`, () => {
        const tool = runTool(input, all);
        assert.equal(tool.status, 0, tool.stdout);
        const packed = mivo.pack(input.bytes, { ...options, best, file: input.name });
        assert.deepEqual(Buffer.from(packed.stream), tool.enc);
        assert.equal(packed.header, text(tool.h));
        assert.equal(packed.roundTrip, true);
        assert.equal(packed.offsets[packed.offsets.length - 1], packed.stream.length);
        // Each piece decodes alone to its bytes.
        const size = Number(/_PIECE_SIZE (\d+)u/.exec(packed.header)[1]);
        for (let k = 0; k + 1 < packed.offsets.length; ++k) {
          const piece = packed.stream.subarray(packed.offsets[k], packed.offsets[k + 1]);
          const bytes = packed.packed.subarray(k * size, (k + 1) * size);
          assert.deepEqual(Buffer.from(mivo.decode(piece, { size: bytes.length })), Buffer.from(bytes));
        }
      });
    }
  }
  // A header of a stream not in pieces names none, whatever was packed before.
  const plain = mivo.encode(inputs[0].bytes);
  assert.doesNotMatch(mivo.header(plain, { array: "a" }), /_OFFSETS/);
});

test("pieces and bands are refused as the tool refuses them", () => {
  assert.throws(() => mivo.pack(inputs[0].bytes, { piece: 12 }), {
    message: "mivo: --piece takes a multiple of 8 bytes, not '12'",
  });
  assert.throws(() => mivo.pack(inputs[0].bytes, { band: 8 }), {
    message: "mivo: --band counts the rows of a picture, which needs --image=LAYOUT",
  });
  assert.throws(() => mivo.pack(picture.bytes, { image: "mono-pages", band: 8, piece: 8 }), {
    message: "mivo: --piece and --band both say the pieces; give one",
  });
  assert.throws(() => mivo.pack(picture.bytes, { image: "mono-pages", band: 4 }), {
    message: "mivo: a band of 4 rows is no whole number of 8-row pages; 8 rows work",
  });
});

test("draw gives the pixels of the tool's --preview in every layout", () => {
  for (const layout of mivo.layouts) {
    const tool = runTool(picture, [`--image=${layout}`, "--preview"]);
    assert.equal(tool.status, 0, tool.stdout);
    const shown = mivo.pixels(new Uint8Array(tool.preview));
    const drawn = mivo.draw(new Uint8Array(tool.dec), {
      layout,
      width: shown.width,
      height: shown.height,
    });
    assert.deepEqual(drawn, shown.rgba, layout);
  }
});

test("what is no picture, or options a layout does not take, are refused", () => {
  assert.throws(() => mivo.image(inputs[2].bytes, { layout: "mono-rows" }), {
    message: "mivo: not a PNG, BMP, GIF or JPEG file",
  });
  assert.throws(() => mivo.image(picture.bytes.subarray(0, 100), { layout: "gray4" }), /^Error: mivo: /);
  assert.throws(() => mivo.image(picture.bytes, { layout: "rgb565", dither: true }), /^Error: mivo: /);
  assert.throws(() => mivo.image(picture.bytes, { layout: "mono" }), /no layout is named 'mono'/);
  assert.throws(() => mivo.draw(Uint8Array.of(1, 2), { layout: "gray4", width: 8, height: 8 }), /^Error: mivo: /);
});

test("--name names the array as the tool names it", () => {
  const input = inputs.find((i) => i.name === "splash.bmp");
  const tool = runTool(input, ["--name=boot_logo"]);
  assert.equal(mivo.pack(input.bytes, { name: "boot_logo", file: input.name }).header, text(tool.h));
});

test("a name that cannot name the array is refused in the tool's words", () => {
  const input = inputs.find((i) => i.name === "one.bin");
  for (const name of ["int", "2fast", "a-b"]) {
    const tool = runTool(input, [`--name=${name}`]);
    assert.equal(tool.status, 1);
    const line = tool.stdout.split("\n")[0];
    assert.equal(mivo.isArrayName(name), false);
    assert.equal(mivo.refusalOf(name), line);
    assert.throws(() => mivo.pack(input.bytes, { name }), { message: line });
  }
});

test("arrays are named from file names as the tool names them", () => {
  for (const name of ["splash.bmp", "2.bin", "int", "a__b.c", "dir/x-y.png", "é.bin"]) {
    const tool = runTool({ name: name.replace("dir/", ""), bytes: Uint8Array.of(1) });
    const declared = text(tool.h).match(/static const unsigned char (\w+)\[/)[1];
    assert.equal(mivo.arrayName(name), declared, name);
  }
});

test("decode gives the whole input whatever length it is told to expect", () => {
  // Zeros pack eight to a stream byte, past the guess of four.
  const zeros = { name: "zeros.bin", bytes: new Uint8Array(4096) };
  const tool = runTool(zeros);
  const stream = new Uint8Array(tool.enc);
  assert.ok(tool.dec.length > 4 * stream.length);
  for (const size of [undefined, 0, 100, 4096, 1 << 16]) {
    assert.deepEqual(Buffer.from(mivo.decode(stream, { size })), tool.dec, `size ${size}`);
  }
});

test("the type declarations name every export, and only those", () => {
  const types = readFileSync(join(requireEnv("MIVO_PACKAGE"), "index.d.ts"), "utf8");
  const declared = [...types.matchAll(/^export (?:function|const) (\w+)/gm)].map((m) => m[1]);
  const exported = Object.keys(mivo).filter((name) => name !== "default");
  assert.deepEqual(declared.sort(), exported.sort());
  assert.deepEqual(Object.keys(mivo.default).sort(), exported.sort());
});

test("what is not a Uint8Array is refused", () => {
  assert.throws(() => mivo.encode("text"), TypeError);
  assert.throws(() => mivo.decode([1, 2]), TypeError);
});
