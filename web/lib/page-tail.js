// The page's ending: the module's bytes come with the page as base64 in
// mivo-wasm.js, since a page opened from a folder may fetch nothing. The
// page calls the module itself for what is quick (the layouts, the
// options' rules, drawing), and packs in a worker, which
// globalThis.mivoWorker() starts with the module already compiled. A page
// opened from a folder may start no worker from a file, so the worker's
// script is made of the text of mivoCore and mivoWorker (see
// assemble.mjs), one blob for every worker.
const compiled = WebAssembly.compile(Uint8Array.from(atob(globalThis.mivoWasm), (c) => c.charCodeAt(0)));
globalThis.mivoReady = compiled.then((module) => mivoCore()(module)).then(({ api }) => api);
const workerScript = URL.createObjectURL(
  new Blob([`${mivoCore}\n(${mivoWorker})(mivoCore());\n`], { type: "text/javascript" }),
);
globalThis.mivoWorker = async () => {
  const module = await compiled;
  const worker = new Worker(workerScript);
  worker.postMessage({ module });
  return worker;
};
