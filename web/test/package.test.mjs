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
        const { image: layout, ...picturing } = run;
        const { bytes, width, height } = mivo.image(picture.bytes, { ...picturing, layout });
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

test("what is no picture, or bytes that do not fit the layout, are refused", () => {
  assert.throws(() => mivo.image(inputs[2].bytes, { layout: "mono-rows" }), {
    message: "mivo: not a PNG, BMP, GIF or JPEG file",
  });
  assert.throws(() => mivo.image(picture.bytes.subarray(0, 100), { layout: "gray4" }), /^Error: mivo: /);
  assert.throws(() => mivo.draw(Uint8Array.of(1, 2), { layout: "gray4", width: 8, height: 8 }), /^Error: mivo: /);
});

// The tool's first line for `mivo -q --header ARGS one.bin`, which must
// refuse it.
function toolRefusal(args) {
  const tool = runTool(inputs.find((i) => i.name === "one.bin"), args);
  assert.equal(tool.status, 1, args.join(" "));
  return tool.stdout.split("\n")[0];
}

test("options the tool refuses are refused with its line, by pack and by every call that takes them", () => {
  const one = Uint8Array.of(1);
  // Each: the tool's arguments, and the package's options of pack.
  for (const [args, options] of [
    [["--threshold=100"], { threshold: 100 }],
    [["--invert"], { invert: true }],
    [["--dither"], { dither: true }],
    [["--image=mono-rows", `--threshold=${2 ** 32 + 100}`], { image: "mono-rows", threshold: 2 ** 32 + 100 }],
    [["--image=mono-rows", "--threshold=256"], { image: "mono-rows", threshold: 256 }],
    [["--image=mono-rows", "--threshold=-1"], { image: "mono-rows", threshold: -1 }],
    [["--image=mono-rows", "--threshold=12.5"], { image: "mono-rows", threshold: 12.5 }],
    [["--image=gray4", "--threshold=100"], { image: "gray4", threshold: 100 }],
    [["--image=rgb565", "--dither"], { image: "rgb565", dither: true }],
    [["--image=mono"], { image: "mono" }],
    [["--image="], { image: "" }],
    [["--name="], { name: "" }],
    [["--name=int"], { name: "int" }],
  ]) {
    const line = toolRefusal(args);
    assert.equal(mivo.optionsRefusal(options), line, args.join(" "));
    assert.throws(() => mivo.pack(one, options), { name: "RangeError", message: line }, args.join(" "));
    if (options.image !== undefined && options.name === undefined) {
      const { image: layout, ...picturing } = options;
      assert.throws(() => mivo.image(picture.bytes, { ...picturing, layout }), { name: "RangeError", message: line });
    }
  }
  const unknown = toolRefusal(["--image=mono"]);
  assert.throws(() => mivo.layoutTakes("mono"), { name: "RangeError", message: unknown });
  assert.throws(() => mivo.convertedSize("mono", 8, 8), { name: "RangeError", message: unknown });
  assert.throws(() => mivo.draw(one, { layout: "mono", width: 8, height: 1 }), { name: "RangeError", message: unknown });
  assert.equal(mivo.optionsRefusal({ name: "logo" }, 2), toolRefusal(["--name=logo", "two.bin"]));
  assert.equal(mivo.optionsRefusal({ image: "mono-pages", threshold: 0, invert: true, dither: true }), "");
});

