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

// The worker, made anew when a long piece of work is cancelled: it is
// stopped, and every answer still awaited fails with the Cancelled error.
let worker = null;
const waiting = new Map();
let nextId = 1;
class Cancelled extends Error {}
function startWorker() {
  worker = new Worker(URL.createObjectURL(
    new Blob([ILBM_WORKER_SOURCE], {type: "text/javascript"})));
  worker.onmessage = ({data}) => {
    if (data.progress) return showProgress(data.progress);
    const {resolve, reject} = waiting.get(data.id);
    waiting.delete(data.id);
    if (data.history) showHistory(data.history);
    if (data.error !== undefined) reject(new Error(data.error)); else resolve(data);
  };
}
function ask(kind, fields = {}, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, {resolve, reject});
    worker.postMessage({id, kind, ...fields}, transfer);
  });
}
startWorker();

// What the page shows; window.ilbmPage lets tests look at it.
const state = {
  name: "",            // the document's file name
  pages: [],           // the worker's page descriptions
  selected: 1,
  picture: null,       // the selected page as shown: {width, height, ms, paintMs}
  zoom: null,          // null: fit the view
  fullSizePixels: 0,   // the worker's limit for a page at full size
  module: "",          // the worker's module: "SIMD" or "portable"
};
window.ilbmPage = state;
// What the worker holds, for the tests and the benchmark.
window.ilbmWorkerMemory = () => ask("memory");

// Whether this browser runs WebAssembly SIMD: a module of one function
// that splats an i32 to a v128 (i8x16.splat) validates only where it does.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123,
  3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
const hasSimd = () => WebAssembly.validate(SIMD_PROBE);

// Work that takes longer than this shows its progress and a Cancel button.
const PROGRESS_AFTER_MS = 300;
let busyCount = 0, progressTimer = 0;
async function busy(work) {
  document.body.dataset.busy = "1";
  if (busyCount++ === 0) progressTimer = setTimeout(() => { $("progress-box").hidden = false; },
                                                    PROGRESS_AFTER_MS);
  try { return await work(); }
  catch (e) { if (e instanceof Cancelled) showNote(e.message); else showError(e.message); }
  finally {
    if (--busyCount === 0) {
      document.body.dataset.busy = "0";
      clearTimeout(progressTimer);
      $("progress-box").hidden = true;
      $("progress").removeAttribute("value");
    }
  }
}
// The worker's word on a page being decoded: rows done of all.
function showProgress({done, total}) {
  $("progress").max = total;
  $("progress").value = done;
}
// Cancel stops the worker, with the document it held, and starts another.
function cancelWork() {
  worker.terminate();
  const what = state.name ? `${state.name}: cancelled; the document was closed` : "cancelled";
  for (const {reject} of waiting.values()) reject(new Cancelled(what));
  waiting.clear();
  clearDocument();
  showHistory({undo: 0, redo: 0});
  startWorker();
  busy(startModule);
}

