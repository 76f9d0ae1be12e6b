// The page in a real browser: headless Chromium driven over the DevTools
// protocol (chromium.js).
//   node browser_test.js PAGE_DIR ILBMTOOL ILBM_SAMPLE WORK_DIR
// Every fixture is made and checked by the native ilbmtool (and netpbm's
// ppmtoilbm for HAM): the page must show exactly the pixels of
// `ilbmtool decode`, build files the tool reads back, and say what the tool
// says about a damaged file. Prints "N passed, N failed"; exits 1 on failure.
"use strict";
const {execFileSync} = require("child_process");
const fs = require("fs"), path = require("path"), crypto = require("crypto");
const {launchChromium} = require("./chromium.js");

const [pageDir, ilbmtool, sampler, work] = process.argv.slice(2).map(p => path.resolve(p));
const STEP_TIMEOUT_MS = 60000;
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(path.join(work, "downloads"), {recursive: true});
const at = name => path.join(work, name);
// Room for the 4096 x 4096 picture's 48 MiB of PPM.
const OUTPUT_LIMIT = 1 << 28;
const run = (program, ...args) =>
  execFileSync(program, args, {stdio: ["ignore", "pipe", "pipe"], maxBuffer: OUTPUT_LIMIT});

// ---- Fixtures ----------------------------------------------------------------
// A smooth PPM of many colours (every pixel differs in some channel).
function gradientPpm(name, width, height) {
  const body = Buffer.alloc(width * height * 3);
  for (let y = 0, i = 0; y < height; y++)
    for (let x = 0; x < width; x++, i += 3) {
      body[i] = (x * 255 / Math.max(1, width - 1)) | 0;
      body[i + 1] = (y * 255 / Math.max(1, height - 1)) | 0;
      body[i + 2] = ((x + y) * 7) & 0xff;
    }
  fs.writeFileSync(at(name), Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), body]));
  return at(name);
}
function sample(name, width, height) {
  run(sampler, "ppm", String(width), String(height), at(name));
  return at(name);
}
function encode(input, output, ...options) {
  run(ilbmtool, "encode", input, at(output), ...options);
  return at(output);
}

