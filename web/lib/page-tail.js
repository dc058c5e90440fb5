// The page's ending: the module's bytes come with the page as base64 in
// mivo-wasm.js, since a page opened from a folder may fetch nothing.
globalThis.mivoReady = mivoInstantiate(
  Uint8Array.from(atob(globalThis.mivoWasm), (c) => c.charCodeAt(0)),
);
