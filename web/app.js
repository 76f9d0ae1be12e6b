// The page: files in, pages shown, edits and downloads out. The decoding
// and every edit run in the worker (worker.js), made from a blob of its
// source, so the page never connects anywhere.
"use strict";

const THUMB_HEIGHT = 80;
// A thumbnail is decoded at most this many pixels wide and THUMB_HEIGHT
// high: the module makes the rows smaller as they come.
const THUMB_BOX = {width: 3 * THUMB_HEIGHT, height: THUMB_HEIGHT};
const ZOOMS = [0.25, 0.5, 1, 2, 3, 4, 6, 8];
const $ = id => document.getElementById(id);

const worker = new Worker(URL.createObjectURL(
  new Blob([ILBM_WORKER_SOURCE], {type: "text/javascript"})));
const waiting = new Map();
let nextId = 1;
worker.onmessage = ({data}) => {
  const {resolve, reject} = waiting.get(data.id);
  waiting.delete(data.id);
  if (data.error !== undefined) reject(new Error(data.error)); else resolve(data);
};
function ask(kind, fields = {}, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, {resolve, reject});
    worker.postMessage({id, kind, ...fields}, transfer);
  });
}

// What the page shows; window.ilbmPage lets tests look at it.
const state = {
  name: "",            // the document's file name
  pages: [],           // the worker's page descriptions
  selected: 1,
  picture: null,       // the selected page: {width, height, rgba, ms}
  zoom: null,          // null: fit the view
  fullSizePixels: 0,   // the worker's limit for a page at full size
};
window.ilbmPage = state;

let busyCount = 0;
async function busy(work) {
  document.body.dataset.busy = "1";
  busyCount++;
  try { return await work(); }
  catch (e) { showError(e.message); }
  finally { if (--busyCount === 0) document.body.dataset.busy = "0"; }
}

function showError(text) {
  $("message").textContent = text;
  $("message").className = "error";
}
function showNote(text) {
  $("message").textContent = text;
  $("message").className = "";
}

// The pixel's width over its height, from the BMHD's aspect.
function aspectOf(page) {
  return page.xAspect > 0 && page.yAspect > 0 ? page.xAspect / page.yAspect : 1;
}

// The box a page over the full-size limit is shown in: as large as the
// limit allows, in the page's shape.
function reducedBox(page) {
  const scale = Math.sqrt(state.fullSizePixels / (page.width * page.height));
  return {width: Math.max(1, Math.floor(page.width * scale)),
          height: Math.max(1, Math.floor(page.height * scale))};
}
function overLimit(page) {
  return page.width * page.height > state.fullSizePixels;
}

// `canvas` made the picture's size and given its pixels.
function paint(canvas, picture) {
  canvas.width = picture.width;
  canvas.height = picture.height;
  const data = new ImageData(new Uint8ClampedArray(picture.rgba.buffer,
    picture.rgba.byteOffset, picture.rgba.length), picture.width, picture.height);
  canvas.getContext("2d").putImageData(data, 0, 0);
  return canvas;
}
const canvasOf = picture => paint(document.createElement("canvas"), picture);

function detailsText(page) {
  const parts = [`${page.width} \u00d7 ${page.height} pixels`];
  if (page.planes !== undefined) parts.push(`${page.planes} planes`);
  if (page.mode && page.mode !== "plain") parts.push(page.mode);
  parts.push(page.colorOrder, page.compression || "no compression");
  if (aspectOf(page) !== 1) parts.push(`pixel aspect ${page.xAspect}:${page.yAspect}`);
  if (page.masking === "transparentColor")
    parts.push(`colour ${page.transparentColor} transparent`);
  parts.push(`page ${page.page} of ${page.pageCount}`);
  return parts.join(", ");
}

function drawView() {
  const view = $("view"), picture = state.picture;
  if (!picture) { view.width = view.height = 0; return; }
  const page = state.pages[state.selected - 1];
  paint(view, picture);
  // Zoomed as the page's own size, even when it is shown reduced.
  const aspect = aspectOf(page), box = $("view-box");
  const zoom = state.zoom ?? Math.min(box.clientWidth / (page.width * aspect),
                                      (window.innerHeight * 0.75) / page.height, 8);
  view.style.width = `${page.width * aspect * zoom}px`;
  view.style.height = `${page.height * zoom}px`;
  $("zoom-text").textContent = state.zoom === null ? "fit" : `${state.zoom}\u00d7`;
  const reduced = picture.width < page.width || picture.height < page.height;
  $("details").textContent = `${state.name}: ${detailsText(page)}` +
    (reduced ? `, shown reduced to ${picture.width} \u00d7 ${picture.height}` : "");
}

