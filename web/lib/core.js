// SPDX-License-Identifier: MIT
// mivo's calls on Uint8Arrays, over the WebAssembly module that holds the
// codec, the tool's own listing and header writers and its reading of its
// options. This file is the body of the npm package's ES module, of the
// page's script and of the page's worker (a page opened from a folder
// cannot load modules), so it neither imports nor exports: each wraps it.
// mivoBind's `api` is the package's one list of exports.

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

// The calls of the module `wasm`: its bytes, or the module compiled.
async function mivoInstantiate(wasm) {
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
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
  // A string goes over whole, with its length: a NUL in it is one more
  // character, as it is to JavaScript.
  function withString(string, call) {
    const bytes = utf8.encode(string);
    return withCopy(bytes, (address) => call(address, bytes.length));
  }

  // What the arguments of a call must be. Each check gives back the value
  // it was given, or throws: a TypeError for a value of the wrong type, a
  // RangeError for one the tool refuses, in the tool's words.
  function bytesOf(input, what) {
    if (!(input instanceof Uint8Array)) {
      throw new TypeError(`mivo: ${what} must be a Uint8Array`);
    }
    return input;
  }
  function optionsOf(options, what, names) {
    if (options === undefined) {
      return {};
    }
    if (options === null || typeof options !== "object" || Array.isArray(options)) {
      throw new TypeError(`mivo: the options of ${what} must be an object`);
    }
    for (const name of Object.keys(options)) {
      if (!names.includes(name)) {
        throw new TypeError(`mivo: ${what} takes no option '${name}'; it takes ${names.join(", ")}`);
      }
    }
    return options;
  }
  function typed(value, type, what) {
    if (value !== undefined && typeof value !== type) {
      throw new TypeError(`mivo: ${what} must be a ${type}, not ${typeof value}`);
    }
    return value;
  }
  function stringOf(value, what) {
    if (typeof value !== "string") {
      throw new TypeError(`mivo: ${what} must be a string, not ${typeof value}`);
    }
    return value;
  }
  // A whole number from 0 to `most`.
  function count(value, what, most) {
    if (typeof value !== "number") {
      throw new TypeError(`mivo: ${what} must be a number, not ${typeof value}`);
    }
    if (!Number.isInteger(value) || value < 0 || value > most) {
      throw new RangeError(`mivo: ${what} must be a whole number from 0 to ${most}, not ${value}`);
    }
    return value;
  }

  // The tool's line that refuses the command line `args`, or "".
  function refusalOfArguments(args) {
    const parts = args.map((arg) => utf8.encode(arg));
    const all = new Uint8Array(parts.reduce((n, part) => n + 4 + part.length, 0));
    let at = 0;
    for (const part of parts) {
      new DataView(all.buffer).setUint32(at, part.length, true);
      all.set(part, at + 4);
      at += 4 + part.length;
    }
    withCopy(all, (address) => w.mivo_web_refuse_options(address, all.length));
    return resultText();
  }
  function refuseArguments(args) {
    const refusal = refusalOfArguments(args);
    if (refusal !== "") {
      throw new RangeError(refusal);
    }
  }

  // The options of pack, and of the picture stage, as the tool's
  // arguments, each of its type.
  const packOptions = ["best", "name", "piece", "image", "threshold", "invert", "dither", "band", "file"];
  const pictureOptions = ["threshold", "invert", "dither"];
  function pictureArguments(options) {
    typed(options.threshold, "number", "threshold");
    typed(options.invert, "boolean", "invert");
    typed(options.dither, "boolean", "dither");
    return [
      ...(options.threshold === undefined ? [] : [`--threshold=${options.threshold}`]),
      ...(options.invert ? ["--invert"] : []),
      ...(options.dither ? ["--dither"] : []),
    ];
  }
  function packArguments(options, files) {
    typed(options.best, "boolean", "best");
    typed(options.name, "string", "name");
    typed(options.image, "string", "image");
    typed(options.file, "string", "file");
    typed(options.piece, "number", "piece");
    typed(options.band, "number", "band");
    return [
      ...(options.best ? ["--best"] : []),
      "--header",
      ...(options.name === undefined ? [] : [`--name=${options.name}`]),
      ...(options.piece === undefined ? [] : [`--piece=${options.piece}`]),
      ...(options.image === undefined ? [] : [`--image=${options.image}`]),
      ...pictureArguments(options),
      ...(options.band === undefined ? [] : [`--band=${options.band}`]),
      ...Array(files).fill("NAME"),
    ];
  }

  function optionsRefusal(options, files = 1) {
    const given = optionsOf(options, "pack", packOptions);
    return refusalOfArguments(packArguments(given, count(files, "files", 0xffff)));
  }

  function encode(input, options) {
    const bytes = bytesOf(input, "the input");
    const best = typed(optionsOf(options, "encode", ["best"]).best, "boolean", "best");
    const ok = withCopy(bytes, (address) => w.mivo_web_encode(address, bytes.length, best ? 1 : 0));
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
    const given = optionsOf(options, "pieces", ["piece", "bandRows", "best"]);
    const piece = typed(given.piece, "number", "piece");
    if (piece === undefined) {
      throw new TypeError("mivo: pieces needs the option 'piece'");
    }
    refuseArguments([`--piece=${piece}`, "NAME"]);
    const bandRows = given.bandRows === undefined ? 0 : count(given.bandRows, "bandRows", 2 ** 31 - 1);
    const best = typed(given.best, "boolean", "best");
    const ok = withCopy(bytes, (address) =>
      w.mivo_web_encode_pieces(address, bytes.length, piece, bandRows, best ? 1 : 0),
    );
    if (!ok) {
      throw new RangeError("mivo: the input is too long for one stream");
    }
    const offsets = new Uint32Array(w.mivo_web_pieces() + 1);
    offsets.forEach((_, k) => {
      offsets[k] = w.mivo_web_offset(k);
    });
    return { stream: resultBytes(), offsets, pieceSize: piece, bandRows: given.bandRows };
  }

  // The piece of a band of `rows` rows of a width x height picture in the
  // layout, as --band gives it; the tool's reason when its bytes are no
  // multiple of 8.
  function bandPiece(layout, width, height, rows) {
    typed(rows, "number", "rows");
    refuseArguments([`--image=${stringOf(layout, "the layout")}`, `--band=${rows}`, "NAME"]);
    count(width, "width", maxSide);
    count(height, "height", maxSide);
    const piece = w.mivo_web_band_piece(layoutIndex(layout), width, height, rows) >>> 0;
    if (piece === 0) {
      throw new RangeError(`mivo: ${resultText()}`);
    }
    return piece;
  }

  // The stream is decoded into as many bytes as it gives, found by a
  // first pass, unless `size` says how many to try first.
  function decode(stream, options) {
    const bytes = bytesOf(stream, "the stream");
    const { size } = optionsOf(options, "decode", ["size"]);
    const expected = size === undefined ? 0xffffffff : count(size, "size", 0xfffffffe);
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
    withString(stringOf(fileName, "the file's name"), (address, n) => w.mivo_web_array_name(address, n));
    return resultText();
  }

  // The tool's line that refuses `name` for --name, or "".
  const refusalOf = (name) => refusalOfArguments([`--name=${stringOf(name, "the name")}`, "NAME"]);

  const isArrayName = (name) => refusalOf(name) === "";

  // The layouts of the picture stage, by their names on the command line.
  const layouts = [];
  while (w.mivo_web_layout_name(layouts.length)) {
    layouts.push(resultText());
  }
  Object.freeze(layouts);
  function layoutIndex(name) {
    refuseArguments([`--image=${stringOf(name, "the layout")}`, "NAME"]);
    return layouts.indexOf(name);
  }

  // The largest picture the stage converts or draws.
  const maxSide = w.mivo_web_max_side() >>> 0;
  const maxPixels = w.mivo_web_max_pixels() >>> 0;

  // NAME.h of the stream into the module's result.
  function headerInto(stream, options) {
    const bytes = bytesOf(stream, "the stream");
    const given = optionsOf(options, "header", ["array", "decodedSize", "picture", "pieces"]);
    const array = stringOf(given.array, "the array's name");
    refuseArguments([`--name=${array}`, "NAME"]);
    const decodedSize =
      given.decodedSize === undefined
        ? decode(bytes).length
        : count(given.decodedSize, "decodedSize", 0xffffffff);
    const picture =
      given.picture === undefined
        ? undefined
        : optionsOf(given.picture, "header's picture", ["layout", "width", "height", ...pictureOptions]);
    if (picture) {
      refuseArguments([`--image=${stringOf(picture.layout, "the layout")}`, ...pictureArguments(picture), "NAME"]);
      count(picture.width, "width", maxSide);
      count(picture.height, "height", maxSide);
    }
    // The pieces the header names, as pieces() gave them, or none.
    const cut = given.pieces;
    if (cut !== undefined && (cut === null || typeof cut !== "object" || !(cut.offsets instanceof Uint32Array))) {
      throw new TypeError("mivo: the header's pieces must be what pieces() gives");
    }
    const offsets = cut ? Uint32Array.from(cut.offsets) : new Uint32Array(0);
    withCopy(new Uint8Array(offsets.buffer), (address) =>
      w.mivo_web_set_pieces(
        address,
        offsets.length,
        cut ? count(cut.pieceSize, "pieceSize", 2 ** 31 - 1) : 0,
        cut && cut.bandRows ? count(cut.bandRows, "bandRows", 2 ** 31 - 1) : 0,
      ),
    );
    withCopy(bytes, (address) =>
      withString(array, (name, length) =>
        picture
          ? w.mivo_web_picture_header(
              address,
              bytes.length,
              decodedSize,
              name,
              length,
              picture.width,
              picture.height,
              layouts.indexOf(picture.layout),
              thresholdOf(picture),
              picture.invert ? 1 : 0,
              picture.dither ? 1 : 0,
            )
          : w.mivo_web_header(address, bytes.length, decodedSize, name, length),
      ),
    );
  }
  function header(stream, options) {
    headerInto(stream, options);
    return resultText();
  }


  // Which of --threshold and --dither the layout takes, as the tool's
  // command line allows them.
  function layoutTakes(layout) {
    const takes = w.mivo_web_layout_takes(layoutIndex(layout));
    return { threshold: (takes & 1) !== 0, dither: (takes & 2) !== 0 };
  }

  const thresholdOf = (options) => (options.threshold === undefined ? 128 : options.threshold);

  function imageError(error) {
    w.mivo_web_image_message(error);
    return new Error(`mivo: ${resultText()}`);
  }

  // The bytes a display takes for the picture file `file`, as --image,
  // --threshold, --invert and --dither convert it.
  function image(file, options) {
    const bytes = bytesOf(file, "the picture");
    const given = optionsOf(options, "image", ["layout", ...pictureOptions]);
    refuseArguments([`--image=${stringOf(given.layout, "the layout")}`, ...pictureArguments(given), "NAME"]);
    const error = withCopy(bytes, (address) =>
      w.mivo_web_convert(
        address,
        bytes.length,
        layouts.indexOf(given.layout),
        thresholdOf(given),
        given.invert ? 1 : 0,
        given.dither ? 1 : 0,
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

  // The bytes a width x height picture takes in the layout; no side is
  // longer than maxSide, so the count fits.
  function convertedSize(layout, width, height) {
    const index = layoutIndex(layout);
    return (
      w.mivo_web_converted_size(index, count(width, "width", maxSide), count(height, "height", maxSide)) >>>
      0
    );
  }

  // What a display shows for `bytes` of a picture in a layout, as 8-bit
  // RGBA, rows top to bottom: what --preview draws.
  function draw(bytes, options) {
    const data = bytesOf(bytes, "the bytes");
    const given = optionsOf(options, "draw", ["layout", "width", "height"]);
    const layout = layoutIndex(given.layout);
    const width = count(given.width, "width", maxSide);
    const height = count(given.height, "height", maxSide);
    const error = withCopy(data, (address) => w.mivo_web_draw(address, data.length, width, height, layout));
    if (error !== 0) {
      throw imageError(error);
    }
    return new Uint8ClampedArray(resultBytes().buffer);
  }

  // pack, with `progress(phase)` told before each phase ("image",
  // "encode", "decode", "listing", "header"), and the listing and header
  // as bytes when `texts` is false.
  function packWith(file, options, progress, texts) {
    bytesOf(file, "the input");
    const given = optionsOf(options, "pack", packOptions);
    refuseArguments(packArguments(given, 1));
    progress("image");
    const picture = given.image === undefined ? undefined : image(file, { ...pick(given, pictureOptions), layout: given.image });
    const bytes = picture ? picture.bytes : file;
    const array = given.name !== undefined ? given.name : arrayName(given.file === undefined ? "" : given.file);
    progress("encode");
    // --band gives the piece in rows of the picture, as the tool does.
    const piece =
      given.band !== undefined ? bandPiece(given.image, picture.width, picture.height, given.band) : given.piece;
    const cut = piece === undefined ? undefined : pieces(bytes, { piece, bandRows: given.band, best: given.best });
    const stream = cut ? cut.stream : encode(bytes, { best: given.best });
    progress("decode");
    const decoded = decode(stream, { size: bytes.length });
    let roundTrip = decoded.length === bytes.length;
    for (let i = 0; roundTrip && i < bytes.length; ++i) {
      roundTrip = decoded[i] === bytes[i];
    }
    progress("listing");
    const asText = texts ? resultText : resultBytes;
    withCopy(stream, (address) => w.mivo_web_listing(address, stream.length));
    const listed = asText();
    progress("header");
    headerInto(stream, {
      array,
      decodedSize: bytes.length,
      picture: picture && { ...pick(given, pictureOptions), layout: given.image, width: picture.width, height: picture.height },
      pieces: cut,
    });
    return {
      stream,
      decoded,
      roundTrip,
      listing: listed,
      header: asText(),
      offsets: cut ? cut.offsets : undefined,
      array,
      packed: bytes,
      width: picture ? picture.width : undefined,
      height: picture ? picture.height : undefined,
    };
  }
  const pick = (options, names) =>
    Object.fromEntries(names.filter((name) => options[name] !== undefined).map((name) => [name, options[name]]));

  // All that `mivo --header [--best] [--name=IDENT] [--image=LAYOUT ...]
  // FILE` writes for the bytes of FILE, and whether the stream decodes to
  // what was packed again.
  const pack = (file, options) => packWith(file, options, () => {}, true);

  const api = Object.freeze({
    encode,
    pieces,
    bandPiece,
    decode,
    listing,
    header,
    arrayName,
    isArrayName,
    refusalOf,
    optionsRefusal,
    layouts,
    layoutTakes,
    image,
    pixels,
    convertedSize,
    draw,
    maxSide,
    maxPixels,
    pack,
  });
  return { api, packWith };
}