const fixtures = {
  "indexed 256": encode(sample("s.ppm", 320, 200), "indexed.iff"),
  "5 planes, uncompressed": encode(at("s.ppm"), "depth5.iff", "--depth", "5", "--raw"),
  "odd width 1 plane": encode(sample("odd.ppm", 17, 3), "odd.iff", "--depth", "1"),
  "24 planes": encode(gradientPpm("g.ppm", 100, 60), "deep.iff"),
};
fs.writeFileSync(at("ham8.iff"), run("ppmtoilbm", "-ham8", gradientPpm("h.ppm", 640, 480)));
fixtures["HAM8 640x480"] = at("ham8.iff");
fs.writeFileSync(at("ham6.iff"), run("ppmtoilbm", "-ham6", at("g.ppm")));
fixtures["HAM6"] = at("ham6.iff");
fixtures["4096x4096"] = encode(sample("big.ppm", 4096, 4096), "big.iff");
encode(at("s.ppm"), "book.iff", "--cat");
encode(at("g.ppm"), "book.iff", "--cat");
encode(at("odd.ppm"), "book.iff", "--cat");
// 5000 x 4000 pixels, over the page's full-size limit of 4096 x 4096: a
// PBM of vertical stripes, 1 plane, a small file.
function stripesPbm(name, width, height) {
  const row = Buffer.alloc(Math.ceil(width / 8));
  for (let i = 0; i < row.length; i++) row[i] = (i >> 4) & 1 ? 0xff : 0;
  fs.writeFileSync(at(name), Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`),
                                            ...Array(height).fill(row)]));
  return at(name);
}
encode(stripesPbm("over.pbm", 5000, 4000), "over.iff");
// 300 pages of 8 x 8, put together as one "CAT " file (each FORM is even).
encode(sample("tiny.ppm", 8, 8), "tiny.iff");
{
  const form = fs.readFileSync(at("tiny.iff")), header = Buffer.alloc(12);
  header.write("CAT ", 0, "latin1");
  header.writeUInt32BE(4 + 300 * form.length, 4);
  header.write("ILBM", 8, "latin1");
  fs.writeFileSync(at("many.iff"), Buffer.concat([header, ...Array(300).fill(form)]));
}
// An IFF chunk: id, big-endian size, data, and a pad byte after odd data.
function chunk(id, body) {
  const head = Buffer.alloc(8);
  head.write(id, 0, "latin1");
  head.writeUInt32BE(body.length, 4);
  return Buffer.concat([head, body, Buffer.alloc(body.length & 1)]);
}
// Extra halfbrite, which ilbmtool does not write: 16 x 2 pixels, 6 planes
// of uncompressed rows, 32 colours and CAMG's EHB bit; pixel x has colour x
// on row 0 and x + 32 (its colour x at half brightness) on row 1.
function ehbIlbm(name) {
  const bmhd = Buffer.alloc(20);
  bmhd.writeUInt16BE(16, 0);
  bmhd.writeUInt16BE(2, 2);
  bmhd[8] = 6;
  bmhd[14] = bmhd[15] = 1;
  const cmap = Buffer.alloc(32 * 3);
  for (let i = 0; i < cmap.length; i++) cmap[i] = (i * 37) & 0xfe;
  const camg = Buffer.alloc(4);
  camg.writeUInt32BE(0x80, 0);
  const body = Buffer.alloc(2 * 6 * 2);
  for (let y = 0; y < 2; y++)
    for (let x = 0; x < 16; x++)
      for (let plane = 0; plane < 6; plane++)
        if (((x + 32 * y) >> plane) & 1) body[(y * 6 + plane) * 2 + (x >> 3)] |= 0x80 >> (x & 7);
  const form = Buffer.concat([Buffer.from("ILBM"), chunk("BMHD", bmhd), chunk("CMAP", cmap),
                              chunk("CAMG", camg), chunk("BODY", body)]);
  fs.writeFileSync(at(name), chunk("FORM", form));
  return at(name);
}
fixtures["EHB"] = ehbIlbm("ehb.iff");
// A DOS paint program's chunky picture ("FORM" "PBM "), which the hosts'
// own reader decodes: 17 x 3 pixels of 8 bits, rows padded to 18 bytes,
// ByteRun1 of literal runs; pixel (x, y) has colour 16 y + x.
function pbmPicture(name) {
  const bmhd = Buffer.alloc(20);
  bmhd.writeUInt16BE(17, 0);
  bmhd.writeUInt16BE(3, 2);
  bmhd[8] = 8;
  bmhd[10] = 1;
  bmhd[14] = bmhd[15] = 1;
  const cmap = Buffer.alloc(256 * 3);
  for (let i = 0; i < cmap.length; i++) cmap[i] = (i * 53) & 0xff;
  const rows = [];
  for (let y = 0; y < 3; y++) {
    const row = Buffer.alloc(18);
    for (let x = 0; x < 17; x++) row[x] = 16 * y + x;
    rows.push(Buffer.from([17]), row);  // a literal run of 18 bytes
  }
  const form = Buffer.concat([Buffer.from("PBM "), chunk("BMHD", bmhd), chunk("CMAP", cmap),
                              chunk("BODY", Buffer.concat(rows))]);
  fs.writeFileSync(at(name), chunk("FORM", form));
  return at(name);
}
fixtures["PBM"] = pbmPicture("chunky.lbm");
// An animation: the EHB picture as its first frame, then a frame of nothing
// but an empty delta.
{
  const second = chunk("FORM", Buffer.concat([Buffer.from("ILBM"), chunk("DLTA", Buffer.alloc(0))]));
  fs.writeFileSync(at("anim.iff"), chunk("FORM", Buffer.concat(
    [Buffer.from("ANIM"), fs.readFileSync(fixtures["EHB"]), second])));
  fixtures["ANIM"] = at("anim.iff");
}
// A whole picture cut short, and the same with padding a transfer added.
const indexed = fs.readFileSync(at("indexed.iff"));
fs.writeFileSync(at("damaged.iff"), indexed.subarray(0, indexed.length - 2000));
fs.writeFileSync(at("padded.iff"), Buffer.concat([indexed, Buffer.alloc(4, 0x1a)]));
// PNGs to build a file from: 256 colours, many colours, tiny.
for (const name of ["s", "g", "odd"]) run(ilbmtool, "encode", at(`${name}.ppm`), at(`${name}.tmp.iff`));
for (const name of ["s", "g", "odd"]) {
  run(ilbmtool, "decode", at(`${name}.tmp.iff`), at(`${name}.png`));
}

// The RGB bytes of `ilbmtool decode`, as a SHA-256.
function nativeDigest(file, page) {
  const ppm = run(ilbmtool, "decode", file, "-", "--page", String(page));
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString("latin1"));
  return crypto.createHash("sha256").update(ppm.subarray(header[0].length)).digest("hex");
}

// ---- The browser ------------------------------------------------------------
const {browser, send, listeners} = launchChromium(at("profile"));
let session;
const page = (method, params) => send(method, params, session);

async function evaluate(expression) {
  const {result, exceptionDetails} = await page("Runtime.evaluate",
    {expression, awaitPromise: true, returnByValue: true, userGesture: true});
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || expression);
  return result.value;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));
async function until(expression, what) {
  const started = Date.now();
  while (!(await evaluate(expression))) {
    if (Date.now() - started > STEP_TIMEOUT_MS) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}
const idle = () => until(`document.body.dataset.busy === "0"`, "the page to finish");
// The page anew: the old one is marked, so that its end is seen.
async function reload() {
  await evaluate(`window.beforeReload = true; location.reload()`);
  await until(`!window.beforeReload && document.readyState === "complete"`, "the page");
  await idle();
}
const message = () => evaluate(`document.getElementById("message").textContent`);

async function chooseFiles(inputId, files) {
  const {root} = await page("DOM.getDocument");
  const {nodeId} = await page("DOM.querySelector", {nodeId: root.nodeId, selector: `#${inputId}`});
  await page("DOM.setFileInputFiles", {nodeId, files});
  await sleep(100);
  await idle();
}
async function dropFiles(files) {
  const data = {items: [], files, dragOperationsMask: 1};
  for (const type of ["dragEnter", "dragOver", "drop"])
    await page("Input.dispatchDragEvent", {type, x: 400, y: 500, data});
  await sleep(100);
  await idle();
}
// The RGB on the view's canvas, as a SHA-256, and how many pixels are
// transparent (their colour does not survive the canvas).
const shownDigest = () => evaluate(`(async () => {
  const view = document.getElementById("view");
  const canvas = new OffscreenCanvas(view.width, view.height), context = canvas.getContext("2d");
  context.drawImage(view, 0, 0);
  const rgba = context.getImageData(0, 0, view.width, view.height).data;
  const rgb = new Uint8Array(rgba.length / 4 * 3);
  let clear = 0;
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
    if (rgba[i + 3] === 0) clear++;
  }
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", rgb));
  return {hex: [...hash].map(b => b.toString(16).padStart(2, "0")).join(""), clear};
})()`);
async function clickPage(number) {
  await evaluate(`document.querySelector('.thumb[data-page="${number}"] .pick').click()`);
  await idle();
}
async function download(buttonId) {
  // An earlier download of the same name would be overwritten in place.
  for (const old of fs.readdirSync(at("downloads"))) fs.rmSync(path.join(at("downloads"), old));
  await evaluate(`document.getElementById("${buttonId}").click()`);
  await idle();
  const started = Date.now();
  for (;;) {
    const fresh = fs.readdirSync(at("downloads")).filter(n => !n.endsWith(".crdownload"));
    if (fresh.length) return path.join(at("downloads"), fresh[0]);
    if (Date.now() - started > STEP_TIMEOUT_MS)
      throw new Error(`no download from #${buttonId} (the page says: ${await message()})`);
    await sleep(50);
  }
}

// ---- The checks ----------------------------------------------------------------
let passed = 0, failed = 0;
async function check(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok   ${name}`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
function expectEqual(actual, expected, what) {
  if (JSON.stringify(actual) !== JSON.stringify(expected))
    throw new Error(`${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

async function main() {
  const {targetInfos} = await send("Target.getTargets");
  const target = targetInfos.find(t => t.type === "page");
  ({sessionId: session} = await send("Target.attachToTarget", {targetId: target.targetId, flatten: true}));
  await send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: at("downloads")});
  const requests = [];
  listeners.push(m => {
    if (m.method === "Network.requestWillBeSent") requests.push(m.params.request.url);
  });
  await page("Network.enable");
  await page("Page.enable");
  await page("Runtime.enable");
  await page("Page.navigate", {url: "file://" + path.join(pageDir, "ilbm-pictures.html")});
  await until(`document.readyState === "complete"`, "the page");
  await idle();

  const timings = {};
  for (const [name, file] of Object.entries(fixtures))
    await check(`decodes ${name} to ilbmtool's pixels, in ilbmtool's words`, async () => {
      await chooseFiles("open-input", [file]);
      expectEqual(await message(), `${path.basename(file)}: 1 page`, "message");
      expectEqual((await shownDigest()).hex, nativeDigest(file, 1), "pixels");
      // The details name the colour order and compression as info does.
      const [described] = JSON.parse(run(ilbmtool, "info", file, "--json"));
      const details = await evaluate(`document.getElementById("details").textContent`);
      for (const words of [described.colorOrderText, described.compression,
                           ...(described.notes || [])])
        if (!details.includes(words)) throw new Error(`details: ${details}; not ${words}`);
      timings[name] = await evaluate(`window.ilbmPage.picture.ms`);
    });

  await check("shows every page of a CAT file, each as ilbmtool decodes it", async () => {
    await chooseFiles("open-input", [at("book.iff")]);
    expectEqual(await evaluate(`document.querySelectorAll(".thumb").length`), 3, "thumbnails");
    for (const number of [1, 2, 3]) {
      await clickPage(number);
      expectEqual((await shownDigest()).hex, nativeDigest(at("book.iff"), number), `page ${number}`);
    }
    const details = await evaluate(`document.getElementById("details").textContent`);
    if (!details.includes("page 3 of 3")) throw new Error(`details: ${details}`);
  });

  // The thumbnails' canvas sizes, once they are all decoded.
  async function expectThumbs(expected, what) {
    const sizes = `JSON.stringify([...document.querySelectorAll(".thumb canvas")].map(c => [c.width, c.height]))`;
    try { await until(`${sizes} === ${JSON.stringify(JSON.stringify(expected))}`, what); }
    catch (e) { expectEqual(JSON.parse(await evaluate(sizes)), expected, what); }
  }
  await check("thumbnails are decoded at thumbnail size, at most 80 pixels high", async () => {
    await expectThumbs([[128, 80], [100, 60], [17, 3]], "book.iff");
    await chooseFiles("open-input", [fixtures["4096x4096"]]);
    await expectThumbs([[80, 80]], "4096 x 4096");
  });

  await check("a page over the full-size limit is shown reduced, and says so", async () => {
    await chooseFiles("open-input", [at("over.iff")]);
    expectEqual(await message(), "over.iff: page 1 is 5000 \u00d7 4000 pixels, over the limit of " +
      "16,777,216 pixels for a page at full size here: shown reduced to at most 4579 \u00d7 3663",
      "message");
    expectEqual(await evaluate(`[ilbmPage.picture.width, ilbmPage.picture.height]`), [4579, 3663], "view");
    await expectThumbs([[100, 80]], "thumbnail");
    await evaluate(`document.getElementById("png-one").click()`);
    await idle();
    expectEqual(await message(), "page 1 is 5000 \u00d7 4000 pixels, over the limit of 16,777,216 " +
      "pixels (4096 \u00d7 4096) for a page at full size here", "PNG refused");
  });

  await check("a file of many pages: thumbnails made and decoded as the strip comes to them", async () => {
    await chooseFiles("open-input", [at("many.iff")]);
    expectEqual(await message(), "many.iff: 300 pages", "message");
    const thumbs = `document.querySelectorAll(".thumb")`;
    const canvas = n => `document.querySelector('.thumb[data-page="${n}"] canvas')`;
    expectEqual(await evaluate(`[${thumbs}.length, ${canvas(1)}.width, ${canvas(200)}.width]`),
                [200, 8, 0], "thumbnails, page 1's and page 200's widths, before scrolling");
    const toEnd = `(s => s.scrollLeft = s.scrollWidth)(document.getElementById("strip"))`;
    await until(`${toEnd}, ${thumbs}.length === 300 && ${canvas(300)}.width === 8`,
                "the last thumbnail");
  });

  await check("a damaged file shows ilbmtool's sentence", async () => {
    let native = "";
    try { run(ilbmtool, "decode", at("damaged.iff"), at("damaged.png")); } catch (e) { native = e.stderr.toString().trim(); }
    const reason = native.replace(/^ilbmtool: [^:]*: /, "");
    await chooseFiles("open-input", [at("damaged.iff")]);
    expectEqual(await message(), `damaged.iff: ${reason}`, "message");
    // The file before it is gone, from the worker and from the screen.
    expectEqual(await evaluate(`[document.getElementById("view").width,
      document.querySelectorAll(".thumb").length, document.getElementById("iff-download").disabled,
      document.getElementById("details").textContent.startsWith("No picture open")]`),
      [0, 0, true, true], "view width, thumbnails, ILBM download disabled, details");
  });

  await check("bytes after a picture are cut with a note, as ilbmtool cuts them", async () => {
    await chooseFiles("open-input", [at("padded.iff")]);
    expectEqual(await message(), "padded.iff: 1 page; 4 bytes after the picture were ignored",
                "message");
    expectEqual((await shownDigest()).hex, nativeDigest(at("padded.iff"), 1), "pixels");
    // The document is the picture without them.
    const file = await download("iff-download");
    expectEqual(fs.readFileSync(file).equals(indexed), true,
                "the downloaded ILBM is the picture alone");
  });

  await check("a chosen PNG and two dropped PNGs build a CAT that ilbmtool reads back", async () => {
    await reload();
    await chooseFiles("png-input", [at("s.png")]);
    await dropFiles([at("g.png"), at("odd.png")]);
    const file = await download("iff-download");
    const info = JSON.parse(run(ilbmtool, "info", file, "--json"));
    expectEqual(info.map(p => [p.pageCount, p.bitsPerPixel, p.formatCode]),
                [[3, 8, 112], [3, 24, 112], [3, depthOf("odd"), 112]], "pages");
    ["s", "g", "odd"].forEach((name, i) =>
      expectEqual(nativeDigest(file, i + 1), nativeDigest(at(`${name}.tmp.iff`), 1), `page ${i + 1}`));
  });

  await check("moving and deleting pages, as ilbmtool reads the result", async () => {
    await evaluate(`document.querySelector('.thumb[data-page="3"] [data-action="left"]').click()`);
    await idle();
    await evaluate(`document.querySelector('.thumb[data-page="1"] [data-action="delete"]').click()`);
    await idle();
    const file = await download("iff-download");
    const info = JSON.parse(run(ilbmtool, "info", file, "--json"));
    expectEqual(info.length, 2, "pages");
    expectEqual(nativeDigest(file, 1), nativeDigest(at("odd.tmp.iff"), 1), "page 1");
    expectEqual(nativeDigest(file, 2), nativeDigest(at("g.tmp.iff"), 1), "page 2");
  });

  await check("all pages download as a zip of PNGs", async () => {
    const file = await download("png-all");
    // Python's zipfile reads it back and checks every CRC.
    const names = run("python3", "-c", "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); " +
      "assert z.testzip() is None; print(' '.join(z.namelist()))", file).toString().trim();
    expectEqual(names, "pictures-1.png pictures-2.png", "entries");
  });

  await check("every control and thumbnail is named, the picture described", async () => {
    await chooseFiles("open-input", [at("book.iff")]);
    const {nodes} = await page("Accessibility.getFullAXTree");
    const named = role => nodes.filter(n => !n.ignored && n.role?.value === role)
      .map(n => n.name?.value || "");
    const controls = ["button", "combobox", "image"].flatMap(named);
    if (controls.includes("")) throw new Error(`a control without a name: ${JSON.stringify(controls)}`);
    const buttons = named("button");
    for (const name of ["Open ILBM\u2026", "Add PNG pages\u2026", "Download ILBM",
                        "page 1 of 3: 320 \u00d7 200, 256 colours", "page 2 of 3: 100 \u00d7 60, 24-bit colour",
                        `page 3 of 3: 17 \u00d7 3, ${2 ** depthOf("odd")} colours`,
                        "Move page 2 left", "Move page 2 right", "Delete page 3"])
      if (!buttons.includes(name)) throw new Error(`no button "${name}" in ${JSON.stringify(buttons)}`);
    expectEqual(named("image"), ["book.iff, page 1 of 3: 320 \u00d7 200, 256 colours"], "the picture");
    expectEqual(await evaluate(`document.getElementById("drop-zone").getBoundingClientRect().height > 0`),
                true, "the drop zone is shown");
    const pictureNames = [["EHB", "page 1 of 1: 16 \u00d7 2, 32 colours, EHB"],
                          ["HAM8 640x480", "page 1 of 1: 640 \u00d7 480, HAM8"]];
    for (const [name, described] of pictureNames) {
      await chooseFiles("open-input", [fixtures[name]]);
      const {nodes: now} = await page("Accessibility.getFullAXTree");
      expectEqual(now.filter(n => !n.ignored && n.role?.value === "image").map(n => n.name.value),
                  [`${path.basename(fixtures[name])}, ${described}`], name);
    }
  });

  // Keys only: the file is opened, a page selected, moved and deleted, and
  // the file downloaded, each by a key the focus is on.
  const KEY_CODES = {Tab: 9, Enter: 13, ArrowRight: 39};
  async function press(key) {
    const keyCode = KEY_CODES[key];
    // Enter types a character, which is what presses a button.
    const down = key === "Enter" ? {type: "keyDown", text: "\r"} : {type: "rawKeyDown"};
    for (const type of [down, {type: "keyUp"}])
      await page("Input.dispatchKeyEvent", {...type, key, code: key, windowsVirtualKeyCode: keyCode});
    await sleep(50);
    await idle();
  }
  const focused = () => evaluate(`document.activeElement.getAttribute("aria-label") ||
                                  document.activeElement.textContent.trim()`);
  async function tabTo(name) {
    for (let i = 0; i < 40; i++) {
      await press("Tab");
      if (await focused() === name) return;
    }
    throw new Error(`Tab never reaches "${name}"`);
  }
  await check("keys alone open a file, select, move and delete pages, and download", async () => {
    await reload();
    await page("Page.setInterceptFileChooserDialog", {enabled: true});
    const chooser = new Promise(resolve => listeners.push(m => {
      if (m.method === "Page.fileChooserOpened") resolve(m.params);
    }));
    await tabTo("Open ILBM\u2026");
    await press("Enter");
    const {backendNodeId} = await chooser;
    await page("DOM.setFileInputFiles", {backendNodeId, files: [at("book.iff")]});
    await page("Page.setInterceptFileChooserDialog", {enabled: false});
    await sleep(100);
    await idle();
    await tabTo("page 1 of 3: 320 \u00d7 200, 256 colours");
    await press("ArrowRight");
    expectEqual([await evaluate(`ilbmPage.selected`), await focused()],
                [2, "page 2 of 3: 100 \u00d7 60, 24-bit colour"], "selected and focused");
    await press("Tab");
    expectEqual(await focused(), "Move page 2 left", "focus");
    await press("Enter");
    expectEqual(await message(), "book.iff: page 2 moved to 1", "message after the move");
    await tabTo("Delete page 1");
    await press("Enter");
    expectEqual(await message(), "book.iff: page 1 deleted", "message after the delete");
    // The message says the last action's result only.
    await press("ArrowRight");
    expectEqual([await evaluate(`ilbmPage.selected`), await message()], [2, ""], "after selecting");
    for (const old of fs.readdirSync(at("downloads"))) fs.rmSync(path.join(at("downloads"), old));
    await tabTo("Download ILBM");
    await press("Enter");
    const file = path.join(at("downloads"), "book.iff");
    for (let started = Date.now(); !fs.existsSync(file); await sleep(50))
      if (Date.now() - started > STEP_TIMEOUT_MS) throw new Error("no download of book.iff");
    expectEqual(JSON.parse(run(ilbmtool, "info", file, "--json")).length, 2, "pages");
    expectEqual(nativeDigest(file, 1), nativeDigest(at("book.iff"), 1), "page 1");
    expectEqual(nativeDigest(file, 2), nativeDigest(at("book.iff"), 3), "page 2");
  });

  await check("on a 375-pixel phone the picture takes the width, the details go below", async () => {
    await page("Emulation.setDeviceMetricsOverride", {width: 375, height: 740, deviceScaleFactor: 2,
                                                      mobile: true});
    try {
      await chooseFiles("open-input", [fixtures["indexed 256"]]);
      const [view, details] = await evaluate(`["view", "details"].map(id => {
        const r = document.getElementById(id).getBoundingClientRect();
        return {width: r.width, top: r.top, bottom: r.bottom};
      })`);
      const {data} = await page("Page.captureScreenshot", {format: "png"});
      fs.writeFileSync(at("phone.png"), Buffer.from(data, "base64"));
      if (view.width < 0.9 * 375) throw new Error(`the picture is ${view.width} pixels wide`);
      if (details.top < view.bottom) throw new Error("the details are beside the picture");
    } finally {
      await page("Emulation.clearDeviceMetricsOverride");
    }
  });

  await check("\"Open ILBM\u2026\" given a PNG opens it as a new document of one page", async () => {
    await chooseFiles("open-input", [at("book.iff")]);
    await chooseFiles("open-input", [at("s.png")]);
    expectEqual(await message(), "s.png: a PNG picture, opened as a new document of 1 page (s.iff)",
                "message");
    const file = await download("iff-download");
    expectEqual(path.basename(file), "s.iff", "name");
    expectEqual(JSON.parse(run(ilbmtool, "info", file, "--json")).length, 1, "pages");
    expectEqual(nativeDigest(file, 1), nativeDigest(at("s.tmp.iff"), 1), "pixels");
    await chooseFiles("png-input", [at("book.iff")]);
    expectEqual(await message(), "book.iff: not a PNG picture; open ILBM files with \"Open ILBM\u2026\"",
                "an ILBM given to \"Add PNG pages\u2026\"");
    expectEqual(await evaluate(`ilbmPage.pages.length`), 1, "the document is kept");
  });

  await check("the module: SIMD where the browser has it, the portable one where not", async () => {
    expectEqual(await evaluate(`ilbmPage.module`), "SIMD", "module");
    const {identifier} = await page("Page.addScriptToEvaluateOnNewDocument",
                                    {source: "WebAssembly.validate = () => false;"});
    try {
      await reload();
      expectEqual(await evaluate(`ilbmPage.module`), "portable", "module without SIMD");
      for (const name of ["indexed 256", "HAM8 640x480", "24 planes"]) {
        await chooseFiles("open-input", [fixtures[name]]);
        expectEqual((await shownDigest()).hex, nativeDigest(fixtures[name], 1), name);
      }
    } finally {
      await page("Page.removeScriptToEvaluateOnNewDocument", {identifier});
    }
  });

  await check("the page made no request beyond its own file", async () => {
    const foreign = requests.filter(u => !u.startsWith("file://") && !u.startsWith("blob:") && !u.startsWith("data:"));
    expectEqual(foreign, [], "requests");
  });

  const {data} = await page("Page.captureScreenshot", {format: "png"});
  fs.writeFileSync(at("screenshot.png"), Buffer.from(data, "base64"));
  for (const [name, ms] of Object.entries(timings))
    console.log(`decode in Chromium: ${name}: ${ms.toFixed(1)} ms`);
}

function depthOf(name) {
  return JSON.parse(run(ilbmtool, "info", at(`${name}.tmp.iff`), "--json"))[0].bitsPerPixel;
}

main().catch(e => { failed++; console.log(`FAIL ${e.stack}`); }).finally(() => {
  console.log(`${passed} passed, ${failed} failed`);
  browser.kill();
  process.exit(failed ? 1 : 0);
});
