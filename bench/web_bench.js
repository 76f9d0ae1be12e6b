// The web page on huge inputs, in headless Chromium: the renderer's peak
// memory and the time until the page answers, each beside its aim.
//   node web_bench.js PAGE_DIR ILBMTOOL WORK_DIR [WORDS]
// (WORDS: only the cases whose names hold them.) First one page of 4096 x
// 4096 (ilbm-sample's picture, 256 colours) shown at full size by each
// module, the one the browser picks (SIMD) and the portable one: the
// renderer's peak above the empty page against the page's 64 MiB of RGBA,
// and the time until the view shows it against ilbmtool decoding the file
// to PNG. Before the page held no RGBA in JavaScript and had a SIMD module
// (53ab550): 337 MiB, 5.3 times the RGBA; 0.4 s, 7.6 times ilbmtool. Before
// pages were put into their canvas in bands as they were decoded (e26d990;
// medians of 8 runs, each module): 209 MiB, 3.3 times; 0.26 to 0.28 s, 4.4
// times; after, 149 MiB, 2.3 times; 0.22 to 0.23 s, 3.8 to 4.1 times.
// Then (fixtures made with ilbmtool from generated PNM files, pages put
// together as a "CAT " file here): 40 pages of 4000 x 4000 in a small file,
// one page of 16000 x 16000, 10,000 and 100,000 pages of 8 x 8. Each runs in a fresh
// browser, so the renderer's VmHWM (Linux's peak resident size) is its own.
// Before thumbnails were decoded at their size, as they come into sight,
// and huge pages shown reduced (aef20a3, 08c4968): 7924 MiB and 21.9 s;
// 6995 MiB and 8.2 s; no answer in 120 s for 10,000 and 100,000 pages.
// Before the bands and the row shrinker's sums by box (e26d990, 00d7ae9):
// 359 MiB and 2.1 s; 363 MiB and 3.1 s; after, 303 MiB and 1.4 s; 299 MiB
// and 2.3 to 2.7 s.
"use strict";
const {execFileSync} = require("child_process");
const fs = require("fs"), path = require("path");
const {launchChromium} = require("../tests/web/chromium.js");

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

