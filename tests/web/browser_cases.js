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
const {DECODED, PNG_SOURCES} = require("./browser_fixtures.js");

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
  title: "on a 375-pixel phone the picture takes the width, the details go below",
  async run(t) {
    await t.page.page("Emulation.setDeviceMetricsOverride", {width: 375, height: 740,
                                                             deviceScaleFactor: 2, mobile: true});
    await t.page.chooseFiles("open-input", [t.at("indexed.iff")]);
    const [view, details] = await t.page.evaluate(`["view", "details"].map(id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {width: r.width, top: r.top, bottom: r.bottom};
    })`);
    await t.page.screenshot(path.join(t.scratch, "phone.png"));
    if (view.width < 0.9 * 375) throw new Error(`the picture is ${view.width} pixels wide`);
    if (details.top < view.bottom) throw new Error("the details are beside the picture");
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
