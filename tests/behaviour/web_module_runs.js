// The web module's part of the fixed runs (fixed_runs.sh): every page of
// each file listed, described and decoded whole and within 40 x 40, and a
// PPM saved as an ILBM picture and as a page; each answer hashed.
//
//   node web_module_runs.js build/wasm/wasm/ilbm.js FILE... PPM
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const hash = data => crypto.createHash('sha256').update(data).digest('hex').slice(0, 16);

async function main() {
  const [modulePath, ...files] = process.argv.slice(2);
  const ppm = files.pop();
  // The module's bytes given, so that node's fetch is not asked for them.
  const wasmBinary = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));
  const ilbm = await require(path.resolve(modulePath))({wasmBinary});
  const withString = (text, use) => {
    const bytes = Buffer.from(text + '\0');
    const pointer = ilbm._malloc(bytes.length);
    ilbm.HEAPU8.set(bytes, pointer);
    try { return use(pointer); } finally { ilbm._free(pointer); }
  };
  const error = () => ilbm.UTF8ToString(ilbm._ilbm_last_error());
  const say = (label, data) => console.log(`web ${label} ${hash(data)}`);
  const decode = (name, page, within) => {
    const size = ilbm._malloc(8);
    const pixels = withString(name, p => within
      ? ilbm._ilbm_decode_rgba_within(p, page, within, within, size)
      : ilbm._ilbm_decode_rgba(p, page, size));
    if (!pixels) { ilbm._free(size); return 'refused: ' + error(); }
    const [width, height] = new Int32Array(ilbm.HEAPU8.buffer, size, 2);
    const rgba = Buffer.from(ilbm.HEAPU8.slice(pixels, pixels + width * height * 4));
    ilbm._ilbm_free(pixels);
    ilbm._free(size);
    return `${width}x${height} ` + hash(rgba);
  };
  for (const file of files) {
    const name = '/' + path.basename(file);
    if (fs.existsSync(file)) ilbm.FS.writeFile(name, fs.readFileSync(file));
    const json = withString(name, p => ilbm._ilbm_pages_json(p));
    say(`pages ${file}`, json ? ilbm.UTF8ToString(json) : 'refused: ' + error());
    const pages = json ? JSON.parse(ilbm.UTF8ToString(json)).length : 1;
    for (let page = 1; page <= pages + 1; ++page) {
      say(`decode ${file} ${page}`, decode(name, page, 0));
      say(`decode ${file} ${page} within 40`, decode(name, page, 40));
    }
  }
  // A picture saved from RGBA, then a page inserted before it.
  const rgbaOf = decode('/s.iff', 1, 0);
  const size = ilbm._malloc(8);
  const pixels = withString('/s.iff', p => ilbm._ilbm_decode_rgba(p, 1, size));
  const [width, height] = new Int32Array(ilbm.HEAPU8.buffer, size, 2);
  for (const [label, placement, page] of [['picture', 0, 1], ['append', 1, 1]]) {
    const ok = withString('/saved.iff',
      p => ilbm._ilbm_save_rgba(p, pixels, width, height, placement, page));
    say(`save ${label}`, ok ? Buffer.from(ilbm.FS.readFile('/saved.iff')) : 'refused: ' + error());
  }
  say('save source', rgbaOf + ppm);
}

main().catch(e => { console.error(e); process.exit(1); });
