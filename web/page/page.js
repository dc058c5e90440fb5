// SPDX-License-Identifier: MIT
// The page: files picked or dropped are packed as `mivo --header` packs
// them, with the options the form names after the tool's, and each gets
// its sizes, its round trip, its files to download, its texts, a preview
// and its cost on the chip. Every byte comes from mivo.js: the packing
// from its worker, so that the page answers while a large file is packed,
// shows how far it is, and can stop it. An option applies as it is typed;
// packing again replaces what a pack showed, but never under a pointer
// that is pressing one of its links.
"use strict";

const form = document.getElementById("options");
const input = document.getElementById("files");
const drop = document.getElementById("drop");
const message = document.getElementById("message");
const results = document.getElementById("results");
const template = document.getElementById("result");
const progress = document.getElementById("progress");

// The files as picked, packed again whenever an option changes.
let picked = [];
// The object URLs of what is shown, and of what was shown before it: a
// download that a click has just started may still be reading those.
let urls = [];
let shownUrls = [];
// The worker and its job, if one is under way, and a worker left idle.
let job = null;
let idle = null;
// Sections packed and waiting for the pointer to let go of a link.
let waiting = null;
let pressing = false;

function say(text) {
  message.textContent = text;
  message.hidden = text === "";
}

function bytesText(n) {
  return `${n} byte${n === 1 ? "" : "s"}`;
}

function download(link, name, blob) {
  const url = URL.createObjectURL(blob);
  urls.push(url);
  link.href = url;
  link.download = name;
  link.textContent = name;
}

