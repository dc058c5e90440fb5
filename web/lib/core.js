// SPDX-License-Identifier: MIT
// mivo's calls on Uint8Arrays, over the WebAssembly module that holds the
// codec and the tool's own listing and header writers. This file is the
// body of both the npm package's ES module and the page's script (a page
// opened from a folder cannot load modules), so it neither imports nor
// exports: each of the two wraps it.

// The module's imports are the C++ library's ways out when memory runs
// out, which end the call, and the note that memory grew, which needs no
// answer here: every view of memory is taken afresh after each call.
function mivoImports(module) {
  const imports = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== "function") {
      throw new Error(`mivo: the WebAssembly module imports a ${kind}, ${from}.${name}`);
    }
    imports[from] = imports[from] || {};
    imports[from][name] =
      name === "emscripten_notify_memory_growth"
        ? () => {}
        : () => {
            throw new Error("mivo: out of memory");
          };
  }
  return imports;
}

// The calls of the module compiled from `wasm` (its bytes).
async function mivoInstantiate(wasm) {
  const module = await WebAssembly.compile(wasm);
  const instance = await WebAssembly.instantiate(module, mivoImports(module));
  return mivoBind(instance.exports);
}

function mivoBind(w) {
  w._initialize();
  const utf8 = new TextEncoder();
  const text = new TextDecoder();

  const resultView = () =>
    new Uint8Array(w.memory.buffer, w.mivo_web_result(), w.mivo_web_result_size() >>> 0);
  const resultBytes = () => resultView().slice();
  const resultText = () => text.decode(resultView());

  // Runs call(address) with a copy of `bytes` in the module's memory.
  function withCopy(bytes, call) {
    const address = w.mivo_web_alloc(bytes.length);
    if (address === 0) {
      throw new Error("mivo: out of memory");
    }
    try {
      new Uint8Array(w.memory.buffer, address, bytes.length).set(bytes);
      return call(address);
    } finally {
      w.mivo_web_free(address);
    }
  }
  const withString = (string, call) => withCopy(utf8.encode(`${string}\0`), call);

  function bytesOf(input, what) {
    if (!(input instanceof Uint8Array)) {
      throw new TypeError(`mivo: ${what} must be a Uint8Array`);
    }
    return input;
  }

  function encode(input, options = {}) {
    const bytes = bytesOf(input, "the input");
    const ok = withCopy(bytes, (address) =>
      w.mivo_web_encode(address, bytes.length, options.best ? 1 : 0),
    );
    if (!ok) {
      throw new RangeError("mivo: the input is too long for one stream");
    }
    return resultBytes();
  }

  // A stream of n bytes decodes to at most 8 n; most to far fewer, and a
  // guess that falls short costs a second pass.
  function decode(stream, options = {}) {
    const bytes = bytesOf(stream, "the stream");
    const expected =
      options.size === undefined ? Math.min(4 * bytes.length, 0x7fffffff) : options.size;
    if (!withCopy(bytes, (address) => w.mivo_web_decode(address, bytes.length, expected))) {
      throw new RangeError("mivo: the stream is too long to decode in one piece");
    }
    return resultBytes();
  }

  function listing(stream) {
    const bytes = bytesOf(stream, "the stream");
    withCopy(bytes, (address) => w.mivo_web_listing(address, bytes.length));
    return resultText();
  }

  function arrayName(fileName) {
    withString(fileName, (address) => w.mivo_web_array_name(address));
    return resultText();
  }

  // The tool's line that refuses `name` for --name, or "".
  function refusalOf(name) {
    withString(name, (address) => w.mivo_web_refuse_name(address));
    return resultText();
  }

  const isArrayName = (name) => refusalOf(name) === "";

  function checkedArrayName(name) {
    const refusal = refusalOf(name);
    if (refusal !== "") {
      throw new Error(refusal);
    }
    return name;
  }

  function header(stream, options) {
    const bytes = bytesOf(stream, "the stream");
    const array = checkedArrayName(options.array);
    const decodedSize = options.decodedSize === undefined ? decode(bytes).length : options.decodedSize;
    const picture = options.picture;
    withCopy(bytes, (address) =>
      withString(array, (name) =>
        picture
          ? withCopy(paletteBytes(picture.palette), (colours) =>
              w.mivo_web_picture_header(
                address,
                bytes.length,
                decodedSize,
                name,
                picture.width,
                picture.height,
                layoutIndex(picture.layout),
                thresholdOf(picture),
                flagsOf(picture),
                backgroundOf(picture),
                picture.usedThreshold === undefined
                  ? thresholdOf(picture) < 0
                    ? 128
                    : thresholdOf(picture)
                  : picture.usedThreshold,
                colours,
                (picture.palette || []).length,
              ),
            )
          : w.mivo_web_header(address, bytes.length, decodedSize, name),
      ),
    );
    return resultText();
  }

  // Which of the picture options the layout takes, as the tool's command
  // line allows them.
  function layoutTakes(layout) {
    const takes = w.mivo_web_layout_takes(layoutIndex(layout));
    return {
      threshold: (takes & 1) !== 0,
      dither: (takes & 2) !== 0,
      invert: (takes & 4) !== 0,
      alpha: (takes & 8) !== 0,
      alphaBytes: (takes & 16) !== 0,
      palette: (takes & 32) !== 0,
    };
  }

  // The options as the module takes them: the threshold, -1 for "auto";
  // --invert, --dither, --alpha and --alpha=8 as flags; the background as
  // 0xRRGGBB from the names --background takes.
  const thresholdOf = (options) =>
    options.threshold === undefined ? 128 : options.threshold === "auto" ? -1 : options.threshold;
  const alphaOf = (options) =>
    options.alpha === 8 || options.alpha === "8" ? 8 : options.alpha ? 1 : 0;
  const flagsOf = (options) =>
    (options.invert ? 1 : 0) +
    (options.dither ? 2 : 0) +
    (alphaOf(options) === 1 ? 4 : 0) +
    (alphaOf(options) === 8 ? 8 : 0);
  function backgroundOf(options) {
    if (options.background === undefined) {
      return 0;
    }
    const colour = withString(options.background, (address) => w.mivo_web_colour(address));
    if (colour < 0) {
      throw new Error(
        `mivo: --background takes white, black or #RRGGBB, not '${options.background}'`,
      );
    }
    return colour;
  }
  // A palette of 0xRRGGBB colours as the module's 32-bit words.
  function paletteBytes(palette = []) {
    const words = new Uint32Array(palette.length);
    palette.forEach((colour, i) => {
      words[i] = colour;
    });
    return new Uint8Array(words.buffer);
  }

  // The layouts of the picture stage, by their names on the command line.
  const layouts = [];
  while (w.mivo_web_layout_name(layouts.length)) {
    layouts.push(resultText());
  }
  function layoutIndex(name) {
    const index = layouts.indexOf(name);
    if (index < 0) {
      throw new Error(`mivo: no layout is named '${name}'; the layouts: ${layouts.join(", ")}`);
    }
    return index;
  }
  function imageError(error, file = new Uint8Array(0)) {
    withCopy(file, (address) => w.mivo_web_image_message(error, address, file.length));
    return new Error(`mivo: ${resultText()}`);
  }

  // The bytes a display takes for the picture file `file`, as --image,
  // --threshold, --invert, --dither, --alpha and --background convert it,
  // with the threshold it took and an indexed layout's palette.
  function image(file, options) {
    const bytes = bytesOf(file, "the picture");
    const layout = layoutIndex(options.layout);
    const background = backgroundOf(options);
    const error = withCopy(bytes, (address) =>
      w.mivo_web_convert(
        address,
        bytes.length,
        layout,
        thresholdOf(options),
        flagsOf(options),
        background,
      ),
    );
    if (error !== 0) {
      throw imageError(error, bytes);
    }
    const converted = resultBytes();
    const width = w.mivo_web_picture_width() >>> 0;
    const height = w.mivo_web_picture_height() >>> 0;
    const threshold = w.mivo_web_picture_threshold();
    w.mivo_web_picture_palette();
    const words = resultBytes();
    const palette = [];
    for (let i = 0; i + 3 < words.length; i += 4) {
      palette.push((words[i] | (words[i + 1] << 8) | (words[i + 2] << 16)) >>> 0);
    }
    return { bytes: converted, width, height, threshold, palette };
  }

  // The pixels of a picture file as 8-bit RGBA, rows top to bottom.
  function pixels(file) {
    const bytes = bytesOf(file, "the picture");
    const error = withCopy(bytes, (address) => w.mivo_web_pixels(address, bytes.length));
    if (error !== 0) {
      throw imageError(error);
    }
    return {
      rgba: new Uint8ClampedArray(resultBytes().buffer),
      width: w.mivo_web_picture_width() >>> 0,
      height: w.mivo_web_picture_height() >>> 0,
    };
  }

  // The bytes a width x height picture takes in the layout, with the alpha
  // plane of options.alpha.
  const convertedSize = (layout, width, height, options = {}) =>
    w.mivo_web_converted_size(layoutIndex(layout), width, height, alphaOf(options)) >>> 0;

  // What a display shows for `bytes` of a picture in a layout (with its
  // alpha plane and palette, as image() gave them), as 8-bit RGBA, rows
  // top to bottom: what --preview draws.
  function draw(bytes, options) {
    const data = bytesOf(bytes, "the bytes");
    const layout = layoutIndex(options.layout);
    const error = withCopy(data, (address) =>
      withCopy(paletteBytes(options.palette), (colours) =>
        w.mivo_web_draw(
          address,
          data.length,
          options.width,
          options.height,
          layout,
          flagsOf(options),
          colours,
          (options.palette || []).length,
        ),
      ),
    );
    if (error !== 0) {
      throw imageError(error);
    }
    return new Uint8ClampedArray(resultBytes().buffer);
  }

  // All that `mivo --header [--best] [--name=IDENT] [--image=LAYOUT ...]
  // FILE` writes for the bytes of FILE, and whether the stream decodes to
  // what was packed again.
  function pack(file, options = {}) {
    const picture = options.image ? image(file, { ...options, layout: options.image }) : undefined;
    const bytes = picture ? picture.bytes : bytesOf(file, "the input");
    const array =
      options.name !== undefined && options.name !== ""
        ? checkedArrayName(options.name)
        : arrayName(options.file === undefined ? "" : options.file);
    const stream = encode(bytes, options);
    const decoded = decode(stream, { size: bytes.length });
    const roundTrip =
      decoded.length === bytes.length && decoded.every((byte, i) => byte === bytes[i]);
    return {
      stream,
      decoded,
      roundTrip,
      listing: listing(stream),
      header: header(stream, {
        array,
        decodedSize: bytes.length,
        picture: picture && {
          ...options,
          ...picture,
          layout: options.image,
          threshold: options.threshold,
          usedThreshold: picture.threshold,
        },
      }),
      array,
      packed: bytes,
      width: picture ? picture.width : undefined,
      height: picture ? picture.height : undefined,
      threshold: picture ? picture.threshold : undefined,
      palette: picture ? picture.palette : undefined,
    };
  }

  // The largest picture the stage converts or draws.
  const maxSide = w.mivo_web_max_side() >>> 0;
  const maxPixels = w.mivo_web_max_pixels() >>> 0;

  return {
    encode,
    decode,
    listing,
    header,
    arrayName,
    isArrayName,
    refusalOf,
    layouts,
    layoutTakes,
    image,
    pixels,
    convertedSize,
    draw,
    maxSide,
    maxPixels,
    pack,
  };
}