function showError(text) {
  $("message").textContent = text;
  $("message").className = "error";
}
function showNote(text) {
  $("message").textContent = text;
  $("message").className = "";
}
// What the user asked for: the message line says its result only.
function act(work) {
  showNote("");
  return busy(work);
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

// `canvas` given the worker's bitmap, which it takes over: no copy of the
// pixels stays in JavaScript. A canvas keeps the kind of context it was
// first given, so a view once painted stays a bitmap renderer.
function paint(canvas, bitmap) {
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext("bitmaprenderer").transferFromImageBitmap(bitmap);
}

// "320 × 256, 32 colours, EHB": what a page is, in words a screen reader
// speaks.
function colourWords(page) {
  if (page.colorOrder === "indexed" || page.colorOrder === "gray") {
    const bits = page.mode === "EHB" ? page.bitsPerPixel - 1 : page.bitsPerPixel;
    const kind = page.colorOrder === "gray" ? "grays" : "colours";
    return `${2 ** bits} ${kind}` + (page.mode === "EHB" ? ", EHB" : "");
  }
  if (page.mode && page.mode.startsWith("HAM")) return page.mode;
  return `${page.bitsPerPixel}-bit colour`;
}
// A page the module lists as damaged carries only its number, its count and
// the reason ("damaged"): it is named with the reason and never decoded.
function damagedText(page) {
  return `page ${page.page} of ${page.pageCount}: damaged: ${page.damaged}`;
}
function pageSummary(page) {
  if (page.damaged !== undefined) return damagedText(page);
  return `page ${page.page} of ${page.pageCount}: ${page.width} \u00d7 ${page.height}, ` +
    colourWords(page);
}

function detailsText(page) {
  const parts = [`${page.width} \u00d7 ${page.height} pixels`];
  // A picture the module's own reader decodes names its kind.
  if (page.kind) parts.push(`${page.kind} (${page.kindDetails})`);
  if (page.planes !== undefined) parts.push(`${page.planes} planes`);
  if (page.mode && page.mode !== "plain") parts.push(page.mode);
  parts.push(page.colorOrderText, page.compression || "no compression");
  if (aspectOf(page) !== 1) parts.push(`pixel aspect ${page.xAspect}:${page.yAspect}`);
  if (page.masking === "transparentColor")
    parts.push(`colour ${page.transparentColor} transparent`);
  parts.push(`page ${page.page} of ${page.pageCount}`);
  // What the picture holds that is not shown: later frames, per-line palettes.
  return [parts.join(", "), ...(page.notes || [])].join("; ");
}

// The view laid out at the zoom: the pixels are painted once, when the page
// is shown (selectPage); zooming only sizes them.
function drawView() {
  const view = $("view"), picture = state.picture;
  if (!picture) return;
  const page = state.pages[state.selected - 1];
  // Zoomed as the page's own size, even when it is shown reduced.
  const aspect = aspectOf(page), zoom = state.zoom ?? fitZoom(page);
  // Whole pixels on the screen: the rows exactly `zoom` high at a whole
  // zoom, the width the nearest whole pixel to the pixel aspect's.
  view.style.width = `${Math.max(1, Math.round(page.width * aspect * zoom))}px`;
  view.style.height = `${Math.max(1, Math.round(page.height * zoom))}px`;
  $("zoom-text").textContent = state.zoom === null ? "fit" : `${state.zoom}\u00d7`;
  const reduced = picture.width < page.width || picture.height < page.height;
  $("details").textContent = `${state.name}: ${detailsText(page)}` +
    (reduced ? `, shown reduced to ${picture.width} \u00d7 ${picture.height}` : "");
  view.setAttribute("aria-label", `${state.name}, ${pageSummary(page)}` +
    (reduced ? `, shown reduced` : ""));
}

async function selectPage(number) {
  state.selected = number;
  const page = state.pages[number - 1];
  if (page.damaged !== undefined) return selectDamaged(number, page);
  let within;
  if (overLimit(page)) {
    within = reducedBox(page);
    showNote(`${state.name}: page ${number} is ${page.width} \u00d7 ${page.height} pixels, ` +
      `over the limit of ${state.fullSizePixels.toLocaleString("en")} pixels for a page at ` +
      `full size here: shown reduced to at most ${within.width} \u00d7 ${within.height}`);
  }
  if (number > stripMade) extendStrip(Math.ceil(number / STRIP_STEP) * STRIP_STEP);
  markSelected(number);
  $("move-to").max = state.pages.length;
  $("move-to").value = number;
  const {picture, bitmap} = await ask("show", {page: number, within});
  paint($("view"), bitmap);
  state.picture = picture;
  drawView();
}

// A damaged page selected: the view empty, the reason said.
function selectDamaged(number, page) {
  if (number > stripMade) extendStrip(Math.ceil(number / STRIP_STEP) * STRIP_STEP);
  markSelected(number);
  $("move-to").max = state.pages.length;
  $("move-to").value = number;
  state.picture = null;
  const view = $("view");
  view.width = view.height = 0;
  view.style.width = view.style.height = "";
  view.setAttribute("aria-label", `${state.name}, ${damagedText(page)}`);
  $("details").textContent = `${state.name}: ${damagedText(page)}`;
  showError(`${state.name}: ${damagedText(page)}`);
}

// The selected thumbnail is marked, and is the one the Tab key reaches in
// the strip (the arrow keys reach the others), with its own buttons.
function markSelected(number) {
  for (const thumb of document.querySelectorAll(".thumb")) {
    const selected = Number(thumb.dataset.page) === number;
    thumb.classList.toggle("selected", selected);
    for (const button of thumb.querySelectorAll("button")) button.tabIndex = selected ? 0 : -1;
    thumb.querySelector(".pick").setAttribute("aria-current", String(selected));
  }
}

function thumbButton(label, name, action, kind) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = label;
  button.title = name;
  button.setAttribute("aria-label", name);
  button.dataset.action = kind;
  button.tabIndex = -1;
  button.addEventListener("click", () => act(action));
  return button;
}

