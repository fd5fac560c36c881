// Figures of long work beside quick requests on the device's web screen, on
// a device of five modes with four switch times each: four explanations of
// a year with its timeline at once (about 100 s each), how long the
// device's states take to be answered meanwhile, and how long the daemon
// takes to end while they run. Not a test: it prints what it measured.
//
//   KIV_BIN_DIR=build/bin node bench/web_long_work_timing.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startDaemon } from "./start_daemon.mjs";

const binDir = path.resolve(process.env.KIV_BIN_DIR || "build/bin");
const kivdevice = path.join(binDir, "kivdevice");
const folder = mkdtempSync(path.join(tmpdir(), "kivlongwork-"));
const root = path.join(folder, "device");
const device = (...args) => execFileSync(kivdevice, ["--root", root, ...args], { stdio: "ignore" });
device("init");
device("exec", "KivTools");
for (let mode = 1; mode <= 5; mode++) {
  const file = path.join(root, "fs", "Program Files", "Kivanta", "KivModes", `KivMode${mode}.txt`);
  const entries = [0, 1, 2, 3].map((entry) => `12345:${6 + entry * 4}:${mode * 7}/`).join("");
  writeFileSync(file, readFileSync(file, "latin1").replace(/<Switch Time : [^>]*>/,
                                                           `<Switch Time : ${entries}>`), "latin1");
}
device("exec", "KivTools", "ReSchedule");
const started = await startDaemon(kivdevice, root);
const daemon = started.daemon;
const url = new URL(started.url);
const token = url.searchParams.get("token");

async function timed(route) {
  const began = performance.now();
  const answer = await fetch(new URL(route, url), { headers: { "X-Kiv-Token": token } });
  await answer.text();
  return { ms: performance.now() - began, status: answer.status, at: performance.now() };
}

const why = "/api/why?days=366&timeline=1";
const began = performance.now();
let answered = 0;
for (let i = 0; i < 4; i++) timed(why).then(() => { answered++; }, () => {});
const states = [];
for (let i = 0; i < 10; i++) {
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const got = await timed("/api/states");
  states.push(`${got.ms.toFixed(1)} ms (${got.status}, ${answered} whys answered)`);
}
console.log(`four whys of 366 days with their timeline sent; /api/states every second ` +
            `meanwhile: ${states.join(", ")}`);
const stopping = performance.now();
daemon.kill("SIGTERM");
await new Promise((resolve) => daemon.on("exit", resolve));
console.log(`SIGTERM to the daemon's end with the whys running: ` +
            `${(performance.now() - stopping).toFixed(0)} ms ` +
            `(${((stopping - began) / 1000).toFixed(0)} s after the whys were sent)`);
device("poweroff");
rmSync(folder, { recursive: true, force: true });