async function copy(blob, button) {
  try {
    await navigator.clipboard.writeText(await blob.text());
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
    const url = URL.createObjectURL(file);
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
  figure.addEventListener("input", redraw);
  figure.addEventListener("change", redraw);
  redraw();
}

function render(mivo, file, packed, options) {
  const section = template.content.firstElementChild.cloneNode(true);
  const find = (selector) => section.querySelector(selector);
  section.dataset.file = file.name;
  find(".name").textContent = file.name;
  const packedSize = packed.packedSize;
  const outSize = packed.streamSize;
  const of = options.image ? "the picture's bytes" : "the input";
  const ratio = packedSize === 0 ? "" : `, ${((100 * outSize) / packedSize).toFixed(1)} % of ${of}`;
  const picture = options.image
    ? `, picture ${packed.width} x ${packed.height} in ${options.image}: ${bytesText(packedSize)}`
    : "";
  find(".sizes").textContent =
    `input ${bytesText(file.size)}${picture}, stream ${bytesText(outSize)}${ratio}` +
    (packed.pieces ? `, in ${packed.pieces} pieces` : "");
  const trip = find(".round-trip");
  trip.textContent = packed.roundTrip
    ? `Round trip checked: the stream decodes to ${of} again.`
    : `Round trip FAILED: the stream does not decode to ${of}.`;
  trip.classList.toggle("failed", !packed.roundTrip);
  download(find("a.enc"), `${file.name}.enc`, packed.stream);
  download(find("a.txt"), `${file.name}.txt`, packed.listing);
  download(find("a.h"), `${file.name}.h`, packed.header);
  find(".txt-name").textContent = `${file.name}.txt`;
  find(".h-name").textContent = `${file.name}.h`;
  find(".listing").textContent = packed.listingShown;
  find(".header").textContent = packed.headerShown;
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

// The options of the form, as pack takes them, or undefined while the
// threshold's box holds no number; the picture options are offered only
// where the tool takes them: with --image, and each with a layout that
// takes it. An empty name gives no --name.
function formOptions(mivo) {
  const value = (id) => document.getElementById(id).value;
  const checked = (id) => document.getElementById(id).checked;
  const layout = value("image");
  const takes = layout ? mivo.layoutTakes(layout) : { threshold: false, dither: false };
  const field = (id, on) => {
    document.getElementById(id).disabled = !on;
    return on;
  };
  const options = { best: checked("best") };
  const name = value("name");
  if (name !== "") {
    options.name = name;
  }
  if (layout !== "") {
    options.image = layout;
  }
  if (field("threshold", takes.threshold)) {
    const box = document.getElementById("threshold");
    if (box.validity.badInput || box.value === "") {
      // Being typed, and no number yet: nothing to pack.
      return undefined;
    }
    // Any other number goes to the tool's rule, which says what it takes.
    options.threshold = Number(box.value);
  }
  if (field("invert", layout !== "") && checked("invert")) {
    options.invert = true;
  }
  if (field("dither", takes.dither) && checked("dither")) {
    options.dither = true;
  }
  // A box being typed in, with no number yet, asks for nothing; any number
  // goes to the tool's rules, which say what they take.
  const piece = document.getElementById("piece");
  if (!piece.validity.badInput && piece.value !== "") {
    options.piece = Number(piece.value);
  }
  const band = document.getElementById("band");
  if (field("band", layout !== "") && !band.validity.badInput && band.value !== "") {
    options.band = Number(band.value);
  }
  return options;
}

function setState(state) {
  document.body.dataset.state = state;
  progress.hidden = state !== "packing";
  results.classList.toggle("stale", state === "packing");
}

const revoke = (sections) => {
  for (const section of sections) {
    section.urls.forEach((url) => URL.revokeObjectURL(url));
  }
};

// Ends the job under way, if any, and lets go of what it packed.
function stop() {
  if (job) {
    job.worker.terminate();
    revoke(job.sections);
    job = null;
  }
  if (waiting) {
    revoke(waiting);
  }
  waiting = null;
  delete document.body.dataset.held;
}

// Shows what a job packed, unless a pointer is pressing one of the links
// shown: then once it lets go, after the click it gives.
function showPacked(sections) {
  if (pressing) {
    waiting = sections;
    document.body.dataset.held = "true";
    return;
  }
  for (const url of shownUrls) {
    URL.revokeObjectURL(url);
  }
  shownUrls = urls;
  urls = [];
  results.replaceChildren(...sections.map((section) => section.element));
  for (const section of sections) {
    urls.push(...section.urls);
  }
  waiting = null;
  delete document.body.dataset.held;
  setState("done");
  // How many times the page has packed, for whoever waits for it.
  document.body.dataset.generation = String(Number(document.body.dataset.generation || 0) + 1);
}

const phases = { read: "reading", image: "converting", encode: "packing", decode: "unpacking", listing: "listing", header: "writing the header" };

// Each call counts, and only the latest goes on.
let calls = 0;

async function packAll() {
  const call = ++calls;
  const mivo = await globalThis.mivoReady;
  if (call !== calls) {
    return;
  }
  const options = formOptions(mivo);
  if (options === undefined) {
    return;
  }
  stop();
  say("");
  // As the tool: options it refuses, or a name for the array of more
  // than one file, refuse the whole run; a file that fails says so in its
  // place and does not stop the others.
  const refusal = mivo.optionsRefusal(options, Math.max(1, picked.length));
  if (refusal !== "") {
    say(refusal);
    showPacked([]);
    return;
  }
  const files = picked;
  if (files.length === 0) {
    showPacked([]);
    return;
  }
  const worker = idle || (await globalThis.mivoWorker());
  idle = null;
  if (call !== calls) {
    // Another change came while the worker started, and packs instead.
    worker.terminate();
    return;
  }
  const current = { worker, sections: [] };
  job = current;
  delete document.body.dataset.phase;
  setState("packing");
  const bar = progress.querySelector("progress");
  bar.value = 0;
  const steps = Object.keys(phases).length;
  worker.onmessage = ({ data }) => {
    if (job !== current) {
      return;
    }
    const file = files[data.index];
    if (data.kind === "progress") {
      const step = Object.keys(phases).indexOf(data.phase);
      bar.value = (data.index * steps + step) / (files.length * steps);
      progress.querySelector(".what").textContent =
        `${phases[data.phase]} ${file.name}${files.length > 1 ? ` (${data.index + 1} of ${files.length})` : ""}`;
      document.body.dataset.phase = data.phase;
    } else if (data.kind === "file") {
      const before = urls.length;
      let element;
      try {
        current.failed ||= data.error !== undefined;
        element = data.error === undefined ? render(mivo, file, data.result, options) : failed(file, data.error);
      } catch (error) {
        element = failed(file, error.message);
      }
      // render() made these URLs for this section.
      current.sections.push({ element, urls: urls.splice(before) });
    } else if (data.kind === "done") {
      job = null;
      // A file that failed may have ended a call of the module halfway
      // (out of memory), which leaves the module as it was then: the next
      // job gets a fresh worker.
      if (current.failed) {
        worker.terminate();
      } else {
        idle = worker;
      }
      showPacked(current.sections);
    }
  };
  worker.onerror = (event) => {
    if (job === current) {
      stop();
      setState("done");
      say(`mivo: the worker failed: ${event.message}`);
    }
  };
  worker.postMessage({ files, options });
}

// A pointer pressing a link of the results holds what packing again would
// put in its place until it lets go and the click has done its work.
results.addEventListener("pointerdown", (e) => {
  pressing = e.target.closest("a") !== null;
});
for (const type of ["pointerup", "pointercancel"]) {
  document.addEventListener(type, () => {
    if (!pressing) {
      return;
    }
    pressing = false;
    if (waiting) {
      const sections = waiting;
      // After the click this release gives, which is dispatched in this
      // same task.
      setTimeout(() => {
        if (waiting === sections) {
          showPacked(sections);
        }
      });
    }
  });
}

document.getElementById("stop").addEventListener("click", () => {
  stop();
  results.replaceChildren();
  for (const url of [...shownUrls, ...urls]) {
    URL.revokeObjectURL(url);
  }
  shownUrls = [];
  urls = [];
  setState("stopped");
  say("Stopped: nothing is packed with these options. Change one, or pick the files again.");
});

function take(files) {
  picked = [...files];
  packAll();
}

input.addEventListener("change", () => take(input.files));
form.addEventListener("input", (e) => {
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
