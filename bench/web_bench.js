// The web page on huge inputs, in headless Chromium: the renderer's peak
// memory and the time until the page answers, each beside its aim.
//   node web_bench.js PAGE_DIR ILBMTOOL WORK_DIR
// Fixtures (made with ilbmtool from generated PNM files, pages put
// together as a "CAT " file here): 40 pages of 4000 x 4000 in a small file,
// one page of 16000 x 16000, 10,000 and 100,000 pages of 8 x 8. Each runs in a fresh
// browser, so the renderer's VmHWM (Linux's peak resident size) is its own.
// Before thumbnails were decoded at their size, as they come into sight,
// and huge pages shown reduced (aef20a3, 08c4968): 7924 MiB and 21.9 s;
// 6995 MiB and 8.2 s; no answer in 120 s for 10,000 and 100,000 pages.
"use strict";
const {execFileSync} = require("child_process");
const fs = require("fs"), path = require("path");
const {launchChromium} = require("../web/tests/chromium.js");

const [pageDir, ilbmtool, work] = process.argv.slice(2).map(p => path.resolve(p));
const TIMEOUT_MS = 120000;
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});
const at = name => path.join(work, name);

// ---- Fixtures ------------------------------------------------------------------
// A PPM of horizontal bands of `colours` colours: compresses well, so a
// huge page is a small file.
function bandsPpm(name, width, height, colours) {
  const header = Buffer.from(`P6\n${width} ${height}\n255\n`);
  const body = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const band = Math.floor(y * colours / height);
    const rgb = [(band * 53) & 0xff, (band * 97) & 0xff, (band * 151) & 0xff];
    for (let x = 0, i = y * width * 3; x < width; x++, i += 3) body.set(rgb, i);
  }
  fs.writeFileSync(at(name), Buffer.concat([header, body]));
  return at(name);
}
// A PBM of vertical stripes 128 pixels wide.
function stripesPbm(name, width, height) {
  const header = Buffer.from(`P4\n${width} ${height}\n`);
  const row = Buffer.alloc(Math.ceil(width / 8));
  for (let i = 0; i < row.length; i++) row[i] = (i >> 4) & 1 ? 0xff : 0;
  const body = Buffer.alloc(row.length * height);
  for (let y = 0; y < height; y++) row.copy(body, y * row.length);
  fs.writeFileSync(at(name), Buffer.concat([header, body]));
  return at(name);
}
function encode(input, output) {
  execFileSync(ilbmtool, ["encode", input, at(output)]);
  fs.rmSync(input);
  return fs.readFileSync(at(output));
}
// `forms` (each a whole "FORM" file) as the pages of one "CAT " file.
function catOf(name, forms) {
  const parts = [];
  for (const form of forms) parts.push(form, Buffer.alloc(form.length & 1));
  const body = Buffer.concat(parts), header = Buffer.alloc(12);
  header.write("CAT ", 0, "latin1");
  header.writeUInt32BE(body.length + 4, 4);
  header.write("ILBM", 8, "latin1");
  fs.writeFileSync(at(name), Buffer.concat([header, body]));
  const pages = JSON.parse(execFileSync(ilbmtool, ["info", at(name), "--json"],
                                        {maxBuffer: 1 << 28})).length;
  if (pages !== forms.length) throw new Error(`${name}: ilbmtool reads ${pages} pages`);
  return at(name);
}

const band = encode(bandsPpm("band.ppm", 4000, 4000, 16), "band.iff");
const tiny = encode(bandsPpm("tiny.ppm", 8, 8, 4), "tiny.iff");
encode(stripesPbm("huge.pbm", 16000, 16000), "huge.iff");
const cases = [
  {name: "40 pages of 4000 x 4000", file: catOf("forty.iff", Array(40).fill(band)),
   aimMiB: 1024, aimSeconds: 5},
  {name: "one page of 16000 x 16000", file: at("huge.iff"), aimMiB: 1024, aimSeconds: 5},
  {name: "10,000 pages of 8 x 8", file: catOf("many.iff", Array(10000).fill(tiny)),
   aimMiB: 1024, aimSeconds: 5},
  {name: "100,000 pages of 8 x 8", file: catOf("more.iff", Array(100000).fill(tiny)),
   aimMiB: 1024, aimSeconds: 10},
];

