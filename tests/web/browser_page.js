// The page in a fresh headless Chromium, and what a user does to it: files
// chosen and dropped, pages clicked, keys pressed, downloads, and what the
// page shows (its message, its pixels, its thumbnails).
"use strict";
const fs = require("fs"), path = require("path");
const {launchChromium} = require("./chromium.js");

// How long one step may take before the case fails naming it: the 4096 x
// 4096 picture and the 300 pages take a few seconds in a busy machine.
const STEP_TIMEOUT_MS = 60000;
const sleep = ms => new Promise(r => setTimeout(r, ms));

function expectEqual(actual, expected, what) {
  if (JSON.stringify(actual) !== JSON.stringify(expected))
    throw new Error(`${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

// A browser of its own (profile and downloads in `scratch`) on the page
// `pageFile`, loaded and idle. `requests` gathers every URL it asks for.
async function openPage(pageFile, scratch) {
  const downloads = path.join(scratch, "downloads");
  fs.mkdirSync(downloads, {recursive: true});
  const {browser, send, listeners} = launchChromium(path.join(scratch, "profile"));
  const requests = [];
  listeners.push(m => {
    if (m.method === "Network.requestWillBeSent") requests.push(m.params.request.url);
  });
  const {targetInfos} = await send("Target.getTargets");
  const target = targetInfos.find(t => t.type === "page");
  const {sessionId} = await send("Target.attachToTarget", {targetId: target.targetId, flatten: true});
  await send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
  const page = (method, params) => send(method, params, sessionId);

  async function evaluate(expression) {
    const {result, exceptionDetails} = await page("Runtime.evaluate",
      {expression, awaitPromise: true, returnByValue: true, userGesture: true});
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || expression);
    return result.value;
  }
  async function until(expression, what) {
    const started = Date.now();
    while (!(await evaluate(expression))) {
      if (Date.now() - started > STEP_TIMEOUT_MS) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }
  const idle = () => until(`document.body.dataset.busy === "0"`, "the page to finish");
  const message = () => evaluate(`document.getElementById("message").textContent`);
  const details = () => evaluate(`document.getElementById("details").textContent`);
  // The page anew: the old one is marked, so that its end is seen.
  async function reload() {
    await evaluate(`window.beforeReload = true; location.reload()`);
    await until(`!window.beforeReload && document.readyState === "complete"`, "the page");
    await idle();
  }
  async function chooseFiles(inputId, files) {
    const {root} = await page("DOM.getDocument");
    const {nodeId} = await page("DOM.querySelector", {nodeId: root.nodeId, selector: `#${inputId}`});
    await page("DOM.setFileInputFiles", {nodeId, files});
    await sleep(100);
    await idle();
  }
  // Files given to the input without waiting for the page to finish.
  async function startChoosing(inputId, files) {
    const {root} = await page("DOM.getDocument");
    const {nodeId} = await page("DOM.querySelector", {nodeId: root.nodeId, selector: `#${inputId}`});
    await page("DOM.setFileInputFiles", {nodeId, files});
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
  async function click(selector) {
    await evaluate(`document.querySelector(${JSON.stringify(selector)}).click()`);
    await idle();
  }
  const clickPage = number => click(`.thumb[data-page="${number}"] .pick`);
  // The thumbnails' canvas sizes, once they are all decoded.
  async function expectThumbs(expected, what) {
    const sizes = `JSON.stringify([...document.querySelectorAll(".thumb canvas")].map(c => [c.width, c.height]))`;
    try { await until(`${sizes} === ${JSON.stringify(JSON.stringify(expected))}`, what); }
    catch (e) { expectEqual(JSON.parse(await evaluate(sizes)), expected, what); }
  }
  // The file the page downloads after `start` (which clicks or presses
  // what saves), once it is whole.
  async function downloaded(start) {
    // An earlier download of the same name would be overwritten in place.
    for (const old of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, old));
    await start();
    const started = Date.now();
    for (;;) {
      const fresh = fs.readdirSync(downloads).filter(n => !n.endsWith(".crdownload"));
      if (fresh.length) return path.join(downloads, fresh[0]);
      if (Date.now() - started > STEP_TIMEOUT_MS)
        throw new Error(`no download (the page says: ${await message()})`);
      await sleep(50);
    }
  }
  const download = buttonId => downloaded(() => click(`#${buttonId}`));
  // Keys, as the focused element gets them.
  const KEY_CODES = {Tab: 9, Enter: 13, ArrowRight: 39};
  async function press(key) {
    // Enter types a character, which is what presses a button; so do the
    // printable keys.
    const down = key === "Enter" ? {type: "keyDown", text: "\r"}
      : key.length === 1 ? {type: "keyDown", text: key} : {type: "rawKeyDown"};
    for (const type of [down, {type: "keyUp"}])
      await page("Input.dispatchKeyEvent", {...type, key, code: key, windowsVirtualKeyCode: KEY_CODES[key]});
    await sleep(50);
    await idle();
  }
  // A key with Ctrl (and Shift): "z", "y".
  async function chord(key, {shift = false} = {}) {
    const common = {key: shift ? key.toUpperCase() : key, code: `Key${key.toUpperCase()}`,
                    windowsVirtualKeyCode: key.toUpperCase().charCodeAt(0), modifiers: 2 | (shift ? 8 : 0)};
    for (const type of ["rawKeyDown", "keyUp"]) await page("Input.dispatchKeyEvent", {type, ...common});
    await sleep(50);
    await idle();
  }
  // The mouse drags the element at `fromSelector` onto the one at
  // `toSelector`: the browser's drag is caught (Input.setInterceptDrags)
  // and played onto the target as the system would.
  async function drag(fromSelector, toSelector) {
    const centre = selector => evaluate(`(r => [r.x + r.width / 2, r.y + r.height / 2])(
      document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect())`);
    const [[x0, y0], [x1, y1]] = [await centre(fromSelector), await centre(toSelector)];
    await page("Input.setInterceptDrags", {enabled: true});
    const intercepted = new Promise(resolve => listeners.push(m => {
      if (m.method === "Input.dragIntercepted") resolve(m.params.data);
    }));
    await page("Input.dispatchMouseEvent", {type: "mousePressed", x: x0, y: y0, button: "left", clickCount: 1});
    for (let step = 1; step <= 5; step++)
      await page("Input.dispatchMouseEvent", {type: "mouseMoved", x: x0 + (x1 - x0) * step / 5,
                                              y: y0 + (y1 - y0) * step / 5, button: "left"});
    const data = await intercepted;
    for (const type of ["dragEnter", "dragOver", "drop"])
      await page("Input.dispatchDragEvent", {type, x: x1, y: y1, data});
    await page("Input.dispatchMouseEvent", {type: "mouseReleased", x: x1, y: y1, button: "left", clickCount: 1});
    await page("Input.setInterceptDrags", {enabled: false});
    await sleep(100);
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
  async function screenshot(file) {
    const {data} = await page("Page.captureScreenshot", {format: "png"});
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
  // Ends the browser and waits for it to be gone, so that its profile can
  // be removed and no process outlives the case.
  function close() {
    if (browser.exitCode !== null || browser.signalCode !== null) return Promise.resolve();
    const gone = new Promise(resolve => browser.once("exit", resolve));
    browser.kill();
    return gone;
  }

  try {
    await page("Network.enable");
    await page("Page.enable");
    await page("Runtime.enable");
    await page("Page.navigate", {url: "file://" + pageFile});
    await until(`document.readyState === "complete"`, "the page");
    await idle();
  } catch (e) {
    await close();
    throw e;
  }
  return {page, listeners, requests, downloads, evaluate, until, idle, message, details, reload,
          chooseFiles, startChoosing, dropFiles, shownDigest, click, clickPage, expectThumbs, downloaded, download,
          press, chord, drag, focused, tabTo, screenshot, close};
}

module.exports = {openPage, expectEqual, sleep};