// A page's thumbnail, decoded at thumbnail size into `canvas`.
async function drawThumb(canvas, page) {
  paint(canvas, (await ask("show", {page: page.page, within: THUMB_BOX})).bitmap);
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

// A thumbnail: a button that selects the page, named with what the page
// is, and its page's move and delete buttons.
function thumbOf(page) {
  const count = state.pages.length, number = page.page;
  const thumb = document.createElement("li");
  thumb.className = "thumb";
  thumb.dataset.page = number;
  const pick = document.createElement("button");
  pick.type = "button";
  pick.className = "pick";
  pick.tabIndex = -1;
  pick.setAttribute("aria-label", pageSummary(page));
  pick.addEventListener("click", () => act(() => selectPage(number)));
  pick.addEventListener("keydown", e => pickKey(e, number));
  if (page.damaged !== undefined) {
    thumb.classList.add("damaged");
    pick.title = damagedText(page);
    const mark = document.createElement("span");
    mark.className = "damaged-mark";
    mark.textContent = "damaged";
    pick.append(mark, `${number}`);
  } else {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 0;
    canvas.dataset.page = number;
    thumbStyle(canvas, page);
    thumbWatch.observe(canvas);
    pick.append(canvas, `${number}`);
  }
  thumb.append(pick);
  dragToMove(thumb, number);
  if (number > 1)
    thumb.append(thumbButton("\u25c0", `Move page ${number} left`, () => move(number, number - 1), "left"));
  if (number < count)
    thumb.append(thumbButton("\u25b6", `Move page ${number} right`, () => move(number, number + 1), "right"));
  thumb.append(thumbButton("\u2715", `Delete page ${number}`, () => removePage(number), "delete"));
  return thumb;
}

// A thumbnail dragged onto another moves its page to that place. The drag
// carries the page's number under a type of its own, so that the page's
// drop of files ignores it.
const PAGE_DRAG = "application/x-ilbm-page";
function dragToMove(thumb, number) {
  thumb.draggable = true;
  thumb.addEventListener("dragstart", e => {
    e.dataTransfer.setData(PAGE_DRAG, String(number));
    e.dataTransfer.effectAllowed = "move";
  });
  thumb.addEventListener("dragover", e => {
    if (!e.dataTransfer.types.includes(PAGE_DRAG)) return;
    e.preventDefault();
    e.stopPropagation();
    thumb.classList.add("drop-target");
  });
  thumb.addEventListener("dragleave", () => thumb.classList.remove("drop-target"));
  thumb.addEventListener("drop", e => {
    if (!e.dataTransfer.types.includes(PAGE_DRAG)) return;
    e.preventDefault();
    e.stopPropagation();
    thumb.classList.remove("drop-target");
    const from = Number(e.dataTransfer.getData(PAGE_DRAG));
    act(() => move(from, number, "pick"));
  });
}

// The arrow keys, Home and End select another page from the strip and keep
// the focus on it.
const PICK_KEYS = {ArrowLeft: n => n - 1, ArrowRight: n => n + 1, Home: () => 1,
                   End: () => state.pages.length};
function pickKey(event, number) {
  const to = PICK_KEYS[event.key] && PICK_KEYS[event.key](number);
  if (!to || to < 1 || to > state.pages.length) return;
  event.preventDefault();
  act(async () => {
    const shown = selectPage(to);
    focusThumb(to, "pick");
    await shown;
  });
}

// The focus on page `number`'s button of `kind` ("pick", "left", "right",
// "delete"), or on its pick button when it has none of that kind.
function focusThumb(number, kind) {
  const thumb = document.querySelector(`.thumb[data-page="${number}"]`);
  if (!thumb) return;
  const button = thumb.querySelector(kind === "pick" ? ".pick" : `[data-action="${kind}"]`) ||
    thumb.querySelector(".pick");
  button.focus();
  button.scrollIntoView({block: "nearest", inline: "nearest"});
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
let stripGeneration = 0;
function buildStrip(selected) {
  stripGeneration++;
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
      // A thumbnail of a strip since replaced says nothing: its failure is
      // no longer the last result.
      const strip = stripGeneration;
      busy(() => drawThumb(canvas, page).catch(e => { if (strip === stripGeneration) throw e; }));
    }
  }, {root: $("strip"), rootMargin: "0px 800px"});
  const end = document.createElement("li");
  end.id = "strip-end";
  end.className = "note";
  end.textContent = "\u2026";
  end.setAttribute("aria-hidden", "true");
  $("strip").replaceChildren(end);
  stripMade = 0;
  extendStrip(Math.ceil(Math.max(selected, 1) / STRIP_STEP) * STRIP_STEP);
}

