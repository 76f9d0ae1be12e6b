// One edit of the document as the bytes it changed, kept for undo and redo:
// the file's group header (its recorded size changes with almost every
// edit) and the span between the bytes the two versions share at their
// start and at their end, both ways. A move of a page by one place keeps
// its two pages, a delete the page deleted, an add the pages added: never
// the whole file unless the whole file changed. Bundled into the worker's
// source before worker.js (tools/bundle.js).
"use strict";

// An IFF group's header: "CAT " or "FORM", its size, its type.
const GROUP_HEADER_BYTES = 12;

// The change that turns `before` into `after` (neither is kept).
function changeOf(before, after) {
  const head = Math.min(before.length, after.length) >= GROUP_HEADER_BYTES ? GROUP_HEADER_BYTES : 0;
  const limit = Math.min(before.length, after.length);
  let start = head;
  while (start < limit && before[start] === after[start]) start++;
  let end = 0;
  while (end < limit - start && before[before.length - 1 - end] === after[after.length - 1 - end])
    end++;
  const side = bytes => ({head: bytes.slice(0, head), middle: bytes.slice(start, bytes.length - end)});
  return {head, start, end, before: side(before), after: side(after)};
}

// `bytes`, one version of `change`, made into its version `side` ("before"
// or "after"), as a new array.
function changed(bytes, change, side) {
  const {head, middle} = change[side], shared = change.start - change.head;
  const out = new Uint8Array(change.head + shared + middle.length + change.end);
  out.set(head, 0);
  out.set(bytes.subarray(change.head, change.start), change.head);
  out.set(middle, change.start);
  out.set(bytes.subarray(bytes.length - change.end), change.start + middle.length);
  return out;
}

// The bytes a change holds.
const changeBytes = change =>
  change.before.head.length + change.before.middle.length +
  change.after.head.length + change.after.middle.length;