async function selectPage(number) {
  state.selected = number;
  const page = state.pages[number - 1];
  let within;
  if (overLimit(page)) {
    within = reducedBox(page);
    showNote(`${state.name}: page ${number} is ${page.width} \u00d7 ${page.height} pixels, ` +
      `over the limit of ${state.fullSizePixels.toLocaleString("en")} pixels for a page at ` +
      `full size here: shown reduced to at most ${within.width} \u00d7 ${within.height}`);
  }
  const {picture} = await ask("decode", {page: number, within});
  state.picture = picture;
  for (const thumb of document.querySelectorAll(".thumb"))
    thumb.classList.toggle("selected", Number(thumb.dataset.page) === number);
  drawView();
}

function thumbButton(label, title, action) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = label;
  button.title = title;
  button.addEventListener("click", e => { e.stopPropagation(); busy(action); });
  return button;
}

// A page's thumbnail, decoded at thumbnail size into `canvas`.
async function drawThumb(canvas, page) {
  paint(canvas, (await ask("decode", {page: page.page, within: THUMB_BOX})).picture);
}

// The displayed size of a page's thumbnail, set before it is decoded: its
// fit in THUMB_BOX, at the page's pixel aspect.
function thumbStyle(canvas, page) {
  const scale = Math.min(1, THUMB_BOX.width / page.width, THUMB_BOX.height / page.height);
  canvas.style.width = `${Math.max(1, page.width * scale) * aspectOf(page)}px`;
  canvas.style.height = `${Math.max(1, page.height * scale)}px`;
}

// Thumbnails are decoded when they come near the strip's visible part, and
// made STRIP_STEP at a time as the strip's end comes near, so a file of
// many pages lists at once and holds and decodes only what is seen.
const STRIP_STEP = 200;
let thumbWatch = null;

function thumbOf(page) {
  const count = state.pages.length;
  const thumb = document.createElement("div");
  thumb.className = "thumb";
  thumb.dataset.page = page.page;
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 0;
  canvas.dataset.page = page.page;
  thumbStyle(canvas, page);
  thumbWatch.observe(canvas);
  thumb.append(canvas, `${page.page} `);
  if (count > 1) {
    if (page.page > 1)
      thumb.append(thumbButton("\u25c0", "Move left", () => move(page.page, page.page - 1)));
    if (page.page < count)
      thumb.append(thumbButton("\u25b6", "Move right", () => move(page.page, page.page + 1)));
  }
  thumb.append(thumbButton("\u2715", `Delete page ${page.page}`, () => removePage(page.page)));
  thumb.addEventListener("click", () => busy(() => selectPage(page.page)));
  return thumb;
}

// Thumbnails of the pages after those in the strip, up to page `last`.
let stripMade = 0;
function extendStrip(last) {
  const end = $("strip-end"), thumbs = document.createDocumentFragment();
  for (const page of state.pages.slice(stripMade, Math.min(last, state.pages.length)))
    thumbs.append(thumbOf(page));
  stripMade = Math.max(stripMade, Math.min(last, state.pages.length));
  $("strip").insertBefore(thumbs, end);
  // Watched afresh, so that an end still in sight asks for more.
  thumbWatch.unobserve(end);
  end.hidden = stripMade === state.pages.length;
  if (!end.hidden) thumbWatch.observe(end);
}

// The strip anew, with the thumbnails up to page `selected` at least.
function buildStrip(selected) {
  if (thumbWatch) thumbWatch.disconnect();
  thumbWatch = new IntersectionObserver(entries => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      if (entry.target.id === "strip-end") {
        extendStrip(stripMade + STRIP_STEP);
        continue;
      }
      thumbWatch.unobserve(entry.target);
      const canvas = entry.target, page = state.pages[Number(canvas.dataset.page) - 1];
      busy(() => drawThumb(canvas, page));
    }
  }, {root: $("strip"), rootMargin: "0px 800px"});
  const end = document.createElement("span");
  end.id = "strip-end";
  end.className = "note";
  end.textContent = "\u2026";
  $("strip").replaceChildren(end);
  stripMade = 0;
  extendStrip(Math.ceil(Math.max(selected, 1) / STRIP_STEP) * STRIP_STEP);
}

async function showDocument(pages, selected) {
  state.pages = pages;
  buildStrip(selected);
  await selectPage(Math.min(selected, pages.length));
  for (const id of ["png-one", "png-all", "iff-download"]) $(id).disabled = false;
}

async function openIlbm(file) {
  const bytes = await file.arrayBuffer();
  const {pages} = await ask("open", {bytes}, [bytes]);
  state.name = file.name;
  showNote(`${file.name}: ${pages.length === 1 ? "1 page" : pages.length + " pages"}`);
  await showDocument(pages, 1);
}

