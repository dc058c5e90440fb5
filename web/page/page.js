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

// A browser lays out a text of megabytes slowly, and nobody reads that
// much in a box: the box shows the first lines, the copy button and the
// download give all of it.
const kShown = 1 << 16;

function show(pre, text) {
  if (text.length <= kShown) {
    pre.textContent = text;
    return;
  }
  const cut = text.lastIndexOf("\n", kShown) + 1;
  const rest = text.slice(cut).split("\n").length;
  pre.textContent = `${text.slice(0, cut)}... ${rest} more lines: copy or download for all of them\n`;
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

// Draws RGBA pixels on the canvas, two screen pixels to one for a small
// picture.
function paint(canvas, rgba, width, height) {
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = `${width <= 256 ? 2 * width : width}px`;
  if (width > 0 && height > 0) {
    canvas.getContext("2d").putImageData(new ImageData(rgba, width, height), 0, 0);
  }
}

// The decoded bytes read as a picture `width` wide in `layout`: as many
// whole rows (or pages) as they hold, up to the largest picture the stage
// draws.
function paintBitmap(mivo, figure, decoded) {
  const width = Math.max(1, Math.min(4096, Number(figure.querySelector(".width").value) || 1));
  const layout = figure.querySelector(".layout").value;
  const most = Math.min(mivo.maxSide, Math.floor(mivo.maxPixels / width));
  const unit = mivo.convertedSize(layout, width, 8);
  let height = Math.min(most, 8 * Math.floor(decoded.length / unit));
  while (height < most && mivo.convertedSize(layout, width, height + 1) <= decoded.length) {
    ++height;
  }
  const size = mivo.convertedSize(layout, width, height);
  paint(figure.querySelector("canvas"), mivo.draw(decoded.subarray(0, size), { layout, width, height }), width, height);
}

function preview(mivo, section, file, packed, options) {
  if (options.image) {
    const given = section.querySelector(".given");
    given.hidden = false;
    const url = URL.createObjectURL(new Blob([file.bytes]));
    urls.push(url);
    const img = given.querySelector("img");
    img.src = url;
    img.width = packed.width <= 256 ? 2 * packed.width : packed.width;
    const shown = section.querySelector(".shown");
    shown.hidden = false;
    const { width, height } = packed;
    paint(shown.querySelector("canvas"), mivo.draw(packed.decoded, { layout: options.image, width, height }), width, height);
    return;
  }
  const figure = section.querySelector(".bitmap");
  figure.hidden = false;
  const select = figure.querySelector(".layout");
  select.append(...mivo.layouts.map((name) => new Option(name, name)));
  const redraw = () => paintBitmap(mivo, figure, packed.decoded);
  figure.addEventListener("change", redraw);
  redraw();
}

function render(mivo, file, options) {
  const packed = mivo.pack(file.bytes, { ...options, file: file.name });
  const section = template.content.firstElementChild.cloneNode(true);
  const find = (selector) => section.querySelector(selector);
  section.dataset.file = file.name;
  find(".name").textContent = file.name;
  const packedSize = packed.packed.length;
  const outSize = packed.stream.length;
  const of = options.image ? "the picture's bytes" : "the input";
  const ratio = packedSize === 0 ? "" : `, ${((100 * outSize) / packedSize).toFixed(1)} % of ${of}`;
  const picture = options.image
    ? `, picture ${packed.width} x ${packed.height} in ${options.image}: ${bytesText(packedSize)}`
    : "";
  find(".sizes").textContent =
    `input ${bytesText(file.bytes.length)}${picture}, stream ${bytesText(outSize)}${ratio}` +
    (packed.offsets ? `, in ${packed.offsets.length - 1} pieces` : "");
  const trip = find(".round-trip");
  trip.textContent = packed.roundTrip
    ? `Round trip checked: the stream decodes to ${of} again.`
    : `Round trip FAILED: the stream does not decode to ${of}.`;
  trip.classList.toggle("failed", !packed.roundTrip);
  download(find("a.enc"), `${file.name}.enc`, packed.stream, "application/octet-stream");
  download(find("a.txt"), `${file.name}.txt`, packed.listing, "text/plain");
  download(find("a.h"), `${file.name}.h`, packed.header, "text/x-c");
  find(".txt-name").textContent = `${file.name}.txt`;
  find(".h-name").textContent = `${file.name}.h`;
  show(find(".listing"), packed.listing);
  show(find(".header"), packed.header);
  find(".copy-txt").addEventListener("click", (e) => copy(packed.listing, e.target));
  find(".copy-h").addEventListener("click", (e) => copy(packed.header, e.target));
  fillCost(find(".cost tbody"), outSize);
  preview(mivo, section, file, packed, options);
  return section;
}

// The section of a file that could not be packed: its name and why.
function failed(file, why) {
  const section = document.createElement("section");
  section.className = "file failed";
  section.dataset.file = file.name;
  const name = document.createElement("h2");
  name.textContent = file.name;
  const line = document.createElement("p");
  line.className = "failure";
  line.textContent = why;
  section.append(name, line);
  return section;
}

async function packAll() {
  const mivo = await globalThis.mivoReady;
  for (const url of urls) {
    URL.revokeObjectURL(url);
  }
  urls = [];
  const value = (id) => document.getElementById(id).value;
  const checked = (id) => document.getElementById(id).checked;
  // As the tool: --threshold, --invert and --dither with --image only,
  // and each with a layout that takes it.
  const layout = value("image");
  const takes = layout ? mivo.layoutTakes(layout) : { threshold: false, dither: false };
  const field = (id, on) => {
    document.getElementById(id).disabled = !on;
    return on;
  };
  const options = {
    best: checked("best"),
    name: value("name"),
    image: layout,
    threshold: field("threshold", takes.threshold) ? Number(value("threshold")) : undefined,
    invert: field("invert", layout !== "") && checked("invert"),
    dither: field("dither", takes.dither) && checked("dither"),
    piece: value("piece") === "" ? undefined : Number(value("piece")),
    band: field("band", layout !== "") && value("band") !== "" ? Number(value("band")) : undefined,
  };
  say("");
  let sections = [];
  // As the tool: a name that cannot name an array refuses the whole run,
  // as does a name for the array of more than one file; a file that fails
  // says so in its place and does not stop the others.
  const refusal = options.name === "" ? "" : mivo.refusalOf(options.name);
  if (refusal !== "") {
    say(refusal);
  } else if (options.name !== "" && picked.length > 1) {
    say("mivo: --name names the array of one NAME");
  } else {
    sections = picked.map((file) => {
      try {
        return render(mivo, file, options);
      } catch (error) {
        return failed(file, error.message);
      }
    });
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
  (mivo) => {
    document.getElementById("image").append(...mivo.layouts.map((name) => new Option(name, name)));
    packAll().then(() => {
      document.body.dataset.ready = "true";
    });
  },
  (error) => say(`mivo could not start: ${error.message}`),
);
