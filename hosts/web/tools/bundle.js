// Builds the page beside the module: node bundle.js WEB_DIR MODULE_DIR OUT_DIR
//   OUT_DIR/index.html ...  the page as served, its scripts and style apart
//   OUT_DIR/ilbm-pictures.html  the same in one file, for file://: every
//                               script and the style inline, allowed by
//                               their hashes in the Content-Security-Policy
// worker-source.js holds the worker's whole source as one string (both
// modules, SIMD and portable, their wasm base64-encoded beside their glue,
// then history.js and worker.js), which the page turns into a blob worker: no file is
// fetched after the page itself.
"use strict";
const fs = require("fs"), path = require("path"), crypto = require("crypto");

const [webDir, moduleDir, outDir] = process.argv.slice(2);
const read = (dir, name) => fs.readFileSync(path.join(dir, name), "utf8");
fs.mkdirSync(outDir, {recursive: true});

// Each module's wasm under the name worker.js gives it, and its glue.
const MODULES = {ILBM_WASM_BASE64: "ilbm", ILBM_SIMD_WASM_BASE64: "ilbm-simd"};
const base64Of = name => fs.readFileSync(path.join(moduleDir, `${name}.wasm`)).toString("base64");
const workerSource = Object.entries(MODULES).map(([constant, name]) =>
  `const ${constant} = "${base64Of(name)}";\n${read(moduleDir, `${name}.js`)}\n`).join("") +
  read(webDir, "history.js") + read(webDir, "worker.js");
// "</" inside an inline script would end it.
const sources = {
  "worker-source.js": "const ILBM_WORKER_SOURCE = " +
    JSON.stringify(workerSource).replace(/<\//g, "<\\/") + ";\n",
  "zip.js": read(webDir, "zip.js"),
  "app.js": read(webDir, "app.js"),
  "style.css": read(webDir, "style.css"),
};
for (const [name, text] of Object.entries(sources))
  fs.writeFileSync(path.join(outDir, name), text);
const page = read(webDir, "index.html");
fs.writeFileSync(path.join(outDir, "index.html"), page);
for (const name of Object.values(MODULES))
  for (const file of [`${name}.js`, `${name}.wasm`])
    fs.copyFileSync(path.join(moduleDir, file), path.join(outDir, file));

const hash = text => `'sha256-${crypto.createHash("sha256").update(text).digest("base64")}'`;
const scriptHashes = [], styleHashes = [];
let single = page.replace(/<script src="([^"]+)"><\/script>/g, (_, name) => {
  if (/<\/script/i.test(sources[name])) throw new Error(`${name} holds </script`);
  scriptHashes.push(hash(sources[name]));
  return `<script>${sources[name]}</script>`;
}).replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, name) => {
  styleHashes.push(hash(sources[name]));
  return `<style>${sources[name]}</style>`;
});
single = single.replace("script-src 'self'", `script-src ${scriptHashes.join(" ")}`)
  .replace("style-src 'self'", `style-src ${styleHashes.join(" ")}`);
if (/src="|href="/.test(single.replace(/<script>[\s\S]*?<\/script>/g, "")))
  throw new Error("ilbm-pictures.html still refers to another file");
fs.writeFileSync(path.join(outDir, "ilbm-pictures.html"), single);