// A PNG's pixels, exactly as stored (no colour management), alpha
// flattened onto black as ilbmtool does.
async function pngPixels(file) {
  const bitmap = await createImageBitmap(file, {colorSpaceConversion: "none",
                                                premultiplyAlpha: "none"});
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d");
  context.drawImage(bitmap, 0, 0);
  const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  for (let i = 0; i < rgba.length; i += 4) {
    const alpha = rgba[i + 3];
    if (alpha === 255) continue;
    for (let c = 0; c < 3; c++) rgba[i + c] = Math.floor((rgba[i + c] * alpha + 127) / 255);
    rgba[i + 3] = 255;
  }
  return {width: bitmap.width, height: bitmap.height, rgba: new Uint8Array(rgba.buffer)};
}

async function addPngs(files) {
  const pictures = [];
  for (const file of files) {
    try { pictures.push(await pngPixels(file)); }
    catch (e) { throw new Error(`${file.name}: not a picture the browser can read`); }
  }
  const placement = $("placement").value;
  const {pages} = await ask("add", {pictures, placement, page: state.selected},
                            pictures.map(p => p.rgba.buffer));
  if (!state.name) state.name = "pictures.iff";
  const first = state.pages.length === 0 || placement === "append"
    ? pages.length - pictures.length + 1 : state.selected;
  showNote(`${state.name}: ${pages.length} pages`);
  await showDocument(pages, first);
}

async function removePage(number) {
  const {pages} = await ask("remove", {page: number});
  showNote(`${state.name}: page ${number} deleted`);
  await showDocument(pages, number);
}

async function move(from, to) {
  const {pages} = await ask("move", {from, to});
  await showDocument(pages, to);
}

// Files by kind: ILBM (or anything else: the filter says what it is) to
// open, PNGs to add as pages.
async function takeFiles(files) {
  const pngs = [], others = [];
  for (const file of files) {
    const head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
    const isPng = head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e && head[3] === 0x47;
    (isPng ? pngs : others).push(file);
  }
  for (const file of others) {
    try { await openIlbm(file); }
    catch (e) { throw new Error(`${file.name}: ${e.message}`); }
  }
  if (pngs.length) await addPngs(pngs);
}

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function baseName() {
  return (state.name || "pictures").replace(/\.[^.]*$/, "");
}

// page-1.png, or page-01.png ... when there are ten pages or more, so the
// names sort.
function pageFileName(number) {
  const digits = String(state.pages.length).length;
  return state.pages.length === 1 ? `${baseName()}.png`
    : `${baseName()}-${String(number).padStart(digits, "0")}.png`;
}

async function pngOf(number) {
  const {picture} = await ask("decode", {page: number});
  const canvas = canvasOf(picture);
  return new Promise(resolve => canvas.toBlob(resolve, "image/png"));
}

async function downloadAll() {
  const numbers = state.pages.map(p => p.page);
  if ($("all-mode").value === "each") {
    for (const n of numbers) download(await pngOf(n), pageFileName(n));
    return;
  }
  const files = [];
  for (const n of numbers)
    files.push({name: pageFileName(n), bytes: new Uint8Array(await (await pngOf(n)).arrayBuffer())});
  download(makeZip(files), `${baseName()}-png.zip`);
}

function setZoom(step) {
  const current = state.zoom ?? 1;
  let i = ZOOMS.findIndex(z => z >= current);
  if (i < 0) i = ZOOMS.length - 1;
  state.zoom = ZOOMS[Math.max(0, Math.min(ZOOMS.length - 1, i + step))];
  drawView();
}

$("open-input").addEventListener("change", e => busy(() => takeFiles([...e.target.files])));
$("png-input").addEventListener("change", e => busy(() => takeFiles([...e.target.files])));
$("png-one").addEventListener("click", () => busy(async () =>
  download(await pngOf(state.selected), pageFileName(state.selected))));
$("png-all").addEventListener("click", () => busy(downloadAll));
$("iff-download").addEventListener("click", () => busy(async () => {
  const {bytes} = await ask("bytes");
  download(new Blob([bytes], {type: "application/octet-stream"}),
           /\.(iff|ilbm|lbm)$/i.test(state.name) ? state.name : `${baseName()}.iff`);
}));
$("zoom-in").addEventListener("click", () => setZoom(1));
$("zoom-out").addEventListener("click", () => setZoom(-1));
$("zoom-fit").addEventListener("click", () => { state.zoom = null; drawView(); });
document.addEventListener("dragover", e => { e.preventDefault(); document.body.classList.add("dragging"); });
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", e => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  busy(() => takeFiles([...e.dataTransfer.files]));
});
busy(async () => { state.fullSizePixels = (await ask("ready")).fullSizePixels; });