const DOCUMENT_BUTTONS = ["png-one", "png-all", "iff-download", "move-to", "move-button"];

async function showDocument(pages, selected) {
  state.pages = pages;
  buildStrip(selected);
  await selectPage(Math.min(selected, pages.length));
  for (const id of DOCUMENT_BUTTONS) $(id).disabled = false;
}

// No document shown.
function clearDocument() {
  Object.assign(state, {name: "", pages: [], selected: 1, picture: null, zoom: null});
  stripGeneration++;
  if (thumbWatch) thumbWatch.disconnect();
  $("strip").replaceChildren();
  const view = $("view");
  view.width = view.height = 0;
  view.style.width = view.style.height = "";
  view.removeAttribute("aria-label");
  $("details").textContent = INTRO;
  $("zoom-text").textContent = "fit";
  for (const id of DOCUMENT_BUTTONS) $(id).disabled = true;
}
const INTRO = $("details").textContent;

// A refused file leaves no document: the worker has dropped the one
// before it.
async function openIlbm(file) {
  // The old document goes at once; the new one's name says what is loading.
  clearDocument();
  state.name = file.name;
  $("details").textContent = `${file.name}: opening\u2026`;
  const bytes = await file.arrayBuffer();
  try {
    const {pages, note} = await ask("open", {bytes}, [bytes]).catch(e => {
      clearDocument();
      throw e;
    });
    const damaged = pages.filter(p => p.damaged !== undefined).map(p => p.page);
    showNote(`${file.name}: ${pages.length === 1 ? "1 page" : pages.length + " pages"}` +
             (damaged.length ? `; damaged: page ${damaged.join(", ")}` : "") +
             (note ? `; ${note}` : ""));
    await showDocument(pages, 1);
  } catch (e) {
    throw e instanceof Cancelled ? e : new Error(`${file.name}: ${e.message}`);
  }
}

// A PNG's pixels, exactly as stored (no colour management), with their
// alpha: the module flattens it when it saves them (ilbm_save_rgba), by the
// rule every host keeps.
async function pngPixels(file) {
  const bitmap = await createImageBitmap(file, {colorSpaceConversion: "none",
                                                premultiplyAlpha: "none"});
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d");
  const {width, height} = bitmap;
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const rgba = context.getImageData(0, 0, width, height).data;
  return {width, height, rgba: new Uint8Array(rgba.buffer)};
}

// PNGs added to the document (to a new one when there is none) at the
// chosen placement.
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

// The undo and redo buttons say what they would undo or redo.
function showHistory({undo, redo, undoWhat, redoWhat, bytes}) {
  state.history = {undo, redo, bytes};
  for (const [id, count, what, verb] of [["undo", undo, undoWhat, "Undo"],
                                         ["redo", redo, redoWhat, "Redo"]]) {
    $(id).disabled = count === 0;
    $(id).title = count ? `${verb} ${what}` : `Nothing to ${verb.toLowerCase()}`;
  }
}

