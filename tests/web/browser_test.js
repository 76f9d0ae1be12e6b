// The page in a real browser: headless Chromium driven over the DevTools
// protocol (chromium.js), one case at a time, each in a browser of its own
// on the page freshly loaded (the cases: browser_cases.js).
//   node browser_test.js --list
//   node browser_test.js PAGE_DIR ILBMTOOL ILBM_SAMPLE WORK_DIR [OPTION...]
// --make-fixtures  only make the files the cases open, into WORK_DIR/fixtures
// --reuse-fixtures use those made before instead of making them first
// --case NAME      only that case (again for more); names: --list
// ILBMTOOL and ILBM_SAMPLE are the native tools every answer is checked
// against. Prints one line a case ("ok   NAME" or "FAIL NAME: reason") and
// "N passed, N failed"; exits 1 on any failure. A failing case leaves its
// page's screenshot in WORK_DIR/NAME/failed.png.
"use strict";
const fs = require("fs"), path = require("path");
const {makeFixtures, fixturesIn, nativeTools} = require("./browser_fixtures.js");
const {openPage} = require("./browser_page.js");
const {cases, foreignRequests} = require("./browser_cases.js");

// A case that hangs on an answer the browser never sends still ends: every
// step has its own minute (browser_page.js); no case needs more than this.
const CASE_TIMEOUT_MS = 240000;

function usage(problem) {
  console.error(`browser_test: ${problem}\nusage: node browser_test.js --list\n` +
    "       node browser_test.js PAGE_DIR ILBMTOOL ILBM_SAMPLE WORK_DIR " +
    "[--make-fixtures | --reuse-fixtures] [--case NAME]...");
  process.exit(2);
}

function parseArguments(argv) {
  const options = {list: false, make: true, run: true, only: []}, paths = [];
  for (let i = 0; i < argv.length; i++) {
    const word = argv[i];
    if (word === "--list") options.list = true;
    else if (word === "--make-fixtures") options.run = false;
    else if (word === "--reuse-fixtures") options.make = false;
    else if (word === "--case" && i + 1 < argv.length) options.only.push(argv[++i]);
    else if (word.startsWith("--")) usage(`unknown option ${word}`);
    else paths.push(path.resolve(word));
  }
  if (options.list) return options;
  if (paths.length !== 4) usage("PAGE_DIR ILBMTOOL ILBM_SAMPLE WORK_DIR are needed");
  [options.pageDir, options.ilbmtool, options.sampler, options.work] = paths;
  const needed = [[options.ilbmtool, "the native ilbmtool"], [options.sampler, "the native ilbm-sample"]];
  if (options.run) needed.push([path.join(options.pageDir, "ilbm-pictures.html"), "the page"]);
  for (const [file, what] of needed)
    if (!fs.existsSync(file)) usage(`${what} is not there: ${file} (build it first)`);
  const unknown = options.only.filter(name => !cases.some(c => c.name === name));
  if (unknown.length) usage(`no case ${unknown.join(", ")} (--list names them)`);
  return options;
}

function withTimeout(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took over ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// One case on a fresh page: its answer is "" when it passed, else why not.
async function runCase(test, options, at, tool) {
  const scratch = path.join(options.work, test.name);
  fs.rmSync(scratch, {recursive: true, force: true});
  fs.mkdirSync(scratch, {recursive: true});
  const notes = [];
  let page;
  try {
    page = await openPage(path.join(options.pageDir, "ilbm-pictures.html"), scratch);
    await withTimeout(test.run({page, at, tool, scratch, note: text => notes.push(text)}),
                      CASE_TIMEOUT_MS, test.name);
    const foreign = foreignRequests(page.requests);
    if (foreign.length) throw new Error(`requests beyond the page's file: ${JSON.stringify(foreign)}`);
    return {failure: "", notes};
  } catch (e) {
    if (page) await page.screenshot(path.join(scratch, "failed.png")).catch(() => {});
    return {failure: e.message, notes};
  } finally {
    if (page) await page.close();
  }
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  if (options.list) {
    for (const test of cases) console.log(test.name);
    return 0;
  }
  const fixtures = path.join(options.work, "fixtures");
  if (options.make) makeFixtures(fixtures, options.ilbmtool, options.sampler);
  if (!options.run) return 0;
  const at = fixturesIn(fixtures), tool = nativeTools(options.ilbmtool);
  const chosen = options.only.length ? cases.filter(c => options.only.includes(c.name)) : cases;
  let failed = 0;
  for (const test of chosen) {
    const {failure, notes} = await runCase(test, options, at, tool);
    const said = notes.length ? ` (${notes.join("; ")})` : "";
    if (failure) failed++;
    console.log(failure ? `FAIL ${test.name}: ${test.title}: ${failure}${said}`
                        : `ok   ${test.name}: ${test.title}${said}`);
  }
  console.log(`${chosen.length - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

main().then(code => process.exit(code), e => {
  console.log(`FAIL ${e.stack}`);
  process.exit(1);
});
