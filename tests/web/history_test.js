// The page's undo records (hosts/web/history.js) under node: each change
// turns either version into the other byte for byte, whatever the two
// share, and holds only what differs.
// Usage: node tests/web/history_test.js
"use strict";
const fs = require("fs"), path = require("path"), vm = require("vm");

const context = {Uint8Array, Math};
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(__dirname, "..", "..", "hosts", "web", "history.js"), "utf8") +
  "\nthis.changeOf = changeOf; this.changed = changed; this.changeBytes = changeBytes;", context);
const {changeOf, changed, changeBytes} = context;

const bytes = text => Uint8Array.from(Buffer.from(text, "latin1"));
const header = size => `CAT ${String.fromCharCode(0, 0, size >> 8, size & 255)}ILBM`;
// [what, before, after, the most bytes the change may hold]
const cases = [
  ["a page added at the end", header(8) + "FORM1234", header(16) + "FORM1234FORM5678", 32],
  ["a page deleted in the middle", header(24) + "AAAABBBBCCCC", header(20) + "AAAACCCC", 28],
  ["two neighbours swapped", header(8) + "xxAAAABBBByy", header(8) + "xxBBBBAAAAyy", 40],
  ["a repeat that could match twice", header(4) + "abab", header(6) + "ababab", 26],
  ["nothing changed", header(4) + "same", header(4) + "same", 24],
  ["from nothing", "", header(4) + "page", 16],
  ["shorter than a header", "CAT", "CAT xyz", 10],
];
let failed = 0;
for (const [what, before, after, most] of cases) {
  const change = changeOf(bytes(before), bytes(after));
  const forth = Buffer.from(changed(bytes(before), change, "after")).toString("latin1");
  const back = Buffer.from(changed(bytes(after), change, "before")).toString("latin1");
  const problems = [];
  if (forth !== after) problems.push(`forth gives ${JSON.stringify(forth)}`);
  if (back !== before) problems.push(`back gives ${JSON.stringify(back)}`);
  if (changeBytes(change) > most) problems.push(`holds ${changeBytes(change)} bytes, more than ${most}`);
  if (problems.length) failed++;
  console.log(problems.length ? `FAIL ${what}: ${problems.join("; ")}` : `ok   ${what}`);
}
process.exit(failed ? 1 : 0);