// The last edit undone or redone; the selected page stays where it can.
async function stepHistory(kind) {
  if (!state.pages.length) return;
  const {pages, what} = await ask(kind);
  showNote(`${state.name}: ${kind === "undo" ? "undid" : "redid"} ${what}`);
  await showDocument(pages, Math.min(state.selected, pages.length));
}

async function removePage(number) {
  const {pages} = await ask("remove", {page: number});
  showNote(`${state.name}: page ${number} deleted`);
  await showDocument(pages, Math.min(number, pages.length));
  focusThumb(state.selected, "pick");
}

// The focus follows the moved page to the same button, so that the key
// that moved it moves it again.
async function move(from, to, kind = to < from ? "left" : "right") {
  if (from === to || to < 1 || to > state.pages.length) return;
  const {pages} = await ask("move", {from, to});
  showNote(`${state.name}: page ${from} moved to ${to}`);
  await showDocument(pages, to);
  focusThumb(to, kind);
}

const isPng = async file => {
  const head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
  return PNG_SIGNATURE.every((byte, i) => head[i] === byte);
};
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// Files dropped on the page, by kind: the first ILBM (or anything else: the
// filter says what it is) to open, PNGs to add as pages to it. One document
// is open at a time: the message names the other ILBM files, not opened.
async function takeDropped(files) {
  const pngs = [], others = [];
  for (const file of files) (await isPng(file) ? pngs : others).push(file);
  const [first, ...skipped] = others;
  const notOpened = skipped.length
    ? `; not opened: ${skipped.map(f => f.name).join(", ")} (one ILBM file opens at a time)` : "";
  try {
    if (first) await openIlbm(first);
    if (pngs.length) await addPngs(pngs);
  } catch (e) {
    e.message += notOpened;
    throw e;
  }
  if (notOpened) showNote($("message").textContent + notOpened);
}

// "Open ILBM…" opens a new document whatever it is given: a PNG becomes a
// new document of that one page, never a page of the open document.
async function openChosen(file) {
  if (!(await isPng(file))) return openIlbm(file);
  clearDocument();
  await ask("close");
  state.name = file.name.replace(/\.png$/i, "") + ".iff";
  await addPngs([file]);
  showNote(`${file.name}: a PNG picture, opened as a new document of 1 page (${state.name})`);
}

// "Add PNG pages…" adds PNGs only: anything else is refused before any is
// added, as an ILBM would otherwise replace the document.
async function addChosen(files) {
  for (const file of files)
    if (!(await isPng(file)))
      throw new Error(`${file.name}: not a PNG picture; open ILBM files with "Open ILBM\u2026"`);
  await addPngs(files);
}

