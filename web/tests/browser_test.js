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
const damaged = fs.readFileSync(at("indexed.iff"));
fs.writeFileSync(at("damaged.iff"), damaged.subarray(0, damaged.length - 2000));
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
// The shown page's RGB as a SHA-256, and how many pixels are transparent.
const shownDigest = () => evaluate(`(async () => {
  const {rgba} = window.ilbmPage.picture, rgb = new Uint8Array(rgba.length / 4 * 3);
  let clear = 0;
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
    if (rgba[i + 3] === 0) clear++;
  }
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", rgb));
  return {hex: [...hash].map(b => b.toString(16).padStart(2, "0")).join(""), clear};
})()`);
async function clickPage(number) {
  await evaluate(`document.querySelector('.thumb[data-page="${number}"]').click()`);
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
    await check(`decodes ${name} to ilbmtool's pixels`, async () => {
      await chooseFiles("open-input", [file]);
      expectEqual(await message(), `${path.basename(file)}: 1 page`, "message");
      expectEqual((await shownDigest()).hex, nativeDigest(file, 1), "pixels");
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
  });

  await check("a chosen PNG and two dropped PNGs build a CAT that ilbmtool reads back", async () => {
    await evaluate(`location.reload()`);
    await until(`document.readyState === "complete"`, "the page");
    await idle();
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
    await evaluate(`document.querySelector('.thumb[data-page="3"] button[title="Move left"]').click()`);
    await idle();
    await evaluate(`document.querySelector('.thumb[data-page="1"] button[title="Delete page 1"]').click()`);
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