// ---- One browser per case --------------------------------------------------------
function childrenOf(pid) {
  const out = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "latin1");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch (e) { /* gone */ }
  }
  return out;
}
// The peak resident size (VmHWM, bytes) of each renderer process under `pid`.
function rendererPeaks(pid) {
  const peaks = [], queue = [pid];
  while (queue.length) {
    const next = queue.shift();
    for (const child of childrenOf(next)) {
      queue.push(child);
      try {
        if (!fs.readFileSync(`/proc/${child}/cmdline`, "latin1").includes("--type=renderer")) continue;
        const hwm = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${child}/status`, "latin1"));
        if (hwm) peaks.push(Number(hwm[1]) * 1024);
      } catch (e) { /* gone */ }
    }
  }
  return peaks;
}

async function measure({name, file, aimMiB, aimSeconds}) {
  const profile = at(`profile-${cases.findIndex(c => c.name === name)}`);
  const {browser, send} = launchChromium(profile);
  let peak = 0, seconds = null, said = "";
  try {
    const {targetInfos} = await send("Target.getTargets");
    const target = targetInfos.find(t => t.type === "page");
    const {sessionId} = await send("Target.attachToTarget", {targetId: target.targetId, flatten: true});
    const page = (method, params) => send(method, params, sessionId);
    const evaluate = async expression => (await page("Runtime.evaluate",
      {expression, returnByValue: true})).result.value;
    await page("Page.navigate", {url: "file://" + path.join(pageDir, "ilbm-pictures.html")});
    const sleep = ms => new Promise(r => setTimeout(r, ms));
    while (await evaluate(`document.readyState !== "complete" || document.body.dataset.busy !== "0"`))
      await sleep(50);
    const {root} = await page("DOM.getDocument");
    const {nodeId} = await page("DOM.querySelector", {nodeId: root.nodeId, selector: "#open-input"});
    const started = Date.now();
    await page("DOM.setFileInputFiles", {nodeId, files: [file]});
    // Answered: the page has a view, or a message about this file, and is idle.
    const answered = `document.body.dataset.busy === "0" && (document.getElementById("view").width > 0 ||
      document.getElementById("message").textContent.startsWith(${JSON.stringify(path.basename(file))}))`;
    while (Date.now() - started < TIMEOUT_MS) {
      peak = Math.max(peak, ...rendererPeaks(browser.pid));
      if (await evaluate(answered)) { seconds = (Date.now() - started) / 1000; break; }
      await sleep(100);
    }
    // Then the thumbnails in sight, which are decoded once the strip is laid
    // out: their memory counts too.
    await sleep(1000);
    while (seconds !== null && !(await evaluate(`document.body.dataset.busy === "0"`)))
      await sleep(100);
    peak = Math.max(peak, ...rendererPeaks(browser.pid));
    said = await evaluate(`document.getElementById("message").textContent`);
  } finally {
    browser.kill();
  }
  const mib = peak / (1 << 20);
  const time = seconds === null ? `no answer in ${TIMEOUT_MS / 1000} s`
    : `answers in ${seconds.toFixed(1)} s`;
  const met = seconds !== null && seconds <= aimSeconds && mib <= aimMiB;
  console.log(`web page: ${name} (${(fs.statSync(file).size / 1e6).toFixed(1)} MB): ` +
    `renderer peak ${mib.toFixed(0)} MiB (aim under ${aimMiB}), ${time} ` +
    `(aim ${aimSeconds} s)${met ? "" : "  [over the aim]"}: "${said}"`);
}

(async () => {
  for (const c of cases) await measure(c);
})().catch(e => { console.log(`web bench failed: ${e.stack}`); process.exitCode = 1; });
