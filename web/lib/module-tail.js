// The npm package's ending: mivo.wasm beside this file, read from disk in
// node and fetched in a browser.
async function mivoWasmBytes() {
  const url = new URL("./mivo.wasm", import.meta.url);
  if (url.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) {
    throw new Error(`mivo: ${url} answered ${response.status}`);
  }
  return response.arrayBuffer();
}

const mivo = await mivoInstantiate(await mivoWasmBytes());
export const {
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
} = mivo;
export default mivo;