const sampler = path.join(path.dirname(ilbmtool), "ilbm-sample");
execFileSync(sampler, ["ppm", "4096", "4096", at("shown.ppm")]);
encode(at("shown.ppm"), "shown.iff");
const shownCases = [
  {name: "one page of 4096 x 4096 at full size", file: at("shown.iff"), width: 4096, height: 4096},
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
// The peak resident size (VmHWM, bytes), or another field of its status, of
// each renderer process under `pid`.
function rendererPeaks(pid, field = "VmHWM") {
  const peaks = [], queue = [pid];
  while (queue.length) {
    const next = queue.shift();
    for (const child of childrenOf(next)) {
      queue.push(child);
      try {
        if (!fs.readFileSync(`/proc/${child}/cmdline`, "latin1").includes("--type=renderer")) continue;
        const hwm = new RegExp(`${field}:\\s+(\\d+) kB`).exec(fs.readFileSync(`/proc/${child}/status`, "latin1"));
        if (hwm) peaks.push(Number(hwm[1]) * 1024);
      } catch (e) { /* gone */ }
    }
  }
  return peaks;
}

// The renderer's resident size now (VmRSS, bytes), the largest of them.
function rendererResident(pid) {
  return Math.max(0, ...rendererPeaks(pid, "VmRSS"));
}

// The browser's page tab: its session, a command to it, and an expression
// evaluated in it (its value; a promise's, awaited).
async function attachedPage(send) {
  const {targetInfos} = await send("Target.getTargets");
  const target = targetInfos.find(t => t.type === "page");
  const {sessionId} = await send("Target.attachToTarget", {targetId: target.targetId, flatten: true});
  const page = (method, params) => send(method, params, sessionId);
  const evaluate = async expression => (await page("Runtime.evaluate",
    {expression, returnByValue: true, awaitPromise: true})).result.value;
  return {sessionId, page, evaluate};
}

// Opens `file` in a fresh browser; with `portable`, the page is told the
// browser has no WebAssembly SIMD, so it runs its portable module. Answers
// the renderer's resident size on the empty page and its peak, the seconds
// until the page answered (null when it did not), what it said, and the
// module's decode time. With `viewOnly`, the page has answered when its view
// shows the picture, before the thumbnails.
async function openInFreshBrowser(file, {portable = false, pollMs = 100, viewOnly = false} = {}) {
  const {browser, send} = launchChromium(at(`profile-${profiles++}`));
  const result = {empty: 0, peak: 0, seconds: null, said: "", decodeMs: null, paintMs: null};
  try {
    const {page, evaluate} = await attachedPage(send);
    if (portable)
      await page("Page.addScriptToEvaluateOnNewDocument", {source: "WebAssembly.validate = () => false;"});
    await page("Page.navigate", {url: "file://" + path.join(pageDir, "ilbm-pictures.html")});
    const sleep = ms => new Promise(r => setTimeout(r, ms));
    while (await evaluate(`document.readyState !== "complete" || document.body.dataset.busy !== "0"`))
      await sleep(50);
    result.empty = rendererResident(browser.pid);
    const {root} = await page("DOM.getDocument");
    const {nodeId} = await page("DOM.querySelector", {nodeId: root.nodeId, selector: "#open-input"});
    const started = Date.now();
    await page("DOM.setFileInputFiles", {nodeId, files: [file]});
    // Answered: the page has a view, or a message about this file, and is idle.
    const shown = `document.getElementById("view").width > 0`;
    const answered = viewOnly ? shown : `document.body.dataset.busy === "0" && (${shown} ||
      document.getElementById("message").textContent.startsWith(${JSON.stringify(path.basename(file))}))`;
    while (Date.now() - started < TIMEOUT_MS) {
      result.peak = Math.max(result.peak, ...rendererPeaks(browser.pid));
      if (await evaluate(answered)) { result.seconds = (Date.now() - started) / 1000; break; }
      await sleep(pollMs);
    }
    // Then the thumbnails in sight, which are decoded once the strip is laid
    // out: their memory counts too.
    await sleep(1000);
    while (result.seconds !== null && !(await evaluate(`document.body.dataset.busy === "0"`)))
      await sleep(100);
    result.peak = Math.max(result.peak, ...rendererPeaks(browser.pid));
    result.said = await evaluate(`document.getElementById("message").textContent`);
    [result.decodeMs, result.paintMs] = await evaluate(
      `(p => p ? [p.ms, p.paintMs] : [null, null])(window.ilbmPage.picture)`);
  } finally {
    browser.kill();
  }
  return result;
}
let profiles = 0;

const MiB = 1 << 20;
const answerText = (seconds, digits = 1) => seconds === null ? `no answer in ${TIMEOUT_MS / 1000} s`
  : `answers in ${seconds.toFixed(digits)} s`;

async function measure({name, file, aimMiB, aimSeconds}) {
  const {peak, seconds, said} = await openInFreshBrowser(file);
  const mib = peak / MiB;
  const met = seconds !== null && seconds <= aimSeconds && mib <= aimMiB;
  console.log(`web page: ${name} (${(fs.statSync(file).size / 1e6).toFixed(1)} MB): ` +
    `renderer peak ${mib.toFixed(0)} MiB (aim under ${aimMiB}), ${answerText(seconds)} ` +
    `(aim ${aimSeconds} s)${met ? "" : "  [over the aim]"}: "${said}"`);
}

// The most a shown page may cost the renderer above the empty page, in
// copies of its RGBA (the canvas's bitmap and the compositor's copy of it,
// with room for one more), and the most its showing may take against
// ilbmtool decoding the same file to PNG.
const SHOW_AIM_RGBA_COPIES = 3, SHOW_AIM_TOOL_TIMES = 2;

// Seconds ilbmtool takes to decode `file` to PNG, the best of three.
function toolSeconds(file) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const started = process.hrtime.bigint();
    execFileSync(ilbmtool, ["decode", file, at("shown.png")]);
    best = Math.min(best, Number(process.hrtime.bigint() - started) / 1e9);
  }
  return best;
}

// A page at full size, as each module shows it: the renderer's peak above
// the empty page against its RGBA, and the time to show it against
// ilbmtool's.
async function measureShown({name, file, width, height}) {
  const rgba = width * height * 4, tool = toolSeconds(file);
  for (const portable of [false, true]) {
    const {empty, peak, seconds, decodeMs, paintMs} = await openInFreshBrowser(file,
      {portable, pollMs: 10, viewOnly: true});
    const copies = (peak - empty) / rgba, times = seconds / tool;
    const met = seconds !== null && copies <= SHOW_AIM_RGBA_COPIES && times <= SHOW_AIM_TOOL_TIMES;
    console.log(`web page: ${name}, ${portable ? "portable module" : "module the browser picks"}: ` +
      `renderer peak ${((peak - empty) / MiB).toFixed(0)} MiB above the empty page ` +
      `(${(empty / MiB).toFixed(0)} MiB), ${copies.toFixed(1)} times its RGBA ` +
      `(aim ${SHOW_AIM_RGBA_COPIES}); ${answerText(seconds, 2)}, decoding ${decodeMs?.toFixed(0)} ms ` +
      `and putting into the canvas ${paintMs?.toFixed(0)} ms, ` +
      `${times.toFixed(1)} times ilbmtool decode to PNG (${tool.toFixed(2)} s; aim ` +
      `${SHOW_AIM_TOOL_TIMES})${met ? "" : "  [over the aim]"}`);
  }
}

