// Headless Chromium driven over the DevTools protocol on a pipe
// (--remote-debugging-pipe), no packages needed: the page's browser test
// and its benchmark (bench/web_bench.js) share it.
"use strict";
const {spawn} = require("child_process");

// A browser with its own profile folder. send(method, params, sessionId)
// answers the command's result; every other message goes to `listeners`.
function launchChromium(profile) {
  const browser = spawn("chromium", ["--headless=new", "--no-sandbox", "--disable-gpu",
    "--remote-debugging-pipe", `--user-data-dir=${profile}`, "--no-first-run",
    "--window-size=1280,900", "about:blank"], {stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"]});
  const pending = new Map(), listeners = [];
  let nextId = 1, buffered = "";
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
    const id = nextId++;
    browser.stdio[3].write(JSON.stringify({id, method, params, sessionId}) + "\0");
    return new Promise((resolve, reject) => pending.set(id, {resolve, reject}));
  }
  return {browser, send, listeners};
}

module.exports = {launchChromium};