function download(blob, name) {
  showNote(`downloaded ${name}`);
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

// Page `number` as PNG: the page shown at its own size is made from the
// view's own bitmap, so that its pixels are not decoded and held again
// beside it; any other page in the worker.
async function pngOf(number) {
  const page = state.pages[number - 1], picture = state.picture;
  if (number === state.selected && picture && picture.width === page.width &&
      picture.height === page.height) {
    const png = await new Promise(resolve => $("view").toBlob(resolve, "image/png"));
    if (png) return png;
  }
  return (await ask("png", {page: number})).png;
}

// Every page that opens; a damaged one is left out, and said so.
async function downloadAll() {
  const numbers = state.pages.filter(p => p.damaged === undefined).map(p => p.page);
  const left = state.pages.length - numbers.length;
  const leftOut = left ? `; ${left === 1 ? "1 damaged page" : left + " damaged pages"} left out` : "";
  if ($("all-mode").value === "each") {
    for (const n of numbers) download(await pngOf(n), pageFileName(n));
    showNote(`downloaded ${numbers.length} pages as PNG${leftOut}`);
    return;
  }
  const files = [];
  for (const n of numbers)
    files.push({name: pageFileName(n), bytes: new Uint8Array(await (await pngOf(n)).arrayBuffer())});
  download(makeZip(files), `${baseName()}-png.zip`);
  showNote(`downloaded ${baseName()}-png.zip: ${files.length} pages as PNG${leftOut}`);
}

// The zoom that fits the page in the view: its width, three quarters of
// the window's height, at most 8.
function fitZoom(page) {
  return Math.min($("view-box").clientWidth / (page.width * aspectOf(page)),
                  (window.innerHeight * 0.75) / page.height, 8);
}

// One step of ZOOMS larger (1) or smaller (-1) than the zoom shown now,
// the fitted one too.
function setZoom(step) {
  const page = state.pages[state.selected - 1];
  if (!page) return;
  const current = state.zoom ?? fitZoom(page);
  const next = step > 0 ? ZOOMS.find(z => z > current * 1.001)
                        : ZOOMS.findLast(z => z < current / 1.001);
  if (next !== undefined) zoomTo(next);
}
// null: fit the view.
function zoomTo(zoom) {
  state.zoom = zoom;
  drawView();
}

// Zoom keys, away from fields: + and - step, 0 fits, 1 is actual size.
const ZOOM_KEYS = {"+": () => setZoom(1), "=": () => setZoom(1), "-": () => setZoom(-1),
                   "\u2212": () => setZoom(-1), "0": () => zoomTo(null), "1": () => zoomTo(1)};
document.addEventListener("keydown", e => {
  if (e.ctrlKey || e.metaKey || e.altKey || !ZOOM_KEYS[e.key] || !state.picture ||
      e.target.closest?.("input, select, textarea"))
    return;
  e.preventDefault();
  showNote("");
  ZOOM_KEYS[e.key]();
});

// The file inputs are hidden; their buttons, which the keyboard reaches,
// open them.
$("open-button").addEventListener("click", () => $("open-input").click());
$("png-button").addEventListener("click", () => $("png-input").click());
// Each input emptied once read, so that choosing the same file again counts.
function chosen(input) {
  const files = [...input.files];
  input.value = "";
  return files;
}
$("open-input").addEventListener("change", e => {
  const [file] = chosen(e.target);
  if (file) act(() => openChosen(file));
});
$("png-input").addEventListener("change", e => act(() => addChosen(chosen(e.target))));
$("png-one").addEventListener("click", () => act(async () =>
  download(await pngOf(state.selected), pageFileName(state.selected))));
$("png-all").addEventListener("click", () => act(downloadAll));
$("iff-download").addEventListener("click", () => act(async () => {
  const {bytes} = await ask("bytes");
  download(new Blob([bytes], {type: "application/octet-stream"}),
           /\.(iff|ilbm|lbm)$/i.test(state.name) ? state.name : `${baseName()}.iff`);
}));
$("undo").addEventListener("click", () => act(() => stepHistory("undo")));
$("redo").addEventListener("click", () => act(() => stepHistory("redo")));
$("move-form").addEventListener("submit", e => {
  e.preventDefault();
  const to = Number($("move-to").value);
  act(async () => {
    if (!(to >= 1 && to <= state.pages.length))
      throw new Error(`no page ${$("move-to").value}: the file has ${state.pages.length} pages`);
    await move(state.selected, to, "pick");
  });
});
// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac), except
// while a field of text has the keys.
document.addEventListener("keydown", e => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.target.matches?.("input[type=number], input[type=text]"))
    return;
  const key = e.key.toLowerCase();
  const kind = key === "z" ? (e.shiftKey ? "redo" : "undo") : key === "y" ? "redo" : "";
  if (!kind) return;
  e.preventDefault();
  act(() => stepHistory(kind));
});
$("zoom-in").addEventListener("click", () => { showNote(""); setZoom(1); });
$("zoom-out").addEventListener("click", () => { showNote(""); setZoom(-1); });
$("zoom-fit").addEventListener("click", () => { showNote(""); zoomTo(null); });
// A drop anywhere on the page counts; the drop zone shows where.
document.addEventListener("dragover", e => { e.preventDefault(); document.body.classList.add("dragging"); });
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", e => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  if (e.dataTransfer.types.includes(PAGE_DRAG)) return;
  act(() => takeDropped([...e.dataTransfer.files]));
});
async function startModule() {
  ({fullSizePixels: state.fullSizePixels, module: state.module} =
    await ask("ready", {simd: hasSimd()}));
}
$("cancel").addEventListener("click", cancelWork);
busy(startModule);
