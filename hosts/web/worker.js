// The page's worker: the filter as WebAssembly over an in-memory file
// system. It holds the open document (DOC) and edits a copy of it (EDIT),
// which replaces it only when the edit succeeded and the result checks,
// as ilbmtool edits files; the edits are kept for undo.
"use strict";

const DOC = "/document.iff", EDIT = "/edit.iff", OPENED = "/opened.iff";
// page_api.h
const PLACE = {picture: 0, append: 1, insert: 2, replace: 3};
const FMT_ILBM_PACKED = 111;
// The most pixels a page is decoded at full size for (64 MiB of RGBA): the
// view of a larger page is made smaller as its rows come, and what needs
// it whole (its PNG, a CAT file made of it to add pages to) is refused
// with the limit.
const FULL_SIZE_SIDE = 4096, FULL_SIZE_PIXELS = FULL_SIZE_SIDE * FULL_SIZE_SIDE;

// FS.writeFile's option to keep the bytes it is given, a copy of no one's,
// as the file's own instead of copying them.
const OWN = {canOwn: true};

// The most bytes of RGBA a band of a page's rows holds on the heap (256
// rows of 4096 pixels), and the box that fits every page at its own size.
const BAND_BYTES = 4 << 20, OWN_SIZE = 0x7fffffff;

let ilbm = null;
let docPages = null;  // the document's pages, or null when there is none
// The module's pointer to the one function it hands bands to, and what the
// decode under way does with each.
let bandFunction = 0, takeBand = null;

