// The web screen in a real browser: Debian's Chromium, headless, driven by
// Playwright. Each test runs against one device started with its daemon.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const binDir = path.resolve(process.env.KIV_BIN_DIR || "build/bin");
const kivdevice = path.join(binDir, "kivdevice");
let folder, root, daemon, browser, page;

function device(...args) {
  return execFileSync(kivdevice, ["--root", root, ...args],
                      { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
}

// The daemon prints the page's address (token included) once it listens.
function startDaemon() {
  return new Promise((resolve, reject) => {
    daemon = spawn(kivdevice, ["--root", root, "start", "--http", "127.0.0.1:0"]);
    let output = "";
    daemon.stdout.on("data", (chunk) => {
      output += chunk;
      const url = output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      if (url) resolve(url[0]);
    });
    daemon.stderr.on("data", (chunk) => { output += chunk; });
    daemon.on("exit", (code) => reject(new Error(`daemon ended (${code}): ${output}`)));
    setTimeout(() => reject(new Error("no address from the daemon: " + output)), 15000);
  });
}

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), "kivweb-"));
  root = path.join(folder, "device");
  device("init");
  device("clock", "set", "2026-12-14 08:00:00");
  const url = await startDaemon();
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  page = await browser.newPage();
  await page.goto(url);
});

after(async () => {
  await browser?.close();
  if (daemon && daemon.exitCode === null) {
    const ended = new Promise((resolve) => daemon.on("exit", resolve));
    daemon.kill("SIGTERM");
    await ended;
  }
  device("poweroff");
  rmSync(folder, { recursive: true, force: true });
});

test("the page loads and shows the current mode", { timeout: 60000 }, async () => {
  assert.equal(await page.title(), "Kivanta device");
  await page.click("#tab-mode");
  await page.locator("#mode").getByText("Current mode").waitFor();
});

test("an incoming call shows in the journal", { timeout: 60000 }, async () => {
  await page.click("#tab-radio");
  await page.fill("#radio-number", "0612345678");
  await page.click("#radio-incoming");
  await page.click("#tab-journal");
  await page.locator("#journal").getByText("RIL_NOTIFY_CALLERID 0612345678").waitFor();
  await page.click("#tab-radio");
  await page.click("[data-radio=hangup]");
});

test("a wake-up fires after advancing the clock", { timeout: 60000 }, async () => {
  device("exec", "KivTools", "ReSchedule");
  assert.match(device("wakeups"), /KivTools\.exe 2026-12-15 08:00:05/);
  await page.click("#tab-clock");
  await page.locator("#wakeups").getByText("2026-12-15 08:00:05").waitFor();
  // A day ends 5 s short of the request; a minute more fires it.
  await page.click("[data-advance='1d']");
  await page.locator("#clock").getByText("2026-12-15 08:00:00").waitFor();
  await page.click("[data-advance='1m']");
  await page.locator("#wakeups").getByText("2026-12-16 08:00:05").waitFor();
  assert.match(device("journal"), /RunAppAtTime "\\Program Files\\Kivanta\\KivTools\.exe" 2026-12-15 08:00:05/);
});

test("a message box is drawn in the system's look and a tap on OK gives 1", { timeout: 60000 }, async () => {
  const program = "\\Program Files\\Kivanta\\kivdialogdemo.exe";
  symlinkSync(path.join(binDir, "kivdialogdemo"), device("path", program).trim());
  // Run as the device's launcher would, so that its exit code is ours to see.
  const demo = spawn(path.join(binDir, "kivdialogdemo"), [], {
    env: { ...process.env, KIV_DEVICE: root, KIV_MODULE: program, KIV_CMDLINE: "" },
    stdio: "inherit",
  });
  const result = new Promise((resolve) => demo.on("exit", resolve));
  const ok = page.locator("#screen .control.button", { hasText: "OK" });
  await ok.waitFor();
  const text = page.locator("#screen .control.static", { hasText: "Kivanta" });
  assert.equal(await text.evaluate((n) => getComputedStyle(n).color), "rgb(255, 255, 255)");
  assert.equal(await text.evaluate((n) => getComputedStyle(n).backgroundColor), "rgb(102, 153, 204)");
  await ok.click();
  assert.equal(await result, 1);
  await ok.waitFor({ state: "detached" });
});

test("a request without the token is refused", { timeout: 60000 }, async () => {
  const status = await page.evaluate(async () => (await fetch("/api/files")).status);
  assert.equal(status, 403);
});
