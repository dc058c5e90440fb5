// SPDX-License-Identifier: MIT
// The page: files picked or dropped are packed as `mivo --header` packs
// them, with the options the form names after the tool's, and each gets
// its sizes, its round trip, its files to download, its texts, a preview
// and its cost on the chip. Every byte comes from mivo.js.
"use strict";

const form = document.getElementById("options");
const input = document.getElementById("files");
const drop = document.getElementById("drop");
const message = document.getElementById("message");
const results = document.getElementById("results");
const template = document.getElementById("result");

// The files as picked: their names and bytes, packed again whenever an
// option changes.
let picked = [];
// The download links' object URLs, let go before the next ones.
let urls = [];

function say(text) {
  message.textContent = text;
  message.hidden = text === "";
}

function bytesText(n) {
  return `${n} byte${n === 1 ? "" : "s"}`;
}

function download(link, name, data, type) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  urls.push(url);
  link.href = url;
  link.download = name;
  link.textContent = name;
}

async function copy(text, button) {
  try {
    await navigator.clipboard.writeText(text);
    button.textContent = "Copied";
  } catch {
    button.textContent = "Select and copy by hand";
  }
}

// The cost on the chip of a stream of `size` bytes: the stream in flash
// beside the decoder's code, from the footprint figures the page was built
// with.
function fillCost(body, size) {
  const figures = globalThis.mivoFootprint;
  const targets = [...new Set(figures.map((row) => row.target))];
  for (const target of targets) {
    const of = (call) => figures.find((row) => row.target === target && row.call === call);
    const decode = of("mivo_decode");
    const step = of("decode_step");
    const row = body.insertRow();
    for (const text of [
      target,
      bytesText(size + decode.code),
      `${decode.code} / ${decode.ram}`,
      `${step.code} / ${step.ram}`,
    ]) {
      row.insertCell().textContent = text;
    }
  }
}

function render(mivo, file, options) {
  const packed = mivo.pack(file.bytes, { ...options, file: file.name });
  const section = template.content.firstElementChild.cloneNode(true);
  const find = (selector) => section.querySelector(selector);
  section.dataset.file = file.name;
  find(".name").textContent = file.name;
  const inSize = file.bytes.length;
  const outSize = packed.stream.length;
  const ratio = inSize === 0 ? "" : `, ${((100 * outSize) / inSize).toFixed(1)} % of the input`;
  find(".sizes").textContent = `input ${bytesText(inSize)}, stream ${bytesText(outSize)}${ratio}`;
  const trip = find(".round-trip");
  trip.textContent = packed.roundTrip
    ? "Round trip checked: the stream decodes to the input again."
    : "Round trip FAILED: the stream does not decode to the input.";
  trip.classList.toggle("failed", !packed.roundTrip);
  download(find("a.enc"), `${file.name}.enc`, packed.stream, "application/octet-stream");
  download(find("a.txt"), `${file.name}.txt`, packed.listing, "text/plain");
  download(find("a.h"), `${file.name}.h`, packed.header, "text/x-c");
  find(".txt-name").textContent = `${file.name}.txt`;
  find(".h-name").textContent = `${file.name}.h`;
  find(".listing").textContent = packed.listing;
  find(".header").textContent = packed.header;
  find(".copy-txt").addEventListener("click", (e) => copy(packed.listing, e.target));
  find(".copy-h").addEventListener("click", (e) => copy(packed.header, e.target));
  fillCost(find(".cost tbody"), outSize);
  return section;
}

async function packAll() {
  const mivo = await globalThis.mivoReady;
  for (const url of urls) {
    URL.revokeObjectURL(url);
  }
  urls = [];
  const options = {
    best: document.getElementById("best").checked,
    name: document.getElementById("name").value,
  };
  say("");
  let sections = [];
  // As the tool: a name for the array of one file only, once it is a
  // name at all.
  if (options.name !== "" && picked.length > 1 && mivo.isArrayName(options.name)) {
    say("mivo: --name names the array of one NAME");
  } else {
    try {
      sections = picked.map((file) => render(mivo, file, options));
    } catch (error) {
      say(error.message);
    }
  }
  results.replaceChildren(...sections);
  // How many times the page has packed, for whoever waits for it.
  document.body.dataset.generation = String(Number(document.body.dataset.generation || 0) + 1);
}

async function take(files) {
  picked = await Promise.all(
    [...files].map(async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })),
  );
  await packAll();
}

input.addEventListener("change", () => take(input.files));
form.addEventListener("change", (e) => {
  if (e.target !== input) {
    packAll();
  }
});
form.addEventListener("submit", (e) => e.preventDefault());
for (const type of ["dragenter", "dragover"]) {
  document.addEventListener(type, (e) => {
    e.preventDefault();
    drop.classList.add("over");
  });
}
document.addEventListener("dragleave", () => drop.classList.remove("over"));
document.addEventListener("drop", (e) => {
  e.preventDefault();
  drop.classList.remove("over");
  take(e.dataTransfer.files);
});
globalThis.mivoReady.then(
  () => {
    document.body.dataset.ready = "true";
  },
  (error) => say(`mivo could not start: ${error.message}`),
);
