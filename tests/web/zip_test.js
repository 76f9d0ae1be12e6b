// The zip writer on its own, under node: entry names from hostile file
// names stay plain base names, and every entry says its name is UTF-8.
// Python's zipfile reads the archive back and checks every CRC.
// Usage: node tests/web/zip_test.js SCRATCH_FOLDER
"use strict";
const fs = require("fs"), path = require("path"), vm = require("vm");
const {execFileSync} = require("child_process");

const context = {Blob, TextEncoder, Uint8Array, Uint32Array, DataView, ArrayBuffer};
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(__dirname, "..", "..", "hosts", "web", "zip.js"), "utf8") +
  "\nthis.makeZip = makeZip;", context);

const cases = [
  ["page-01.png", "page-01.png"],
  ["..\\evil-1.png", "evil-1.png"],
  ["../../etc/cron.d/x.png", "x.png"],
  ["C:\\Windows\\x.png", "x.png"],
  ["a:b.png", "a_b.png"],
  ["tab\there.png", "tab_here.png"],
  ["..", "page.png"],
  ["dir/", "page.png"],
  ["héllo wörld-2.png", "héllo wörld-2.png"],
];

async function main() {
  const scratch = process.argv[2] || fs.mkdtempSync("/tmp/zip-test-");
  fs.mkdirSync(scratch, {recursive: true});
  const files = cases.map(([name], i) => ({name, bytes: new Uint8Array([i, 1, 2, 3])}));
  const blob = context.makeZip(files);
  const file = path.join(scratch, "names.zip");
  fs.writeFileSync(file, Buffer.from(await blob.arrayBuffer()));
  const listing = JSON.parse(execFileSync("python3", ["-c",
    "import sys, json, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; " +
    "print(json.dumps([[i.filename, i.flag_bits] for i in z.infolist()]))", file]).toString());
  let failed = 0;
  cases.forEach(([given, wanted], i) => {
    const [name, flags] = listing[i];
    if (name !== wanted || (flags & 0x800) === 0) {
      console.error(`zip: "${given}" became "${name}" (flags ${flags}), wanted "${wanted}" as UTF-8`);
      failed++;
    }
  });
  console.log(`zip: ${cases.length} entry names, ${failed} wrong`);
  process.exit(failed ? 1 : 0);
}
main().catch(error => { console.error(error); process.exit(1); });
