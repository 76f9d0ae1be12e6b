// The web page's module under node, without the page: one file listed
// (ilbm_pages_json) and its page 1 decoded to RGBA, as the page's worker
// does; prints the time and the module's memory.
//   node web_module_pages.js MODULE_DIR FILE
"use strict";
const fs = require("fs"), path = require("path");
const [moduleDir, file] = process.argv.slice(2).map(p => path.resolve(p));
const create = require(path.join(moduleDir, "ilbm.js"));
create({wasmBinary: fs.readFileSync(path.join(moduleDir, "ilbm.wasm"))}).then(ilbm => {
  ilbm.FS.writeFile("/doc.iff", fs.readFileSync(file), {canOwn: true});
  const name = Buffer.from("/doc.iff\0");
  const namePointer = ilbm._malloc(name.length);
  ilbm.HEAPU8.set(name, namePointer);
  const started = Date.now();
  const json = ilbm.UTF8ToString(ilbm._ilbm_pages_json(namePointer));
  const size = ilbm._malloc(8);
  const pixels = ilbm._ilbm_decode_rgba(namePointer, 1, size);
  if (!pixels || !json.startsWith("[")) {
    console.error(ilbm.UTF8ToString(ilbm._ilbm_last_error()));
    process.exit(1);
  }
  console.log(`listed and decoded in ${(Date.now() - started) / 1000} s, ` +
              `module memory ${ilbm.HEAPU8.length >> 20} MiB`);
});