function base64Bytes(text) {
  const raw = atob(text), bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

// The module this browser runs: SIMD where it has WebAssembly SIMD (the page
// asks), the portable build elsewhere. Each module's wasm and glue come
// before this file in the worker's source (tools/bundle.js).
async function startModule(simd) {
  const [create, wasm] = simd ? [createIlbmModuleSimd, ILBM_SIMD_WASM_BASE64]
                              : [createIlbmModule, ILBM_WASM_BASE64];
  ilbm = await create({wasmBinary: base64Bytes(wasm)});
  // page_api.h's ilbm_band_fn: int32_t (void *, const uint8_t *, int32_t, int32_t).
  bandFunction = ilbm.addFunction((context, rgba, y, rows) => takeBand(rgba, y, rows), "iiiii");
}

class FilterError extends Error {}

function lastError() {
  return ilbm.UTF8ToString(ilbm._ilbm_last_error());
}

// A C string on the module's heap for the duration of `use`.
function withString(text, use) {
  const bytes = new TextEncoder().encode(text + "\0");
  const pointer = ilbm._malloc(bytes.length);
  ilbm.HEAPU8.set(bytes, pointer);
  try { return use(pointer); } finally { ilbm._free(pointer); }
}

function withBytes(bytes, use) {
  const pointer = ilbm._malloc(Math.max(bytes.length, 1));
  if (!pointer) throw new FilterError("out of memory");
  ilbm.HEAPU8.set(bytes, pointer);
  try { return use(pointer); } finally { ilbm._free(pointer); }
}

function pagesOf(path) {
  const json = withString(path, p => ilbm._ilbm_pages_json(p));
  if (!json) throw new FilterError(lastError());
  return JSON.parse(ilbm.UTF8ToString(json));
}

// "page 2 is 16000 × 16000 pixels, over the limit ...", or "" when the document's
// page `page` may be decoded at full size.
function overLimit(page) {
  const described = docPages && docPages[page - 1];
  if (!described || described.width * described.height <= FULL_SIZE_PIXELS) return "";
  return `page ${page} is ${described.width} \u00d7 ${described.height} pixels, over the ` +
    `limit of ${FULL_SIZE_PIXELS.toLocaleString("en")} pixels (${FULL_SIZE_SIDE} \u00d7 ` +
    `${FULL_SIZE_SIDE}) for a page at full size here`;
}

// Page `page` of the document at full size or, given `within` ({width,
// height}), made smaller as its rows come to fit in that box, painted into
// a canvas band by band as it is decoded: the heap holds a band of its
// RGBA, never the whole, and keeps no larger peak for the worker's life.
// Answers {canvas, width, height, ms (decoding), paintMs (putImageData)}.
function canvasOf(page, within) {
  if (!docPages || !(page >= 1 && page <= docPages.length))
    throw new FilterError(`no page ${page} in the document`);
  if (!within && overLimit(page)) throw new FilterError(overLimit(page));
  const box = within || {width: OWN_SIZE, height: OWN_SIZE};
  // As many rows as BAND_BYTES holds at the page's own width, which is the
  // widest it is decoded at.
  const bandRows = Math.max(1, Math.floor(BAND_BYTES / (4 * docPages[page - 1].width)));
  const size = ilbm._malloc(8);
  let canvas = null, context = null, failure = null, paintMs = 0;
  // The band is an ImageData over the heap, not a copy of it; a throw must
  // not cross the module's C++, so it stops the decode instead.
  takeBand = (rgba, y, rows) => {
    try {
      const started = performance.now();
      const width = ilbm.HEAP32[size >> 2];
      if (!canvas) {
        canvas = new OffscreenCanvas(width, ilbm.HEAP32[(size >> 2) + 1]);
        context = canvas.getContext("2d");
      }
      context.putImageData(new ImageData(
        new Uint8ClampedArray(ilbm.HEAPU8.buffer, rgba, width * rows * 4), width, rows), 0, y);
      // The page hears how far a page of more than one band has come.
      if (canvas.height > bandRows) self.postMessage({progress: {done: y + rows, total: canvas.height}});
      paintMs += performance.now() - started;
      return 1;
    } catch (e) {
      failure = e;
      return 0;
    }
  };
  try {
    const started = performance.now();
    const ok = withString(DOC, p => ilbm._ilbm_decode_rgba_bands(
      p, page, box.width, box.height, bandRows, bandFunction, 0, size));
    const ms = performance.now() - started - paintMs;
    if (failure) throw failure;
    if (!ok) throw new FilterError(lastError());
    return {canvas, width: canvas.width, height: canvas.height, ms, paintMs};
  } finally {
    takeBand = null;
    ilbm._free(size);
  }
}

// A canvas's pixels let go now rather than when it is collected: a page's
// canvas is as large as its RGBA.
function releaseCanvas(canvas) {
  canvas.width = canvas.height = 0;
}

// RGBA pixels at `pixels` on the heap, saved at `placement`.
function saveHeapRgba(path, {width, height, pixels}, placement, page) {
  const ok = withString(path, p =>
    ilbm._ilbm_save_rgba(p, pixels, width, height, PLACE[placement], page));
  if (!ok) throw new FilterError(lastError());
}

function saveRgba(path, picture, placement, page) {
  withBytes(picture.rgba, pixels => saveHeapRgba(path, {...picture, pixels}, placement, page));
}

// The file at `path`'s bytes as the file system holds them, not a copy:
// valid until the file is next written.
function contentsOf(path) {
  const node = ilbm.FS.lookupPath(path).node;
  return node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
}

// `path` becomes the document. The old document is unlinked first: a
// rename over it would leave its bytes in the file system's name table.
function makeDocument(path) {
  dropDocument();
  ilbm.FS.rename(path, DOC);
}
function dropDocument() {
  if (ilbm.FS.analyzePath(DOC).exists) ilbm.FS.unlink(DOC);
  docPages = null;
}

// Checks the file at `path` as a document of `count` pages (null: any):
// the filter reads it, and it has as many pages as the edit should leave.
function checkedPages(path, count) {
  const pages = pagesOf(path);
  if (count !== null && pages.length !== count)
    throw new FilterError(`the edit left ${pages.length} pages, not ${count}: nothing was changed`);
  return pages;
}

// ---- Undo and redo --------------------------------------------------------------
// Each edit is kept as the bytes it changed, both ways (history.js's
// changeOf), or, for a move that kept the file's length, as the move: its
// way back restores the bytes exactly. HISTORY_STEPS edits are kept.
const HISTORY_STEPS = 100;
let undoSteps = [], redoSteps = [];
function forgetHistory() {
  undoSteps = [];
  redoSteps = [];
}
// What the page shows of the history, and the bytes it holds.
const historyCounts = () => ({
  undo: undoSteps.length, redo: redoSteps.length,
  undoWhat: undoSteps.at(-1)?.what || "", redoWhat: redoSteps.at(-1)?.what || "",
  bytes: [...undoSteps, ...redoSteps].reduce((sum, s) => sum + (s.change ? changeBytes(s.change) : 0), 0),
});
function remember(step) {
  undoSteps.push(step);
  if (undoSteps.length > HISTORY_STEPS) undoSteps.shift();
  redoSteps = [];
}

// Runs `edit` (async) on a copy of the document (an empty file when there
// is none, which the filter makes a "CAT " file of) and keeps the copy when
// the filter reads it with `count` pages (a function of the pages before,
// or null). The edit is remembered, as `what`, for undo; a move as
// `move` ({from, to}).
async function editDocument(edit, {what, count = null, move = null}) {
  const FS = ilbm.FS;
  const before = docPages ? contentsOf(DOC) : new Uint8Array(0);
  FS.writeFile(EDIT, before.slice(), OWN);
  try {
    await edit(EDIT);
    const pages = checkedPages(EDIT, count && count(docPages ? docPages.length : 0));
    if (docPages) {
      const after = contentsOf(EDIT), counts = [docPages.length, pages.length];
      remember(move && after.length === before.length
        ? {what, counts, move}
        : {what, counts, change: changeOf(before, after)});
    }
    makeDocument(EDIT);
    docPages = pages;
  } catch (e) {
    if (FS.analyzePath(EDIT).exists) FS.unlink(EDIT);
    throw e;
  }
}

// The last edit undone (`back`) or the last undone edit done again: the
// document's bytes as they were, checked as every edit is.
function stepHistory(back) {
  const [from, to] = back ? [undoSteps, redoSteps] : [redoSteps, undoSteps];
  const step = from.at(-1);
  if (!step || !docPages) throw new FilterError(back ? "nothing to undo" : "nothing to redo");
  const FS = ilbm.FS;
  try {
    if (step.move) {
      const {from: a, to: b} = step.move;
      FS.writeFile(EDIT, contentsOf(DOC).slice(), OWN);
      withString(EDIT, p => {
        if (!ilbm._ilbm_move_page(p, back ? b : a, back ? a : b)) throw new FilterError(lastError());
      });
    } else {
      FS.writeFile(EDIT, changed(contentsOf(DOC), step.change, back ? "before" : "after"), OWN);
    }
    const pages = checkedPages(EDIT, step.counts[back ? 0 : 1]);
    makeDocument(EDIT);
    docPages = pages;
  } catch (e) {
    if (FS.analyzePath(EDIT).exists) FS.unlink(EDIT);
    throw e;
  }
  to.push(from.pop());
  return step.what;
}

// A document of one picture becomes a "CAT " file of that page, by its
// bytes, before it takes more pages.
function asCatFile(path) {
  if (!docPages || docPages[0].formatCode !== FMT_ILBM_PACKED) return;
  if (!withString(path, p => ilbm._ilbm_wrap_in_cat(p))) throw new FilterError(lastError());
}

const handlers = {
  async ready({simd}) {
    await startModule(simd);
    return {fullSizePixels: FULL_SIZE_PIXELS, module: simd ? "SIMD" : "portable"};
  },
  // Bytes after the picture (a transfer's padding) are cut, as every host
  // cuts them, and said in `note`; the document is the file without them.
  open({bytes}) {
    dropDocument();
    forgetHistory();
    ilbm.FS.writeFile(OPENED, new Uint8Array(bytes), OWN);
    let note = "", pages = null;
    try {
      const cut = withString(OPENED, p => ilbm._ilbm_cut_bytes_after(p));
      if (!cut) throw new FilterError(lastError());
      note = ilbm.UTF8ToString(cut);
      pages = pagesOf(OPENED);
      makeDocument(OPENED);
      docPages = pages;
    } finally {
      if (!docPages) ilbm.FS.unlink(OPENED);
    }
    return {pages: docPages, note, history: historyCounts()};
  },
  // A page to show, as an ImageBitmap the page's canvas takes over: the
  // pixels are copied once, from each band on the heap into a canvas whose
  // bitmap is handed on, and never held in JavaScript. (createImageBitmap
  // of an ImageData of the whole page took 50 to 80 ms more for 4096 x 4096.)
  show({page, within}) {
    const {canvas, width, height, ms, paintMs} = canvasOf(page, within);
    const bitmap = canvas.transferToImageBitmap();
    releaseCanvas(canvas);
    return {picture: {width, height, ms, paintMs}, bitmap, transfer: [bitmap]};
  },
  // A page as PNG, made here from its canvas.
  async png({page}) {
    const {canvas} = canvasOf(page, null);
    try { return {png: await canvas.convertToBlob({type: "image/png"})}; }
    finally { releaseCanvas(canvas); }
  },
  async add({pictures, placement, page}) {
    const where = !docPages || placement === "append" ? "after the last page"
      : placement === "replace" ? `in place of page ${page}` : `before page ${page}`;
    const added = placement === "replace" && docPages ? pictures.length - 1 : pictures.length;
    await editDocument(async path => {
      asCatFile(path);
      pictures.forEach((picture, i) => {
        if (!docPages || placement === "append")
          saveRgba(path, picture, "append", 0);
        else if (placement === "replace" && i === 0)
          saveRgba(path, picture, "replace", page);
        else
          saveRgba(path, picture, "insert", page + i);
      });
    }, {what: `adding ${pictures.length === 1 ? "a page" : pictures.length + " pages"} ${where}`,
        count: before => before + added});
    return {pages: docPages, history: historyCounts()};
  },
  async remove({page}) {
    await editDocument(path => withString(path, p => {
      if (!ilbm._ilbm_delete_page(p, page)) throw new FilterError(lastError());
    }), {what: `deleting page ${page}`, count: before => before - 1});
    return {pages: docPages, history: historyCounts()};
  },
  // The page's FORM is moved by its bytes (ilbm_move_page): nothing of it is
  // decoded or written anew.
  async move({from, to}) {
    await editDocument(path => withString(path, p => {
      if (!ilbm._ilbm_move_page(p, from, to)) throw new FilterError(lastError());
    }), {what: `moving page ${from} to ${to}`, count: before => before, move: {from, to}});
    return {pages: docPages, history: historyCounts()};
  },
  undo() {
    const what = stepHistory(true);
    return {pages: docPages, what, history: historyCounts()};
  },
  redo() {
    const what = stepHistory(false);
    return {pages: docPages, what, history: historyCounts()};
  },
  // No document, before a new one is made from pictures: its file goes.
  close() {
    dropDocument();
    forgetHistory();
    return {history: historyCounts()};
  },
  // What the worker holds: the module's heap, and every file's bytes in its
  // file system (the document, and nothing else between messages).
  memory() {
    const FS = ilbm.FS;
    let files = 0, count = 0;
    for (const node of FS.nameTable) {
      for (let n = node; n; n = n.name_next) {
        if (FS.isFile(n.mode) && n.contents) {
          files += n.contents.length;
          count++;
        }
      }
    }
    return {heap: ilbm.HEAPU8.length, files, count};
  },
  bytes() {
    const bytes = ilbm.FS.readFile(DOC);
    return {bytes, transfer: [bytes.buffer]};
  },
};

async function answer(data) {
  try {
    const reply = await handlers[data.kind](data);
    const transfer = reply.transfer || [];
    delete reply.transfer;
    self.postMessage({id: data.id, ...reply}, transfer);
  } catch (e) {
    self.postMessage({id: data.id, error: e instanceof FilterError ? e.message :
                                          "unexpected failure: " + e});
  }
}

// One message at a time, in order: a handler that waits (for a bitmap, a
// PNG) keeps the next from using the heap under it.
let answering = Promise.resolve();
self.onmessage = ({data}) => { answering = answering.then(() => answer(data)); };