// ---- Memory that comes back ------------------------------------------------------
// A document replaced or edited again and again: the renderer's resident
// size after the last against after the first (the old documents, their
// views and their history must go), also once the page's and the worker's
// garbage is collected, and its peak above the empty page. Before each
// document was unlinked from the worker's file system (3388d92), once
// collected: 20 opens of the 4096 x 4096 picture 171 MiB more, 20 edits of
// the 40 pages 139 MiB more, 5 opens and a PNG 88 MiB more and a peak of
// 317 MiB (4.9 times the RGBA); after, 64 to 68, 14 to 18, 65 to 68 MiB and
// 294 MiB (4.6 times; one open and its PNG 162 MiB, 2.5 times, against
// 224 while the worker decoded the PNG's page again).
const REPEAT_AIM_MIB = 64;
const BOOK_PAGES = 40;
execFileSync(sampler, ["ppm", "640", "400", at("leaf.ppm")]);
const leaf = encode(at("leaf.ppm"), "leaf.iff");
const repeatCases = [
  {name: "20 opens of one page of 4096 x 4096", file: at("shown.iff"), times: 20,
   step: () => "open"},
  {name: "5 opens of one page of 4096 x 4096 and its PNG", file: at("shown.iff"), times: 5,
   step: () => "open", png: true, rgba: 4096 * 4096 * 4},
  {name: `20 edits of ${BOOK_PAGES} pages of 640 x 400`, file: catOf("book.iff", Array(BOOK_PAGES).fill(leaf)),
   times: 20, step: i => (i % 2 ? "right" : "delete")},
];

async function measureRepeated({name, file, times, step, png = false, rgba = 0}) {
  const {browser, send, listeners} = launchChromium(at(`profile-${profiles++}`));
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  try {
    const {sessionId, page, evaluate} = await attachedPage(send);
    const workerSessions = [];
    listeners.push(m => {
      if (m.method === "Target.attachedToTarget" && m.params.targetInfo.type === "worker")
        workerSessions.push(m.params.sessionId);
    });
    await page("Target.setAutoAttach", {autoAttach: true, waitForDebuggerOnStart: false, flatten: true});
    const idle = async () => {
      await sleep(100);
      while (await evaluate(`document.body.dataset.busy !== "0"`)) await sleep(50);
    };
    await page("Page.navigate", {url: "file://" + path.join(pageDir, "ilbm-pictures.html")});
    while (await evaluate(`document.readyState !== "complete"`)) await sleep(50);
    await idle();
    const empty = rendererResident(browser.pid);
    const open = async () => {
      const {root} = await page("DOM.getDocument");
      const {nodeId} = await page("DOM.querySelector", {nodeId: root.nodeId, selector: "#open-input"});
      await page("DOM.setFileInputFiles", {nodeId, files: [file]});
      await idle();
    };
    const started = Date.now();
    await open();
    // The compositor takes its copy of the view in a frame after the page
    // is idle: the first is measured once that is done too.
    await sleep(1500);
    const first = rendererResident(browser.pid);
    for (let i = 1; i < times; i++) {
      // "open" again, or page 1's button of that action.
      const action = step(i);
      if (action === "open") await open();
      else {
        await evaluate(`document.querySelector('.thumb[data-page="1"] [data-action="${action}"]').click()`);
        await idle();
      }
    }
    if (png) {
      await evaluate(`document.getElementById("png-one").click()`);
      await idle();
    }
    const last = rendererResident(browser.pid), peak = Math.max(...rendererPeaks(browser.pid));
    // What of it is garbage not yet collected: the page's and the worker's
    // heaps collected, then measured again.
    await sleep(2000);
    for (const session of [sessionId, ...workerSessions])
      await send("HeapProfiler.collectGarbage", {}, session).catch(() => {});
    await sleep(500);
    const collected = rendererResident(browser.pid);
    const held = await evaluate(`window.ilbmPage.history ? window.ilbmPage.history.bytes : 0`);
    const grown = (last - first) / MiB;
    console.log(`web page: ${name}: renderer ${(first / MiB).toFixed(0)} MiB after the first, ` +
      `${(last / MiB).toFixed(0)} MiB after the last, ${grown.toFixed(0)} MiB more (aim under ` +
      `${REPEAT_AIM_MIB}), ${((collected - first) / MiB).toFixed(0)} MiB once garbage is collected; peak ${((peak - empty) / MiB).toFixed(0)} MiB above the empty page; ` +
      (rgba ? `(${((peak - empty) / rgba).toFixed(1)} times its RGBA, aim ${SHOW_AIM_RGBA_COPIES}); ` : "") +
      `history ${(held / MiB).toFixed(1)} MiB; ${((Date.now() - started) / 1000).toFixed(1)} s` +
      `${grown <= REPEAT_AIM_MIB ? "" : "  [over the aim]"}`);
  } finally {
    browser.kill();
  }
}

// node web_bench.js ... [WORDS]: only the cases whose names hold WORDS.
const only = process.argv[5] || "";
(async () => {
  for (const c of shownCases.filter(c => c.name.includes(only))) await measureShown(c);
  for (const c of cases.filter(c => c.name.includes(only))) await measure(c);
  for (const c of repeatCases.filter(c => c.name.includes(only))) await measureRepeated(c);
})().catch(e => { console.log(`web bench failed: ${e.stack}`); process.exitCode = 1; });
