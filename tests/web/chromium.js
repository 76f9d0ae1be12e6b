// Headless Chromium driven over the DevTools protocol on a pipe
// (--remote-debugging-pipe), no packages needed: the page's browser test
// and its benchmark (bench/web_bench.js) share it.
"use strict";
const {spawn} = require("child_process");

// Quiet and alone: no GPU, no first-run pages, and nothing the browser
// fetches on its own (updates, sync, QUIC probes), so that every request a
// test sees is the page's.
const FLAGS = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--remote-debugging-pipe", "--window-size=1280,900"];
// Chromium refuses to start its sandbox as root; as anyone else it keeps it.
const sandboxFlags = () => (process.getuid?.() === 0 ? ["--no-sandbox"] : []);

// A browser with its own profile folder (a fresh one for each browser: a
// profile keeps state between runs). send(method, params, sessionId)
// answers the command's result; every other message goes to `listeners`.
// The process going away rejects every command still waiting.
function launchChromium(profile) {
  const browser = spawn("chromium", [...FLAGS, ...sandboxFlags(), `--user-data-dir=${profile}`,
    "about:blank"], {stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"]});
  const pending = new Map(), listeners = [];
  let nextId = 1, buffered = "", gone = null;
  function fail(reason) {
    gone = new Error(`chromium: ${reason}`);
    for (const {reject} of pending.values()) reject(gone);
    pending.clear();
  }
  browser.on("error", e => fail(e.message));
  browser.on("exit", (code, signal) => fail(`exited (${signal || code})`));
  // A command written after the end fails through `gone`, not the pipe.
  browser.stdio[3].on("error", () => {});
  browser.stdio[4].on("data", chunk => {
    buffered += chunk.toString("utf8");
    let end;
    while ((end = buffered.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id && pending.has(message.id)) {
        const {resolve, reject} = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error))); else resolve(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  function send(method, params = {}, sessionId) {
    if (gone) return Promise.reject(gone);
    const id = nextId++;
    browser.stdio[3].write(JSON.stringify({id, method, params, sessionId}) + "\0");
    return new Promise((resolve, reject) => pending.set(id, {resolve, reject}));
  }
  return {browser, send, listeners};
}

module.exports = {launchChromium};
