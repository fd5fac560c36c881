// Figures of long work beside quick requests on the device's web screen:
// one explanation of a year with its timeline alone, then four at once,
// and how long the device's states take to be answered meanwhile. Not a
// test: it prints what it measured.
//
//   KIV_BIN_DIR=build/bin node bench/web_long_work_timing.mjs
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const binDir = path.resolve(process.env.KIV_BIN_DIR || "build/bin");
const kivdevice = path.join(binDir, "kivdevice");
const folder = mkdtempSync(path.join(tmpdir(), "kivlongwork-"));
const root = path.join(folder, "device");
execFileSync(kivdevice, ["--root", root, "init"], { stdio: "ignore" });
const daemon = spawn(kivdevice, ["--root", root, "start", "--http", "127.0.0.1:0"]);
const url = await new Promise((resolve) => {
  let out = "";
  daemon.stdout.on("data", (chunk) => {
    out += chunk;
    const found = out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
    if (found) resolve(new URL(found[0]));
  });
});
const token = url.searchParams.get("token");

async function timed(route) {
  const began = performance.now();
  const answer = await fetch(new URL(route, url), { headers: { "X-Kiv-Token": token } });
  await answer.text();
  return { ms: performance.now() - began, status: answer.status, at: performance.now() };
}

const why = "/api/why?days=366&timeline=1";
const alone = await timed(why);
const began = performance.now();
const four = [why, why, why, why].map((route) => timed(route));
// Once the four have been sent: the states while they run.
await new Promise((resolve) => setTimeout(resolve, 50));
const states = await timed("/api/states");
const whys = await Promise.all(four);
const firstWhy = Math.min(...whys.map((w) => w.at));

console.log(`one why of 366 days with its timeline alone: ${alone.ms.toFixed(0)} ms (${alone.status})`);
console.log(`four at once: ${whys.map((w) => `${w.ms.toFixed(0)} ms (${w.status})`).join(", ")}`);
console.log(`/api/states meanwhile: ${states.ms.toFixed(1)} ms (${states.status}), ` +
            `${states.at < firstWhy ? "before" : "after"} the first why was answered ` +
            `(${(firstWhy - began).toFixed(0)} ms after they were sent)`);

daemon.kill("SIGTERM");
await new Promise((resolve) => daemon.on("exit", resolve));
execFileSync(kivdevice, ["--root", root, "poweroff"], { stdio: "ignore" });
rmSync(folder, { recursive: true, force: true });
