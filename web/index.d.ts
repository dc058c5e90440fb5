// SPDX-License-Identifier: MIT
// mivo on Uint8Arrays: the same bytes as the mivo tool writes, from the same C code.
//
// Every argument is checked: a value of the wrong type, or an option a call
// does not take, throws a TypeError; a value the tool refuses (a name that
// cannot name an array, an unknown layout, a threshold outside 0 to 255,
// an option without the option it needs) throws a RangeError whose message
// is the tool's line ("mivo: ..."), from the tool's own rules compiled into
// the module. A picture that cannot be converted throws an Error.

/** Options of the encoder. */
export interface EncodeOptions {
  /** The smallest stream the format allows, as `mivo --best`. */
  best?: boolean;
}

/** The stream of `input`, as NAME.enc. Throws a RangeError for an input too long for one stream. */
export function encode(input: Uint8Array, options?: EncodeOptions): Uint8Array;

/** A stream in pieces that each decode alone, as `mivo --piece` writes it. */
export interface Pieces {
  /** NAME.enc: one stream, which decodes whole; bytes offsets[k] to offsets[k + 1] decode to piece k alone. */
  stream: Uint8Array;
  /** The pieces' offsets, the stream's size last: the header's `<array>_OFFSETS`. */
  offsets: Uint32Array;
  /** The bytes of each piece but the last. */
  pieceSize: number;
  /** With `--band`, the band's rows. */
  bandRows?: number;
}

/** The stream of `input` in pieces of `piece` bytes (a multiple of 8), as `mivo --piece`. Throws a RangeError for another piece. */
export function pieces(input: Uint8Array, options: EncodeOptions & { piece: number; bandRows?: number }): Pieces;

/** The piece of a band of `rows` rows of a width x height picture in the layout, as `mivo --band` gives it. Throws a RangeError with the tool's reason for a band whose bytes are no multiple of 8. */
export function bandPiece(layout: string, width: number, height: number, rows: number): number;

/** The bytes `stream` decodes to, in a buffer of exactly their length, which a first pass over the stream finds; `size` (0 to 4294967294), the length expected, is tried first instead, which spares that pass when it is right. */
export function decode(stream: Uint8Array, options?: { size?: number }): Uint8Array;

/** NAME.txt of `stream`: a comment line with its size, then `0x..,` sixteen to a line. */
export function listing(stream: Uint8Array): string;

/** Options of the header. */
export interface HeaderOptions {
  /** The array's name, one that isArrayName accepts. */
  array: string;
  /** The bytes the stream decodes to, 0 to 4294967295; decoded when not given. */
  decodedSize?: number;
  /** For a converted picture, what its header also says: its size, layout and options. */
  picture?: PictureOptions & { layout: string; width: number; height: number };
  /** For a stream in pieces, the pieces as pieces() gives them: the header names them and their offsets. */
  pieces?: Pieces;
}

/** NAME.h of `stream`. Throws a RangeError, with the tool's line, for an `array` that cannot name an array or picture options the tool refuses. */
export function header(stream: Uint8Array, options: HeaderOptions): string;

/** The array's name the tool gives the file `fileName` (a path is allowed). */
export function arrayName(fileName: string): string;

/** Whether `name` may name the array, as `--name` requires: a header with it compiles in C and C++ after any standard C header. Every character counts, a NUL too. */
export function isArrayName(name: string): boolean;

/** The picture stage's layouts, by their names on the command line: "mono-rows", "mono-xbm", "mono-pages", "gray4", "rgb565", "rgb565be", "rgb332". */
export const layouts: readonly string[];

/** Which of --threshold and --dither the layout takes, as the tool allows them. */
export function layoutTakes(layout: string): { threshold: boolean; dither: boolean };

/** Options of the picture stage, as the tool's --threshold, --invert and --dither. */
export interface PictureOptions {
  /** A one-bit pixel is 1 when its luminance is at least this: 0 to 255, 128 when not given; one-bit layouts only. */
  threshold?: number;
  /** Flips every bit of every pixel's value. */
  invert?: boolean;
  /** Floyd-Steinberg error diffusion; one-bit layouts and gray4 only. */
  dither?: boolean;
}

/** A picture in a display's layout. */
export interface Picture {
  bytes: Uint8Array;
  width: number;
  height: number;
}

/** The bytes a display takes for a PNG, BMP, GIF or JPEG file, as `--image=LAYOUT` converts it. Throws an Error for a file that is no such picture, is damaged or too large, and a RangeError with the tool's line for options the layout does not take. */
export function image(file: Uint8Array, options: PictureOptions & { layout: string }): Picture;

/** The pixels of a PNG, BMP, GIF or JPEG file as 8-bit RGBA, rows top to bottom, as the picture stage reads them. */
export function pixels(file: Uint8Array): { rgba: Uint8ClampedArray; width: number; height: number };

/** The bytes a width x height picture takes in the layout; each side 0 to maxSide (a RangeError otherwise). */
export function convertedSize(layout: string, width: number, height: number): number;

/** What a display shows for `bytes` of a picture in a layout, as 8-bit RGBA rows top to bottom (an ImageData's data): what --preview draws. Throws an Error when the bytes are not the layout's size for width x height. */
export function draw(
  bytes: Uint8Array,
  options: { layout: string; width: number; height: number },
): Uint8ClampedArray;

/** The largest side, and the most pixels, of a picture that image and draw take. */
export const maxSide: number;
export const maxPixels: number;

/** The tool's line that refuses `name` for `--name` ("mivo: 'int' cannot name the array: ..."), or "" when it may name the array. */
export function refusalOf(name: string): string;

/** Options of pack: those of `mivo --header`. */
export interface PackOptions extends EncodeOptions, PictureOptions {
  /** `--image`: the layout to convert the file, a picture, into first. */
  image?: string;
  /** `--name`: the array's name; otherwise it comes from `file`. */
  name?: string;
  /** The file's name, which names the array without `name`. */
  file?: string;
  /** `--piece`: the stream in pieces of this many bytes, a multiple of 8. */
  piece?: number;
  /** `--band`: with `image`, pieces of this many rows of the picture. */
  band?: number;
}

/** What `mivo --header` writes for a file. */
export interface Packed {
  /** The bytes packed: the file's own, or with `image` the converted picture. */
  packed: Uint8Array;
  /** With `image`, the picture's size. */
  width?: number;
  height?: number;
  /** NAME.enc */
  stream: Uint8Array;
  /** NAME.dec */
  decoded: Uint8Array;
  /** Whether `decoded` equals `packed`. */
  roundTrip: boolean;
  /** NAME.txt */
  listing: string;
  /** NAME.h */
  header: string;
  /** The header's array. */
  array: string;
  /** With `piece` or `band`, the pieces' offsets in `stream`, its size last. */
  offsets?: Uint32Array;
}

/** Packs the bytes of a file as `mivo --header` packs it. Options the tool refuses together (`threshold` without `image`, `dither` with a layout that takes none) throw a RangeError with the tool's line. */
export function pack(file: Uint8Array, options?: PackOptions): Packed;

/** The tool's line that refuses `mivo --header` with these options for `files` files (1 when not given), such as "mivo: --name names the array of one NAME"; "" when it takes them. */
export function optionsRefusal(options: PackOptions, files?: number): string;
