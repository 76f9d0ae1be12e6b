// The page's worker: the filter as WebAssembly over an in-memory file
// system. It holds the open document (DOC) and edits a copy of it (EDIT),
// renamed over it only when the edit succeeded, as ilbmtool edits files.
"use strict";

const DOC = "/document.iff", EDIT = "/edit.iff", OPENED = "/opened.iff";
// page_api.h
const PLACE = {picture: 0, append: 1, insert: 2, replace: 3};
const FMT_ILBM_PACKED = 111;
// The most pixels a page is decoded at full size for (64 MiB of RGBA): the
// view of a larger page is made smaller as its rows come, and what needs
// it whole (its PNG, a move of it, a CAT file made of it to add pages to)
// is refused with the limit.
const FULL_SIZE_SIDE = 4096, FULL_SIZE_PIXELS = FULL_SIZE_SIDE * FULL_SIZE_SIDE;

let ilbm = null;
let docPages = null;  // the document's pages, or null when there is none

function base64Bytes(text) {
  const raw = atob(text), bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

const ready = createIlbmModule({wasmBinary: base64Bytes(ILBM_WASM_BASE64)})
  .then(module => { ilbm = module; });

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

// Page `page` of `path` at full size or, given `within` ({width, height}),
// made smaller as its rows come to fit in that box.
function decode(path, page, within) {
  if (!within && overLimit(page)) throw new FilterError(overLimit(page));
  const size = ilbm._malloc(8);
  try {
    const started = performance.now();
    const pixels = withString(path, p => within
      ? ilbm._ilbm_decode_rgba_within(p, page, within.width, within.height, size)
      : ilbm._ilbm_decode_rgba(p, page, size));
    const ms = performance.now() - started;
    if (!pixels) throw new FilterError(lastError());
    const width = ilbm.HEAP32[size >> 2], height = ilbm.HEAP32[(size >> 2) + 1];
    const rgba = ilbm.HEAPU8.slice(pixels, pixels + width * height * 4);
    ilbm._ilbm_free(pixels);
    return {width, height, rgba, ms};
  } finally {
    ilbm._free(size);
  }
}

function saveRgba(path, picture, placement, page) {
  const ok = withString(path, p => withBytes(picture.rgba, pixels =>
    ilbm._ilbm_save_rgba(p, pixels, picture.width, picture.height,
                         PLACE[placement], page)));
  if (!ok) throw new FilterError(lastError());
}

// Runs `edit` on a copy of the document (an empty file when there is none,
// which the filter makes a "CAT " file of) and keeps the copy when it works.
function editDocument(edit) {
  const FS = ilbm.FS;
  FS.writeFile(EDIT, docPages ? FS.readFile(DOC) : new Uint8Array(0));
  try {
    edit(EDIT);
    const pages = pagesOf(EDIT);
    FS.rename(EDIT, DOC);
    docPages = pages;
  } catch (e) {
    FS.unlink(EDIT);
    throw e;
  }
}

// A document of one picture becomes a "CAT " file of that page before it
// takes more pages.
function asCatFile(path) {
  if (!docPages || docPages[0].formatCode !== FMT_ILBM_PACKED) return;
  const first = decode(path, 1);
  ilbm.FS.writeFile(path, new Uint8Array(0));
  saveRgba(path, first, "append", 0);
}

const handlers = {
  ready() { return {fullSizePixels: FULL_SIZE_PIXELS}; },
  open({bytes}) {
    ilbm.FS.writeFile(OPENED, new Uint8Array(bytes));
    try {
      docPages = null;
      const pages = pagesOf(OPENED);
      ilbm.FS.rename(OPENED, DOC);
      docPages = pages;
    } finally {
      if (!docPages) ilbm.FS.unlink(OPENED);
    }
    return {pages: docPages};
  },
  decode({page, within}) {
    const picture = decode(DOC, page, within);
    return {picture, transfer: [picture.rgba.buffer]};
  },
  add({pictures, placement, page}) {
    editDocument(path => {
      asCatFile(path);
      pictures.forEach((picture, i) => {
        if (!docPages || placement === "append")
          saveRgba(path, picture, "append", 0);
        else if (placement === "replace" && i === 0)
          saveRgba(path, picture, "replace", page);
        else
          saveRgba(path, picture, "insert", page + i);
      });
    });
    return {pages: docPages};
  },
  remove({page}) {
    editDocument(path => withString(path, p => {
      if (!ilbm._ilbm_delete_page(p, page)) throw new FilterError(lastError());
    }));
    return {pages: docPages};
  },
  move({from, to}) {
    editDocument(path => {
      const picture = decode(path, from);
      withString(path, p => {
        if (!ilbm._ilbm_delete_page(p, from)) throw new FilterError(lastError());
      });
      saveRgba(path, picture, "insert", to);
    });
    return {pages: docPages};
  },
  bytes() {
    const bytes = ilbm.FS.readFile(DOC);
    return {bytes, transfer: [bytes.buffer]};
  },
};

self.onmessage = async ({data}) => {
  await ready;
  try {
    const answer = handlers[data.kind](data);
    const transfer = answer.transfer || [];
    delete answer.transfer;
    self.postMessage({id: data.id, ...answer}, transfer);
  } catch (e) {
    self.postMessage({id: data.id, error: e instanceof FilterError ? e.message :
                                          "unexpected failure: " + e});
  }
};
