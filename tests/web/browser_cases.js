// The page's cases, each by a name of its own and each on a page freshly
// loaded (browser_test.js runs them): the page must show exactly the pixels
// of `ilbmtool decode`, build files the tool reads back, and say what the
// tool says about a damaged file.
// A case is {name, title, run(t)}; t holds the page (browser_page.js), the
// fixtures by name (`at`), the native tool (`tool`), a folder of the case's
// own (`scratch`), and `note(text)`, which adds to the case's line.
"use strict";
const {execFileSync} = require("child_process");
const fs = require("fs"), path = require("path");
const {expectEqual, sleep} = require("./browser_page.js");
const {DECODED, PNG_SOURCES, formsOf} = require("./browser_fixtures.js");

const bitsPerPixel = (t, name) => t.tool.info(t.at(`${name}.tmp.iff`))[0].bitsPerPixel;
// The document of `names` PNGs: the first chosen, the rest dropped.
async function buildFromPngs(t, names) {
  const [first, ...rest] = names.map(name => t.at(`${name}.png`));
  await t.page.chooseFiles("png-input", [first]);
  if (rest.length) await t.page.dropFiles(rest);
}
// Its pages, in ilbmtool's words and pixels, are those of `names`.
function expectPagesOf(t, file, names) {
  expectEqual(t.tool.info(file).length, names.length, "pages");
  names.forEach((name, i) => expectEqual(t.tool.digest(file, i + 1),
                                         t.tool.digest(t.at(`${name}.tmp.iff`), 1), `page ${i + 1}`));
}
// The accessible names the page shows now, of one role.
async function accessibleNames(t) {
  const {nodes} = await t.page.page("Accessibility.getFullAXTree");
  return role => nodes.filter(n => !n.ignored && n.role?.value === role).map(n => n.name?.value || "");
}

// A case name from the words of a fixture: "HAM8 640x480" is ham8-640x480.
const slug = words => words.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "");

const decodeCases = Object.entries(DECODED).map(([words, name]) => ({
  name: `decode-${slug(words)}`,
  title: `decodes ${words} to ilbmtool's pixels, in ilbmtool's words`,
  async run(t) {
    const file = t.at(name);
    await t.page.chooseFiles("open-input", [file]);
    expectEqual(await t.page.message(), `${name}: 1 page`, "message");
    expectEqual((await t.page.shownDigest()).hex, t.tool.digest(file, 1), "pixels");
    // The details name the colour order and compression as info does.
    const [described] = t.tool.info(file);
    const details = await t.page.details();
    for (const words of [described.colorOrderText, described.compression, ...(described.notes || [])])
      if (!details.includes(words)) throw new Error(`details: ${details}; not ${words}`);
    t.note(`${(await t.page.evaluate(`window.ilbmPage.picture.ms`)).toFixed(1)} ms in Chromium`);
  },
}));

