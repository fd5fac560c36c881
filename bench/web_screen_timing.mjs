// Figures of the web screen, measured in Debian's Chromium with Playwright:
// page load to the first drawn screen, tap to the updated screen (median and
// worst of 50 taps), and the requests of a page left open while nothing
// happens with the device's CPU time meanwhile. Not a test: it prints what
// it measured.
//
//   KIV_BIN_DIR=build/bin node bench/web_screen_timing.mjs
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { startDaemon } from "./start_daemon.mjs";

const binDir = path.resolve(process.env.KIV_BIN_DIR || "build/bin");
const kivdevice = path.join(binDir, "kivdevice");
const folder = mkdtempSync(path.join(tmpdir(), "kivtiming-"));
const root = path.join(folder, "device");
const device = (...args) => execFileSync(kivdevice, ["--root", root, ...args], { encoding: "utf8" });

// CPU time (user + system, in clock ticks) of the processes whose command
// line names the built programs.
function deviceTicks() {
  let ticks = 0;
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!cmd.startsWith(binDir)) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* ended meanwhile */ }
  }
  return ticks;
}

device("init");
// The background window, as on a real start; it keeps no stream of ours.
execFileSync(kivdevice, ["--root", root, "exec", "KivTools"], { stdio: "ignore" });
const { daemon, url } = await startDaemon(kivdevice, root);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
});
const page = await browser.newPage();
await page.addInitScript(() => {
  document.addEventListener("pointerdown", () => { window.tapStart = performance.now(); }, true);
});

const loads = [];
for (let i = 0; i < 5; i++) {
  await page.goto(url);
  await page.waitForFunction(() => window.kivScreenDraws > 0 &&
                                   document.querySelector("#screen .statusbar .mode"));
  loads.push(await page.evaluate(() => performance.now()));
}

// A window whose line changes with every row tapped.
const program = "\\Program Files\\Kivanta\\kivscreendemo.exe";
symlinkSync(path.join(binDir, "kivscreendemo"), device("path", program).trim());
const demo = spawn(path.join(binDir, "kivscreendemo"), [],
                   { env: { ...process.env, KIV_DEVICE: root, KIV_MODULE: program, KIV_CMDLINE: "" } });
const demoEnded = new Promise((resolve) => demo.on("exit", resolve));
const win = page.locator("#screen .window[data-title^='Demo']");
await win.waitFor();
const rows = win.locator(".control.syslistview32 .row");
await rows.nth(1).waitFor();

const taps = [];
for (let i = 0; i < 50; i++) {
  const row = i % 2 === 0 ? 1 : 2;
  await rows.nth(row).click();
  await win.locator(".control.static", { hasText: `Tapped Row ${row + 1}` }).waitFor();
  taps.push(await page.evaluate(() => window.kivLastDrawAt - window.tapStart));
}
taps.sort((a, b) => a - b);

await win.locator(".control.push", { hasText: "Done" }).click();
await demoEnded;
await page.locator("#screen .statusbar").waitFor();
// The page has drawn what came before once the device is idle and the page
// has asked nothing for a second (a page that never stops asking is given
// 5 s); then it is left alone, on a panel.
let lastRequest = Date.now();
const idleRequests = new Map();  // path -> count
page.on("request", (request) => {
  lastRequest = Date.now();
  const at = new URL(request.url()).pathname;
  idleRequests.set(at, (idleRequests.get(at) || 0) + 1);
});
const idleSeconds = 10;
const idle = [];
for (const panel of ["dashboard", "why"]) {
  await page.click("#tab-" + panel);
  device("wait-idle");
  const settling = Date.now();
  while (Date.now() - lastRequest < 1000 && Date.now() - settling < 5000) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  idleRequests.clear();
  const before = deviceTicks();
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  const ticks = deviceTicks() - before;
  const requests = [...idleRequests.values()].reduce((a, b) => a + b, 0);
  idle.push(`idle page on its ${panel} panel: ${requests} requests and ${ticks} ticks of ` +
            `the device's CPU in ${idleSeconds} s` +
            (requests ? ` (${[...idleRequests].map(([p, n]) => `${p} ${n}`).join(", ")})` : ""));
}

console.log(`page load to first screen: median ${loads.sort((a, b) => a - b)[2].toFixed(1)} ms ` +
            `(${loads.map((l) => l.toFixed(0)).join(", ")})`);
console.log(`tap to updated screen, 50 taps: median ${taps[25].toFixed(1)} ms, ` +
            `worst ${taps[49].toFixed(1)} ms, best ${taps[0].toFixed(1)} ms`);
for (const line of idle) console.log(line);
console.log(`(a tick is ${1000 / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }))} ms)`);

await browser.close();
daemon.kill("SIGTERM");
await new Promise((resolve) => daemon.on("exit", resolve));
device("poweroff");
rmSync(folder, { recursive: true, force: true });
