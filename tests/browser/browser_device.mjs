// A device with its daemon and a page on its web screen in Debian's
// Chromium, as every browser test file starts one, and a finger on the
// page that reads back through kivdevice what the device made of it.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { shotPage } from "./shots.mjs";

export const binDir = path.resolve(process.env.KIV_BIN_DIR || "build/bin");
const kivdevice = path.join(binDir, "kivdevice");
const kInstall = "\\Program Files\\Kivanta";
// A drop-down list's field and rows at 96 dpi, and one row of the wheel.
const kFieldHeight = 20, kRowHeight = 18, kWheelRow = 40;

export class BrowserDevice {
  constructor(prefix) {
    this.folder = mkdtempSync(path.join(tmpdir(), prefix));
    this.root = path.join(this.folder, "device");
  }

  // kivdevice --root ROOT ARGS...: what it printed.
  run(...args) {
    // Bounded: a command that hangs would block the test's own time-out.
    return execFileSync(kivdevice, ["--root", this.root, ...args],
                        { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"],
                          timeout: 90000 });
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
  // The phone is drawn at `zoom` (a choice of the page's zoom bar; 1x
  // unless asked).
  async openPage({ zoom = "1", viewport } = {}) {
    const url = await this.startDaemon();
    this.browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });
    // A person's look at the page may ask for another width or scale.
    this.page = await this.browser.newPage(process.env.KIV_SHOTS ? shotPage(viewport)
                                           : viewport ? { viewport } : {});
    await this.page.addInitScript((choice) => localStorage.setItem("kiv.zoom", choice), zoom);
    await this.page.goto(url);
    await this.page.locator("#live", { hasText: "live" }).waitFor();
    return this.page;
  }

  // Waits until the device has done with what came before: a window being
  // built shows its controls one change at a time.
  settle() {
    this.run("wait-idle");
  }

  // A finger at a point of the phone's screen (device pixels), once the
  // device has done with what came before, at whatever zoom the page shows.
  async tap(x, y) {
    this.settle();
    const screen = this.page.locator("#screen");
    const box = await screen.boundingBox();
    const zoom = box.width / await screen.evaluate((node) => node.offsetWidth);
    await this.page.mouse.click(box.x + (x + 0.5) * zoom, box.y + (y + 0.5) * zoom);
  }

  // Taps the middle of the topmost visible, enabled button that shows this
  // text, as the device sees it: the page may be drawing its next screen.
  async press(text) {
    let rect;
    await this.waitFor(() => {
      const line = this.run("screen").split("\n")
        .find((l) => /^ +\[\d+\] Button /.test(l) && l.includes(` "${text}" `));
      rect = line && !line.includes(" disabled ") &&
             line.match(/ at (-?\d+),(-?\d+),(-?\d+),(-?\d+)/).slice(1).map(Number);
      return rect;
    }, `the button ${text}`);
    await this.tap(Math.floor((rect[0] + rect[2]) / 2), Math.floor((rect[1] + rect[3]) / 2));
  }

  // A push button of the top windows that shows exactly this text.
  button(text) {
    return this.page.locator("#screen .control.button", { hasText: new RegExp(`^${text}$`) });
  }

  // The lines of `kivdevice screen` of the visible control whose rectangle
  // starts at x, y: its own, then those of its columns and items.
  linesAt(x, y) {
    const screen = this.run("screen").split("\n");
    const at = screen.findIndex((l) => /^ +\[\d+\]/.test(l) && l.includes(` at ${x},${y},`));
    assert.ok(at >= 0, `no control at ${x},${y} on the screen:\n${screen.join("\n")}`);
    let end = at + 1;
    while (end < screen.length && /^ {4}(item|column) /.test(screen[end])) end++;
    return screen.slice(at, end);
  }
  controlAt(x, y) {
    return this.linesAt(x, y)[0];
  }
  // The item lines of a list: 'item "text" "text" [selected]'.
  rowsAt(x, y) {
    return this.linesAt(x, y).filter((l) => l.startsWith("    item ")).map((l) => l.trim());
  }

  // Taps a closed drop-down list's arrow, then the row of an entry. An
  // entry out of the open list's sight is first brought in with the wheel.
  async choose(x, y, width, index) {
    await this.tap(x + width - kFieldHeight / 2, y + kFieldHeight / 2);
    await this.waitFor(() => this.controlAt(x, y).includes("dropped"), "the open list");
    const line = this.controlAt(x, y);
    const [top, bottom] = line.match(/ at -?\d+,(-?\d+),-?\d+,(-?\d+)/).slice(1).map(Number);
    const rows = Math.floor((bottom - top - kFieldHeight) / kRowHeight);
    let first = Number(line.match(/ mark (\d+)/)[1]);
    if (index < first || index >= first + rows) {
      const wanted = index < first ? index : index - rows + 1;
      // The page scrolls what it has drawn under the pointer.
      const popup = this.page.locator("#screen .popup");
      await popup.waitFor();
      const box = await popup.boundingBox();
      await this.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await this.page.mouse.wheel(0, kWheelRow * (wanted - first));
      await this.waitFor(() => this.controlAt(x, y).includes(` mark ${wanted}`), "the scroll");
      first = wanted;
    }
    const row = index - first;
    await this.tap(x + width / 2, y + kFieldHeight + row * kRowHeight + kRowHeight / 2);
    await this.waitFor(() => !this.controlAt(x, y).includes("dropped"), "the closed list");
  }

  // Polls the device until the condition holds: a condition that throws
  // (a control not there yet) does not hold. Fails after a generous guard.
  async waitFor(condition, what = "the device") {
    const guard = Date.now() + 20000;
    for (;;) {
      let failure;
      try {
        if (await condition()) return;
      } catch (error) {
        failure = error;
      }
      if (Date.now() > guard) {
        throw new Error(`waited in vain for ${what}` +
                        (failure ? `: ${failure.message}` : `; the screen:\n${this.run("screen")}`));
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // A data file of the program folder, and one of its values.
  dataFile(relative) {
    return readFileSync(this.run("path", `${kInstall}\\${relative}`).trim(), "utf8");
  }
  modeFile(mode) {
    return this.dataFile(mode === 0 ? "KivModes\\KivPhone.txt"
                                    : `KivModes\\KivMode${mode}.txt`);
  }
  value(relative, key) {
    return this.dataFile(relative).match(new RegExp(`<${key} : ([^>]*)>`))?.[1];
  }

  // Opens the tools window and its "Configure"; once the editor is open,
  // its `closed` resolves when the editor has closed and the tools window
  // has been quit.
  async openEditor() {
    this.run("exec", "KivTools", "Tools");
    await this.press("Configure");
    await this.waitFor(() => this.controlAt(70, 35).includes("COMBOBOX"), "the page list");
    const closed = (async () => {
      // As long as the editor stays open: the test's own time-out guards it.
      await this.button("Save").waitFor({ state: "detached", timeout: 0 });
      await this.press("Quit");
      await this.button("Quit").waitFor({ state: "detached", timeout: 20000 });
    })();
    // A test that fails with the editor open reports its own failure.
    closed.catch(() => {});
    return { closed };
  }

  // Picks a page of the open settings editor from its page list.
  async choosePage(index) {
    await this.choose(70, 35, 150, index);
    await this.waitFor(() => this.controlAt(70, 35).includes(`selected ${index}`), `page ${index}`);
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
