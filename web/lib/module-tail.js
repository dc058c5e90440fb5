// The npm package's ending: mivo.wasm beside this file, read from disk in
// node and fetched in a browser. assemble.mjs follows it with one export
// for each of the calls' names.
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

const { api: mivo } = await mivoInstantiate(await mivoWasmBytes());
export default mivo;
