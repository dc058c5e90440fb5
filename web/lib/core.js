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

  // The stream in pieces that each decode alone, as --piece writes it,
  // and their offsets, the stream's size last; `bandRows` only for the
  // header, as --band gave the piece.
  function pieces(input, options) {
    const bytes = bytesOf(input, "the input");
    const piece = options.piece;
    if (!Number.isInteger(piece) || piece <= 0 || piece % 8 !== 0 || piece >= 2 ** 31) {
      throw new RangeError(`mivo: --piece takes a multiple of 8 bytes, not '${piece}'`);
    }
    const ok = withCopy(bytes, (address) =>
      w.mivo_web_encode_pieces(address, bytes.length, piece, options.bandRows || 0, options.best ? 1 : 0),
    );
    if (!ok) {
      throw new RangeError("mivo: the input is too long for one stream");
    }
    const offsets = new Uint32Array(w.mivo_web_pieces() + 1);
    offsets.forEach((_, k) => {
      offsets[k] = w.mivo_web_offset(k);
    });
    return { stream: resultBytes(), offsets, pieceSize: piece, bandRows: options.bandRows };
  }

  // The piece of a band of `rows` rows of a width x height picture in the
  // layout, as --band gives it; the tool's reason when its bytes are no
  // multiple of 8.
  function bandPiece(layout, width, height, rows) {
    if (!Number.isInteger(rows) || rows < 1 || rows >= 2 ** 31) {
      throw new RangeError(`mivo: --band takes a number of rows from 1, not '${rows}'`);
    }
    const piece = w.mivo_web_band_piece(layoutIndex(layout), width, height, rows) >>> 0;
    if (piece === 0) {
      throw new RangeError(`mivo: ${resultText()}`);
    }
    return piece;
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
    // The pieces the header names, as pieces() gave them, or none.
    const cut = options.pieces;
    const offsets = cut ? Uint32Array.from(cut.offsets) : new Uint32Array(0);
    withCopy(new Uint8Array(offsets.buffer), (address) =>
      w.mivo_web_set_pieces(address, offsets.length, cut ? cut.pieceSize : 0, (cut && cut.bandRows) || 0),
    );
    withCopy(bytes, (address) =>
      withString(array, (name) =>
        picture
          ? w.mivo_web_picture_header(
              address,
              bytes.length,
              decodedSize,
              name,
              picture.width,
              picture.height,
              layoutIndex(picture.layout),
              thresholdOf(picture),
              picture.invert ? 1 : 0,
              picture.dither ? 1 : 0,
            )
          : w.mivo_web_header(address, bytes.length, decodedSize, name),
      ),
    );
    return resultText();
  }


  // Which of --threshold and --dither the layout takes, as the tool's
  // command line allows them.
  function layoutTakes(layout) {
    const takes = w.mivo_web_layout_takes(layoutIndex(layout));
    return { threshold: (takes & 1) !== 0, dither: (takes & 2) !== 0 };
  }

  const thresholdOf = (options) => (options.threshold === undefined ? 128 : options.threshold);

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
  function imageError(error) {
    w.mivo_web_image_message(error);
    return new Error(`mivo: ${resultText()}`);
  }

  // The bytes a display takes for the picture file `file`, as --image,
  // --threshold, --invert and --dither convert it.
  function image(file, options) {
    const bytes = bytesOf(file, "the picture");
    const layout = layoutIndex(options.layout);
    const error = withCopy(bytes, (address) =>
      w.mivo_web_convert(
        address,
        bytes.length,
        layout,
        thresholdOf(options),
        options.invert ? 1 : 0,
        options.dither ? 1 : 0,
      ),
    );
    if (error !== 0) {
      throw imageError(error);
    }
    return {
      bytes: resultBytes(),
      width: w.mivo_web_picture_width() >>> 0,
      height: w.mivo_web_picture_height() >>> 0,
    };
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

  // The bytes a width x height picture takes in the layout.
  const convertedSize = (layout, width, height) =>
    w.mivo_web_converted_size(layoutIndex(layout), width, height) >>> 0;

  // What a display shows for `bytes` of a picture in a layout, as 8-bit
  // RGBA, rows top to bottom: what --preview draws.
  function draw(bytes, options) {
    const data = bytesOf(bytes, "the bytes");
    const layout = layoutIndex(options.layout);
    const error = withCopy(data, (address) =>
      w.mivo_web_draw(address, data.length, options.width, options.height, layout),
    );
    if (error !== 0) {
      throw imageError(error);
    }
    return new Uint8ClampedArray(resultBytes().buffer);
  }

  // All that `mivo --header [--best] [--name=IDENT] [--piece=BYTES]
  // [--image=LAYOUT ... [--band=ROWS]] FILE` writes for the bytes of FILE, and whether the stream decodes to
  // what was packed again.
  function pack(file, options = {}) {
    const picture = options.image ? image(file, { ...options, layout: options.image }) : undefined;
    const bytes = picture ? picture.bytes : bytesOf(file, "the input");
    const array =
      options.name !== undefined && options.name !== ""
        ? checkedArrayName(options.name)
        : arrayName(options.file === undefined ? "" : options.file);
    // As the tool: --band with --image only, and never beside --piece.
    if (options.band !== undefined && !picture) {
      throw new Error("mivo: --band counts the rows of a picture, which needs --image=LAYOUT");
    }
    if (options.band !== undefined && options.piece !== undefined) {
      throw new Error("mivo: --piece and --band both say the pieces; give one");
    }
    const piece =
      options.band !== undefined
        ? bandPiece(options.image, picture.width, picture.height, options.band)
        : options.piece;
    const cut =
      piece === undefined ? undefined : pieces(bytes, { ...options, piece, bandRows: options.band });
    const stream = cut ? cut.stream : encode(bytes, options);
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
        picture: picture && { ...options, ...picture, layout: options.image },
        pieces: cut,
      }),
      offsets: cut ? cut.offsets : undefined,
      array,
      packed: bytes,
      width: picture ? picture.width : undefined,
      height: picture ? picture.height : undefined,
    };
  }

  // The largest picture the stage converts or draws.
  const maxSide = w.mivo_web_max_side() >>> 0;
  const maxPixels = w.mivo_web_max_pixels() >>> 0;

  return {
    encode,
    pieces,
    bandPiece,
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