test("an argument of the wrong type, or an option no call takes, is a TypeError", () => {
  const one = Uint8Array.of(1);
  for (const [call, message] of [
    [() => mivo.pack(one, { image: "mono-rows", threshold: "abc" }), /threshold must be a number, not string/],
    [() => mivo.pack(one, { image: "mono-rows", threshold: "100" }), /threshold must be a number/],
    [() => mivo.pack(one, { best: "yes" }), /best must be a boolean/],
    [() => mivo.pack(one, { name: 5 }), /name must be a string/],
    [() => mivo.pack(one, { tresh: 1 }), /pack takes no option 'tresh'/],
    [() => mivo.pack(one, "best"), /the options of pack must be an object/],
    [() => mivo.encode(one, { best: 1 }), /best must be a boolean/],
    [() => mivo.decode(one, { size: "4" }), /size must be a number/],
    [() => mivo.header(one, { array: 7 }), /array's name must be a string/],
    [() => mivo.image(picture.bytes, { layout: "gray4", invert: "no" }), /invert must be a boolean/],
    [() => mivo.draw(one, { layout: "gray4", width: "2", height: 1 }), /width must be a number/],
    [() => mivo.arrayName(undefined), /file's name must be a string/],
    [() => mivo.isArrayName(null), /name must be a string/],
    [() => mivo.optionsRefusal({}, "2"), /files must be a number/],
  ]) {
    assert.throws(call, { name: "TypeError", message: message });
  }
});

test("numbers are whole and in range, never wrapped", () => {
  const one = Uint8Array.of(1);
  const stream = mivo.encode(one);
  for (const [call, message] of [
    [() => mivo.header(stream, { array: "a", decodedSize: -1 }), "mivo: decodedSize must be a whole number from 0 to 4294967295, not -1"],
    [() => mivo.header(stream, { array: "a", decodedSize: 2 ** 32 }), /decodedSize must be a whole number/],
    [() => mivo.header(stream, { array: "a", decodedSize: 1.5 }), /decodedSize must be a whole number/],
    [() => mivo.convertedSize("rgb565", 65536, 32768), `mivo: width must be a whole number from 0 to ${mivo.maxSide}, not 65536`],
    [() => mivo.convertedSize("rgb565", 8, mivo.maxSide + 1), /height must be a whole number/],
    [() => mivo.decode(stream, { size: -1 }), /size must be a whole number/],
    [() => mivo.decode(stream, { size: NaN }), /size must be a whole number/],
    [() => mivo.optionsRefusal({}, 0.5), /files must be a whole number/],
  ]) {
    assert.throws(call, { name: "RangeError", message });
  }
  // The largest picture's size fits, where 32-bit arithmetic once wrapped.
  assert.equal(mivo.convertedSize("rgb565", mivo.maxSide, mivo.maxSide), 2 * mivo.maxSide * mivo.maxSide);
  assert.match(mivo.header(stream, { array: "a", decodedSize: 2 ** 32 - 1 }), /#define a_DECODED_SIZE 4294967295u/);
});

test("a NUL in a name is a character of it, never its end", () => {
  const input = inputs.find((i) => i.name === "one.bin");
  for (const name of ["x\0</script><b>", "ok\0 evil", "ok\0"]) {
    assert.equal(mivo.isArrayName(name), false, JSON.stringify(name));
    assert.match(mivo.refusalOf(name), /^mivo: '.*' cannot name the array: it is no C identifier$/s);
    assert.ok(mivo.refusalOf(name).includes(name));
    assert.throws(() => mivo.pack(input.bytes, { name }), { name: "RangeError", message: mivo.refusalOf(name) });
    assert.throws(() => mivo.header(mivo.encode(input.bytes), { array: name }), RangeError);
  }
  // A file's name with a NUL names the array as all its characters do.
  assert.equal(mivo.arrayName("a\0b.bin"), "a_b_bin");
});

test("decode sizes its output from the stream, so a stream of 440 MiB decodes", () => {
  // Zeros decode to 8 bytes of every 9, far less than the 4 per byte once
  // reserved for them, which the module's memory could not hold.
  const stream = new Uint8Array(440 << 20);
  const decoded = mivo.decode(stream);
  assert.equal(decoded.length, Math.floor((stream.length * 8) / 9));
  assert.equal(decoded.indexOf(1), -1);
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
  assert.throws(() => mivo.pack("text"), TypeError);
  assert.throws(() => mivo.listing(new Uint16Array(2)), TypeError);
  assert.throws(() => mivo.encode("text"), TypeError);
  assert.throws(() => mivo.decode([1, 2]), TypeError);
});
