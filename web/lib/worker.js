// The page's worker, which packs so that the page stays free while a
// large file is packed: it takes the module, then one job, the files and
// the options, and answers with each phase as it starts, each file's
// outcome and the end. The page ends the worker to stop it. The files to
// download come back as blobs, made here since a blob copies its bytes,
// the listing and the header beside the first 64 KiB of each as text (a
// browser lays out megabytes of text slowly, and nobody reads that much in
// a box), and the decoded bytes, which the page draws, handed over rather
// than copied.
const kShown = 1 << 16;

// The text a box shows of `bytes`: the first lines, up to kShown bytes,
// and how many lines follow; ASCII, as the listing and the header are.
function shown(bytes) {
  const text = (from, to) => new TextDecoder().decode(bytes.subarray(from, to));
  if (bytes.length <= kShown) {
    return text(0, bytes.length);
  }
  const cut = bytes.lastIndexOf(10, kShown) + 1;
  let rest = 1;
  for (let at = bytes.indexOf(10, cut); at >= 0; at = bytes.indexOf(10, at + 1)) {
    ++rest;
  }
  return `${text(0, cut)}... ${rest} more lines: copy or download for all of them\n`;
}

let ready;
self.onmessage = ({ data }) => {
  if (data.module) {
    ready = mivoInstantiate(data.module);
    return;
  }
  ready.then(async ({ packWith }) => {
    const { files, options } = data;
    for (let index = 0; index < files.length; ++index) {
      const file = files[index];
      postMessage({ kind: "progress", index, phase: "read" });
      const bytes = new Uint8Array(await file.arrayBuffer());
      try {
        const tell = (phase) => postMessage({ kind: "progress", index, phase });
        const packed = packWith(bytes, { ...options, file: file.name }, tell, false);
        const result = {
          stream: new Blob([packed.stream], { type: "application/octet-stream" }),
          streamSize: packed.stream.length,
          decoded: packed.decoded,
          roundTrip: packed.roundTrip,
          listing: new Blob([packed.listing], { type: "text/plain" }),
          header: new Blob([packed.header], { type: "text/x-c" }),
          listingShown: shown(packed.listing),
          headerShown: shown(packed.header),
          packedSize: packed.packed.length,
          width: packed.width,
          height: packed.height,
          pieces: packed.offsets ? packed.offsets.length - 1 : 0,
        };
        postMessage({ kind: "file", index, result }, [result.decoded.buffer]);
      } catch (error) {
        postMessage({ kind: "file", index, error: error.message });
      }
    }
    postMessage({ kind: "done" });
  });
};