const cases = [...decodeCases, {
  name: "cat-pages",
  title: "shows every page of a CAT file, each as ilbmtool decodes it",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    expectEqual(await t.page.evaluate(`document.querySelectorAll(".thumb").length`), 3, "thumbnails");
    for (const number of [1, 2, 3]) {
      await t.page.clickPage(number);
      expectEqual((await t.page.shownDigest()).hex, t.tool.digest(t.at("book.iff"), number),
                  `page ${number}`);
    }
    const details = await t.page.details();
    if (!details.includes("page 3 of 3")) throw new Error(`details: ${details}`);
  },
}, {
  name: "thumbnail-size",
  title: "thumbnails are decoded at thumbnail size, at most 80 pixels high",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    await t.page.expectThumbs([[128, 80], [100, 60], [17, 3]], "book.iff");
    await t.page.chooseFiles("open-input", [t.at("big.iff")]);
    await t.page.expectThumbs([[80, 80]], "4096 x 4096");
  },
}, {
  name: "over-limit",
  title: "a page over the full-size limit is shown reduced, and says so",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("over.iff")]);
    expectEqual(await t.page.message(), "over.iff: page 1 is 5000 \u00d7 4000 pixels, over the " +
      "limit of 16,777,216 pixels for a page at full size here: shown reduced to at most " +
      "4579 \u00d7 3663", "message");
    expectEqual(await t.page.evaluate(`[ilbmPage.picture.width, ilbmPage.picture.height]`),
                [4579, 3663], "view");
    await t.page.expectThumbs([[100, 80]], "thumbnail");
    await t.page.click("#png-one");
    expectEqual(await t.page.message(), "page 1 is 5000 \u00d7 4000 pixels, over the limit of " +
      "16,777,216 pixels (4096 \u00d7 4096) for a page at full size here", "PNG refused");
  },
}, {
  name: "many-pages",
  title: "a file of many pages: thumbnails made and decoded as the strip comes to them",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("many.iff")]);
    expectEqual(await t.page.message(), "many.iff: 300 pages", "message");
    const thumbs = `document.querySelectorAll(".thumb")`;
    const canvas = n => `document.querySelector('.thumb[data-page="${n}"] canvas')`;
    expectEqual(await t.page.evaluate(`[${thumbs}.length, ${canvas(1)}.width, ${canvas(200)}.width]`),
                [200, 8, 0], "thumbnails, page 1's and page 200's widths, before scrolling");
    const toEnd = `(s => s.scrollLeft = s.scrollWidth)(document.getElementById("strip"))`;
    await t.page.until(`${toEnd}, ${thumbs}.length === 300 && ${canvas(300)}.width === 8`,
                       "the last thumbnail");
  },
}, {
  name: "damaged",
  title: "a damaged file shows ilbmtool's sentence",
  async run(t) {
    let native = "";
    try {
      t.tool.run("decode", t.at("damaged.iff"), path.join(t.scratch, "damaged.png"));
    } catch (e) {
      native = e.stderr.toString().trim();
    }
    const reason = native.replace(/^ilbmtool: [^:]*: /, "");
    // A file is open before it: it must go, from the worker and the screen.
    await t.page.chooseFiles("open-input", [t.at("indexed.iff")]);
    expectEqual(await t.page.message(), "indexed.iff: 1 page", "the file before");
    await t.page.chooseFiles("open-input", [t.at("damaged.iff")]);
    expectEqual(await t.page.message(), `damaged.iff: ${reason}`, "message");
    expectEqual(await t.page.evaluate(`[document.getElementById("view").width,
      document.querySelectorAll(".thumb").length, document.getElementById("iff-download").disabled,
      document.getElementById("details").textContent.startsWith("No picture open")]`),
      [0, 0, true, true], "view width, thumbnails, ILBM download disabled, details");
  },
}, {
  name: "damaged-page",
  title: "a CAT with a damaged page shows the others and names it with ilbmtool's reason",
  async run(t) {
    const file = t.at("damaged-page.iff");
    let listed = null;
    try { t.tool.run("info", file, "--json"); } catch (e) { listed = JSON.parse(e.stdout.toString()); }
    if (!listed || !listed[1].damaged) throw new Error("ilbmtool info lists no damaged page 2");
    await t.page.chooseFiles("open-input", [file]);
    expectEqual(await t.page.message(), "damaged-page.iff: 3 pages; damaged: page 2", "message");
    expectEqual((await t.page.shownDigest()).hex, t.tool.digest(file, 1), "page 1");
    await t.page.clickPage(3);
    expectEqual((await t.page.shownDigest()).hex, t.tool.digest(file, 3), "page 3");
    await t.page.clickPage(2);
    const named = `damaged-page.iff: page 2 of 3: damaged: ${listed[1].damaged}`;
    expectEqual(await t.page.message(), named, "page 2 selected");
    expectEqual(await t.page.evaluate(`[document.getElementById("view").width,
      document.querySelector('.thumb[data-page="2"]').classList.contains("damaged"),
      document.querySelectorAll(".thumb canvas").length]`),
      [0, true, 2], "view width, page 2 marked, thumbnails decoded");
    await t.page.download("png-all");
    expectEqual(await t.page.message(),
                "downloaded damaged-page-png.zip: 2 pages as PNG; 1 damaged page left out", "zip");
  },
}, {
  // The worker keeps the open document's file alone: every file replaced
  // or edited is gone from its file system.
  name: "memory",
  title: "repeated opens and edits leave the worker holding one document",
  async run(t) {
    const held = () => t.page.evaluate(`ilbmWorkerMemory().then(m => [m.count, m.files])`);
    for (let i = 0; i < 5; i++) await t.page.chooseFiles("open-input", [t.at("big.iff")]);
    expectEqual(await held(), [1, fs.statSync(t.at("big.iff")).size], "after 5 opens of big.iff");
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    for (let i = 0; i < 3; i++) await t.page.click(`.thumb[data-page="1"] [data-action="right"]`);
    await t.page.click(`.thumb[data-page="1"] [data-action="delete"]`);
    await t.page.chord("z");
    const file = await t.page.download("iff-download");
    expectEqual(await held(), [1, fs.statSync(file).size], "after edits of book.iff");
    await t.page.chooseFiles("open-input", [t.at("damaged.iff")]);
    expectEqual(await held(), [0, 0], "after a refused file");
  },
}, {
  // Thumbnails of the old file still asked for while the next one opens
  // must not put their failure in place of the file's own.
  name: "error-race",
  title: "a damaged file opened while a large CAT's strip loads shows its own sentence",
  async run(t) {
    let reason = "";
    try { t.tool.run("info", t.at("damaged.iff")); } catch (e) { reason = e.stderr.toString().trim(); }
    reason = reason.replace(/^ilbmtool: [^:]*: /, "");
    const scroll = `(s => s.scrollLeft = s.scrollWidth)(document.getElementById("strip"))`;
    for (let i = 0; i < 3; i++) {
      await t.page.chooseFiles("open-input", [t.at("many.iff")]);
      await t.page.evaluate(scroll);
      await t.page.startChoosing("open-input", [t.at("damaged.iff")]);
      for (let j = 0; j < 5; j++) { await t.page.evaluate(scroll); await sleep(10); }
      await sleep(100);
      await t.page.idle();
      expectEqual(await t.page.message(), `damaged.iff: ${reason}`, `message, try ${i + 1}`);
    }
  },
}, {
  name: "cancel",
  title: "a slow open shows progress at once, clears the old picture, and can be cancelled",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("indexed.iff")]);
    // Slowed down, so that the open of the 4096 x 4096 picture takes long.
    await t.page.page("Emulation.setCPUThrottlingRate", {rate: 20});
    await t.page.startChoosing("open-input", [t.at("big.iff")]);
    await t.page.until(`document.body.dataset.busy === "1"`, "the page to start");
    expectEqual(await t.page.evaluate(`[document.getElementById("view").width,
      document.querySelectorAll(".thumb").length, document.getElementById("details").textContent]`),
      [0, 0, "big.iff: opening\u2026"], "the old picture gone at once");
    await t.page.until(`!document.getElementById("progress-box").hidden`, "the progress bar");
    await t.page.click("#cancel");
    await t.page.page("Emulation.setCPUThrottlingRate", {rate: 1});
    expectEqual(await t.page.message(), "big.iff: cancelled; the document was closed", "message");
    expectEqual(await t.page.evaluate(`document.getElementById("progress-box").hidden`), true, "progress");
    // The worker started anew opens the next file.
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    expectEqual(await t.page.message(), "book.iff: 3 pages", "the next open");
  },
}, {
  name: "zoom",
  title: "zoom steps both ways from the fitted size, by buttons and keys, in whole pixels",
  async run(t) {
    const width = () => t.page.evaluate(`document.getElementById("view").getBoundingClientRect().width`);
    await t.page.chooseFiles("open-input", [t.at("indexed.iff")]);
    const fitted = await width();
    await t.page.click("#zoom-in");
    const larger = await width();
    await t.page.press("0");
    expectEqual(await width(), fitted, "0 fits again");
    await t.page.press("-");
    const smaller = await width();
    if (!(larger > fitted && smaller < fitted))
      throw new Error(`fitted at ${fitted}: + shows ${larger}, - shows ${smaller}`);
    await t.page.press("1");
    expectEqual([await width(), await t.page.evaluate(`ilbmPage.zoom`)], [320, 1], "1: actual size");
    await t.page.press("+");
    expectEqual(await width(), 640, "+ from 1x");
    // Pixels of 10:11: a whole number of screen pixels wide at every zoom,
    // drawn crisp.
    await t.page.chooseFiles("open-input", [t.at("keep.iff")]);
    await t.page.clickPage(3);
    for (const key of ["1", "+", "+", "-"]) {
      await t.page.press(key);
      const shown = await width();
      if (!Number.isInteger(shown)) throw new Error(`after ${key}: ${shown} pixels wide`);
    }
    expectEqual(await t.page.evaluate(`getComputedStyle(document.getElementById("view")).imageRendering`),
                "pixelated", "crisp pixels");
  },
}, {
  name: "dropped",
  title: "of several ILBM files dropped the first opens, the rest are named, PNGs join it",
  async run(t) {
    await t.page.dropFiles([t.at("indexed.iff"), t.at("ehb.iff"), t.at("s.png"), t.at("odd.iff")]);
    expectEqual(await t.page.message(), "indexed.iff: 2 pages; not opened: ehb.iff, odd.iff " +
                "(one ILBM file opens at a time)", "message");
    // indexed.iff is s.ppm encoded, as s.png is: both pages have its pixels.
    expectPagesOf(t, await t.page.download("iff-download"), ["s", "s"]);
    // A first file refused still names the others.
    await t.page.dropFiles([t.at("damaged.iff"), t.at("ehb.iff")]);
    const said = await t.page.message();
    if (!said.startsWith("damaged.iff: ") || !said.endsWith("; not opened: ehb.iff (one ILBM file opens at a time)"))
      throw new Error(`message: ${said}`);
  },
}, {
  name: "padded",
  title: "bytes after a picture are cut with a note, as ilbmtool cuts them",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("padded.iff")]);
    expectEqual(await t.page.message(), "padded.iff: 1 page; 4 bytes after the picture were ignored",
                "message");
    expectEqual((await t.page.shownDigest()).hex, t.tool.digest(t.at("padded.iff"), 1), "pixels");
    // The document is the picture without them.
    const file = await t.page.download("iff-download");
    expectEqual(fs.readFileSync(file).equals(fs.readFileSync(t.at("indexed.iff"))), true,
                "the downloaded ILBM is the picture alone");
  },
}, {
  name: "build-cat",
  title: "a chosen PNG and two dropped PNGs build a CAT that ilbmtool reads back",
  async run(t) {
    await buildFromPngs(t, PNG_SOURCES);
    const file = await t.page.download("iff-download");
    expectEqual(t.tool.info(file).map(p => [p.pageCount, p.bitsPerPixel, p.formatCode]),
                [[3, 8, 112], [3, 24, 112], [3, bitsPerPixel(t, "odd"), 112]], "pages");
    expectPagesOf(t, file, PNG_SOURCES);
  },
}, {
  name: "move-delete",
  title: "moving and deleting pages, as ilbmtool reads the result",
  async run(t) {
    await buildFromPngs(t, PNG_SOURCES);
    await t.page.click(`.thumb[data-page="3"] [data-action="left"]`);
    await t.page.click(`.thumb[data-page="1"] [data-action="delete"]`);
    expectPagesOf(t, await t.page.download("iff-download"), ["odd", "g"]);
  },
}, {
  name: "move-bytes",
  title: "a move by button, by drag or to a place keeps every page's bytes; undo gives the file back",
  async run(t) {
    const original = fs.readFileSync(t.at("keep.iff"));
    const [a, b, c] = formsOf(original), cPadded = Buffer.concat([c, Buffer.alloc(1)]);
    await t.page.chooseFiles("open-input", [t.at("keep.iff")]);
    await t.page.click(`.thumb[data-page="3"] [data-action="left"]`);  // a c b
    await t.page.drag(`.thumb[data-page="1"] .pick`, `.thumb[data-page="3"] .pick`);  // c b a
    expectEqual(await t.page.message(), "keep.iff: page 1 moved to 3", "message after the drag");
    await t.page.clickPage(1);
    await t.page.evaluate(`document.getElementById("move-to").value = "2"`);
    await t.page.click("#move-button");  // b c a
    const movedFile = await t.page.download("iff-download"), moved = fs.readFileSync(movedFile);
    // The odd FORM gets its pad byte once another page follows it.
    const expected = [b, cPadded, a];
    formsOf(moved).forEach((form, i) => expectEqual(form.equals(expected[i]), true, `page ${i + 1}'s bytes`));
    expectEqual(moved.length, original.length + 1, "length");
    const kept = file => t.tool.info(file).map(p => [p.mode, p.masking, p.xAspect, p.yAspect]);
    const before = kept(t.at("keep.iff"));
    expectEqual(kept(movedFile), [before[1], before[2], before[0]], "as ilbmtool reads them");
    for (let i = 0; i < 3; i++) await t.page.chord("z");
    expectEqual(fs.readFileSync(await t.page.download("iff-download")).equals(original), true,
                "undone three times: the file as it was");
    await t.page.chord("y");
    await t.page.chord("z", {shift: true});
    await t.page.click("#redo");
    expectEqual(fs.readFileSync(await t.page.download("iff-download")).equals(moved), true,
                "redone three times: the moved file");
    expectEqual(await t.page.evaluate(`[document.getElementById("undo").disabled,
      document.getElementById("redo").disabled]`), [false, true], "undo and redo buttons");
  },
}, {
  name: "add-keeps",
  title: "a picture given a page becomes a CAT file of its own FORM, unchanged, and undo makes it the picture again",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("ehb.iff")]);
    await t.page.dropFiles([t.at("s.png")]);
    const file = await t.page.download("iff-download");
    const [first] = formsOf(fs.readFileSync(file));
    expectEqual(first.equals(fs.readFileSync(t.at("ehb.iff"))), true, "page 1's bytes");
    expectEqual(t.tool.digest(file, 2), t.tool.digest(t.at("s.tmp.iff"), 1), "page 2's pixels");
    // Undone, it is the picture again, byte for byte.
    await t.page.chord("z");
    expectEqual(fs.readFileSync(await t.page.download("iff-download")).equals(fs.readFileSync(t.at("ehb.iff"))),
                true, "undone");
  },
}, {
  name: "undo",
  title: "more than 50 edits of every kind are undone and redone byte for byte",
  async run(t) {
    await buildFromPngs(t, ["s"]);
    const base = fs.readFileSync(await t.page.download("iff-download"));
    await t.page.dropFiles([t.at("g.png"), t.at("odd.png")]);
    await t.page.click(`.thumb[data-page="1"] [data-action="delete"]`);
    for (let i = 0; i < 55; i++) await t.page.click(`.thumb[data-page="1"] [data-action="right"]`);
    const edited = fs.readFileSync(await t.page.download("iff-download"));
    const history = await t.page.evaluate(`ilbmPage.history`);
    expectEqual(history.undo, 57, "steps to undo");
    t.note(`${history.bytes} bytes of history`);
    for (let i = 0; i < 57; i++) await t.page.chord("z");
    expectEqual(fs.readFileSync(await t.page.download("iff-download")).equals(base), true,
                "all undone: the file before the first edit");
    expectEqual(await t.page.evaluate(`document.getElementById("undo").disabled`), true, "nothing left");
    for (let i = 0; i < 57; i++) await t.page.chord("y");
    expectEqual(fs.readFileSync(await t.page.download("iff-download")).equals(edited), true,
                "all redone: the edited file");
  },
}, {
  name: "png",
  title: "a page's PNG, from the view or from the worker, has ilbmtool's pixels",
  async run(t) {
    // ilbmtool reads the PNG back; its pixels are the picture's.
    const pngDigest = file => {
      const iff = path.join(t.scratch, "back.iff");
      t.tool.run("encode", file, iff);
      return t.tool.digest(iff, 1);
    };
    for (const name of ["indexed.iff", "deep.iff", "ham8.iff"]) {
      await t.page.chooseFiles("open-input", [t.at(name)]);
      expectEqual(pngDigest(await t.page.download("png-one")), t.tool.digest(t.at(name), 1), name);
    }
    // Pages not shown come from the worker.
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    await t.page.evaluate(`document.getElementById("all-mode").value = "each"`);
    for (const old of fs.readdirSync(t.page.downloads)) fs.rmSync(path.join(t.page.downloads, old));
    await t.page.click("#png-all");
    await t.page.until(`document.getElementById("message").textContent.startsWith("downloaded 3")`, "3 PNGs");
    await sleep(500);
    const files = fs.readdirSync(t.page.downloads).filter(n => n.endsWith(".png")).sort();
    expectEqual(files.length, 3, "files");
    files.forEach((n, i) => expectEqual(pngDigest(path.join(t.page.downloads, n)),
                                        t.tool.digest(t.at("book.iff"), i + 1), n));
  },
}, {
  name: "zip",
  title: "all pages download as a zip of PNGs",
  async run(t) {
    await buildFromPngs(t, ["s", "g"]);
    const file = await t.page.download("png-all");
    // Python's zipfile reads it back and checks every CRC.
    const names = execFileSync("python3", ["-c", "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); " +
      "assert z.testzip() is None; print(' '.join(z.namelist()))", file]).toString().trim();
    expectEqual(names, "pictures-1.png pictures-2.png", "entries");
  },
}, {
  name: "accessibility",
  title: "every control and thumbnail is named, the picture described",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    const named = await accessibleNames(t);
    const controls = ["button", "combobox", "image"].flatMap(named);
    if (controls.includes("")) throw new Error(`a control without a name: ${JSON.stringify(controls)}`);
    const buttons = named("button");
    for (const name of ["Open ILBM\u2026", "Add PNG pages\u2026", "Download ILBM",
                        "page 1 of 3: 320 \u00d7 200, 256 colours", "page 2 of 3: 100 \u00d7 60, 24-bit colour",
                        `page 3 of 3: 17 \u00d7 3, ${2 ** bitsPerPixel(t, "odd")} colours`,
                        "Move page 2 left", "Move page 2 right", "Delete page 3"])
      if (!buttons.includes(name)) throw new Error(`no button "${name}" in ${JSON.stringify(buttons)}`);
    expectEqual(named("image"), ["book.iff, page 1 of 3: 320 \u00d7 200, 256 colours"],
                "the picture");
    expectEqual(await t.page.evaluate(`document.getElementById("drop-zone").getBoundingClientRect().height > 0`),
                true, "the drop zone is shown");
    for (const [name, described] of [["ehb.iff", "page 1 of 1: 16 \u00d7 2, 32 colours, EHB"],
                                     ["ham8.iff", "page 1 of 1: 640 \u00d7 480, HAM8"]]) {
      await t.page.chooseFiles("open-input", [t.at(name)]);
      expectEqual((await accessibleNames(t))("image"), [`${name}, ${described}`], name);
    }
  },
}, {
  // Keys only: the file is opened, a page selected, moved and deleted, and
  // the file downloaded, each by a key the focus is on.
  name: "keys",
  title: "keys alone open a file, select, move and delete pages, and download",
  async run(t) {
    const {page} = t;
    await page.page("Page.setInterceptFileChooserDialog", {enabled: true});
    const chooser = new Promise(resolve => page.listeners.push(m => {
      if (m.method === "Page.fileChooserOpened") resolve(m.params);
    }));
    await page.tabTo("Open ILBM\u2026");
    await page.press("Enter");
    const {backendNodeId} = await chooser;
    await page.page("DOM.setFileInputFiles", {backendNodeId, files: [t.at("book.iff")]});
    await page.page("Page.setInterceptFileChooserDialog", {enabled: false});
    await sleep(100);
    await page.idle();
    await page.tabTo("page 1 of 3: 320 \u00d7 200, 256 colours");
    await page.press("ArrowRight");
    expectEqual([await page.evaluate(`ilbmPage.selected`), await page.focused()],
                [2, "page 2 of 3: 100 \u00d7 60, 24-bit colour"], "selected and focused");
    await page.press("Tab");
    expectEqual(await page.focused(), "Move page 2 left", "focus");
    await page.press("Enter");
    expectEqual(await page.message(), "book.iff: page 2 moved to 1", "message after the move");
    await page.tabTo("Delete page 1");
    await page.press("Enter");
    expectEqual(await page.message(), "book.iff: page 1 deleted", "message after the delete");
    // The message says the last action's result only.
    await page.press("ArrowRight");
    expectEqual([await page.evaluate(`ilbmPage.selected`), await page.message()], [2, ""],
                "after selecting");
    const file = await page.downloaded(async () => {
      await page.tabTo("Download ILBM");
      await page.press("Enter");
    });
    expectEqual(path.basename(file), "book.iff", "name");
    expectEqual(t.tool.info(file).length, 2, "pages");
    expectEqual(t.tool.digest(file, 1), t.tool.digest(t.at("book.iff"), 1), "page 1");
    expectEqual(t.tool.digest(file, 2), t.tool.digest(t.at("book.iff"), 3), "page 2");
  },
}, {
  name: "phone",
  title: "on a 375 x 760 phone the controls are at hand and large enough, the picture takes the width",
  async run(t) {
    await t.page.page("Emulation.setDeviceMetricsOverride", {width: 375, height: 760,
                                                             deviceScaleFactor: 2, mobile: true});
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    // Every control a finger can hit, the thumbnails' small buttons too.
    const small = await t.page.evaluate(`[...document.querySelectorAll("button, select, input")]
      .filter(e => e.getClientRects().length).map(e => [e.id || e.getAttribute("aria-label"),
        e.getBoundingClientRect()]).filter(([, r]) => r.width < 24 || r.height < 24)
      .map(([name, r]) => \`\${name} \${r.width}x\${r.height}\`)`);
    expectEqual(small, [], "controls smaller than 24 x 24 pixels");
    // The main controls lie within the first screen.
    const below = await t.page.evaluate(`["open-button", "png-button", "undo", "redo", "iff-download",
      "zoom-out", "zoom-in", "zoom-fit", "png-one", "png-all"].filter(id =>
        document.getElementById(id).getBoundingClientRect().bottom > 760)`);
    expectEqual(below, [], "controls below the first screen");
    const [view, details] = await t.page.evaluate(`["view", "details"].map(id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {width: r.width, top: r.top, bottom: r.bottom};
    })`);
    await t.page.screenshot(path.join(t.scratch, "phone.png"));
    if (view.width < 0.9 * 375) throw new Error(`the picture is ${view.width} pixels wide`);
    if (details.top < view.bottom) throw new Error("the details are beside the picture");
  },
}, {
  name: "dark",
  title: "under prefers-color-scheme: dark the page is dark, its words light and readable",
  async run(t) {
    await t.page.page("Emulation.setEmulatedMedia", {features: [{name: "prefers-color-scheme", value: "dark"}]});
    await t.page.chooseFiles("open-input", [t.at("damaged.iff")]);
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    // Relative luminance and contrast ratio, as WCAG defines them.
    const colours = await t.page.evaluate(`(() => {
      const c = (selector, property) => getComputedStyle(document.querySelector(selector))[property];
      return {body: [c("body", "color"), c("body", "backgroundColor")],
              strip: [c(".thumb", "color"), c("#strip", "backgroundColor")],
              button: [c("#png-one", "color"), c("#png-one", "backgroundColor")],
              note: [c(".note", "color"), c("body", "backgroundColor")]};
    })()`);
    const luminance = css => {
      const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(v => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    for (const [what, [text, back]] of Object.entries(colours)) {
      const [lt, lb] = [luminance(text), luminance(back)];
      const ratio = (Math.max(lt, lb) + 0.05) / (Math.min(lt, lb) + 0.05);
      if (!(lb < 0.1 && lt > lb && ratio >= 4.5))
        throw new Error(`${what}: ${text} on ${back}, contrast ${ratio.toFixed(1)}`);
    }
  },
}, {
  name: "open-png",
  title: "\"Open ILBM\u2026\" given a PNG opens it as a new document of one page",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    await t.page.chooseFiles("open-input", [t.at("s.png")]);
    expectEqual(await t.page.message(), "s.png: a PNG picture, opened as a new document of 1 page (s.iff)",
                "message");
    const file = await t.page.download("iff-download");
    expectEqual(path.basename(file), "s.iff", "name");
    expectPagesOf(t, file, ["s"]);
    await t.page.chooseFiles("png-input", [t.at("book.iff")]);
    expectEqual(await t.page.message(),
                "book.iff: not a PNG picture; open ILBM files with \"Open ILBM\u2026\"",
                "an ILBM given to \"Add PNG pages\u2026\"");
    expectEqual(await t.page.evaluate(`ilbmPage.pages.length`), 1, "the document is kept");
  },
}, {
  name: "module",
  title: "the module: SIMD where the browser has it, the portable one where not",
  async run(t) {
    expectEqual(await t.page.evaluate(`ilbmPage.module`), "SIMD", "module");
    await t.page.page("Page.addScriptToEvaluateOnNewDocument",
                      {source: "WebAssembly.validate = () => false;"});
    await t.page.reload();
    expectEqual(await t.page.evaluate(`ilbmPage.module`), "portable", "module without SIMD");
    for (const name of ["indexed.iff", "ham8.iff", "deep.iff"]) {
      await t.page.chooseFiles("open-input", [t.at(name)]);
      expectEqual((await t.page.shownDigest()).hex, t.tool.digest(t.at(name), 1), name);
    }
  },
}, {
  // Every case is held to this too (browser_test.js); here the page's
  // whole round: open, pages, PNGs added, both downloads.
  name: "offline",
  title: "the page made no request beyond its own file",
  async run(t) {
    await t.page.chooseFiles("open-input", [t.at("book.iff")]);
    await t.page.clickPage(2);
    await t.page.dropFiles([t.at("s.png")]);
    await t.page.download("iff-download");
    await t.page.download("png-all");
    expectEqual(foreignRequests(t.page.requests), [], "requests");
  },
}];

// The URLs that are neither the page's file nor made by it.
const foreignRequests = urls =>
  urls.filter(u => !u.startsWith("file://") && !u.startsWith("blob:") && !u.startsWith("data:"));

module.exports = {cases, foreignRequests};
