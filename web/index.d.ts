// SPDX-License-Identifier: MIT
// mivo on Uint8Arrays: the same bytes as the mivo tool writes.

/** Options of the encoder. */
export interface EncodeOptions {
  /** The smallest stream the format allows, as `mivo --best`. */
  best?: boolean;
}

/** The stream of `input`, as NAME.enc. Throws a RangeError for an input too long for one stream. */
export function encode(input: Uint8Array, options?: EncodeOptions): Uint8Array;

/** The bytes `stream` decodes to. */
export function decode(stream: Uint8Array): Uint8Array;

/** NAME.txt of `stream`: a comment line with its size, then `0x..,` sixteen to a line. */
export function listing(stream: Uint8Array): string;

/** Options of the header. */
export interface HeaderOptions {
  /** The array's name, one that isArrayName accepts. */
  array: string;
  /** The bytes the stream decodes to; decoded when not given. */
  decodedSize?: number;
}

/** NAME.h of `stream`. Throws for an `array` that cannot name an array. */
export function header(stream: Uint8Array, options: HeaderOptions): string;

/** The array's name the tool gives the file `fileName` (a path is allowed). */
export function arrayName(fileName: string): string;

/** Whether `name` may name the array, as `--name` requires: a header with it compiles in C and C++ after any standard C header. */
export function isArrayName(name: string): boolean;

/** Options of pack: those of `mivo --header`. */
export interface PackOptions extends EncodeOptions {
  /** `--name`: the array's name; otherwise it comes from `file`. */
  name?: string;
  /** The file's name, which names the array without `name`. */
  file?: string;
}

/** What `mivo --header` writes for a file's bytes. */
export interface Packed {
  /** NAME.enc */
  stream: Uint8Array;
  /** NAME.dec */
  decoded: Uint8Array;
  /** Whether `decoded` equals the input. */
  roundTrip: boolean;
  /** NAME.txt */
  listing: string;
  /** NAME.h */
  header: string;
  /** The header's array. */
  array: string;
}

/** Packs `input` as `mivo --header` packs a file. */
export function pack(input: Uint8Array, options?: PackOptions): Packed;

declare const mivo: {
  encode: typeof encode;
  decode: typeof decode;
  listing: typeof listing;
  header: typeof header;
  arrayName: typeof arrayName;
  isArrayName: typeof isArrayName;
  pack: typeof pack;
};
export default mivo;
