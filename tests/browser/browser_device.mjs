// A device with its daemon and a page on its web screen in Debian's
// Chromium, as every browser test file starts one.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

export const binDir = path.resolve(process.env.KIV_BIN_DIR || "build/bin");
const kivdevice = path.join(binDir, "kivdevice");

export class BrowserDevice {
  constructor(prefix) {
    this.folder = mkdtempSync(path.join(tmpdir(), prefix));
    this.root = path.join(this.folder, "device");
  }

  // kivdevice --root ROOT ARGS...: what it printed.
  run(...args) {
    return execFileSync(kivdevice, ["--root", this.root, ...args],
                        { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  }

  // The daemon prints the page's address (token included) once it listens.
  startDaemon() {
    return new Promise((resolve, reject) => {
      this.daemon = spawn(kivdevice, ["--root", this.root, "start", "--http", "127.0.0.1:0"]);
      let output = "";
      this.daemon.stdout.on("data", (chunk) => {
        output += chunk;
        const url = output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
        if (url) resolve(url[0]);
      });
      this.daemon.stderr.on("data", (chunk) => { output += chunk; });
      this.daemon.on("exit", (code) => reject(new Error(`daemon ended (${code}): ${output}`)));
      setTimeout(() => reject(new Error("no address from the daemon: " + output)), 15000);
    });
  }

  // Starts the daemon and opens its page, once its event stream is open.
  async openPage() {
    const url = await this.startDaemon();
    this.browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });
    this.page = await this.browser.newPage();
    await this.page.goto(url);
    await this.page.locator("#live", { hasText: "live" }).waitFor();
    return this.page;
  }

  async close() {
    await this.browser?.close();
    if (this.daemon && this.daemon.exitCode === null) {
      const ended = new Promise((resolve) => this.daemon.on("exit", resolve));
      this.daemon.kill("SIGTERM");
      await ended;
    }
    this.run("poweroff");
    rmSync(this.folder, { recursive: true, force: true });
  }
}
