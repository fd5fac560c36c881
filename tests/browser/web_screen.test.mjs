// The web screen in a real browser: Debian's Chromium, headless, driven by
// Playwright. The tests run in order against one device started with its
// daemon; the page never polls, so everything it shows after a change came
// on its event stream.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { BrowserDevice, binDir } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);

// Runs a test program as the device's launcher would, so that its exit code
// is ours to see.
function runDeviceProgram(name, words = "") {
  const program = `\\Program Files\\Kivanta\\${name}.exe`;
  symlinkSync(path.join(binDir, name), device("path", program).trim());
  const child = spawn(path.join(binDir, name), [], {
    env: { ...process.env, KIV_DEVICE: phone.root, KIV_MODULE: program, KIV_CMDLINE: words },
    stdio: "inherit",
  });
  return new Promise((resolve) => child.on("exit", resolve));
}

function modeFile(n) {
  return device("path", `\\Program Files\\Kivanta\\KivModes\\KivMode${n}.txt`).trim();
}

before(async () => {
  phone = new BrowserDevice("kivweb-");
  device("init");
  device("clock", "set", "2026-12-14 08:00:00");
  device("exec", "KivTools", "SetMode", "3");
  page = await phone.openPage();
});

after(async () => {
  await phone?.close();
});

test("with no window open the phone shows its home screen with the mode", async () => {
  assert.equal(await page.title(), "Kivanta device");
  await page.locator("#screen .statusbar .mode", { hasText: "Normal" }).waitFor();
  // A link to a mode reads the mode's name.
  await page.locator("#screen .links .link[title='KivTools SetMode 4']", { hasText: "Loud" })
    .waitFor();
});

test("the dashboard follows a mode set from the command line", async () => {
  await page.click("#tab-dashboard");
  const mode = page.locator(".tile[data-name='Current mode']");
  await mode.getByText("3 Normal").waitFor();
  device("exec", "KivTools", "SetMode", "4");
  await mode.getByText("4 Loud").waitFor();
  await page.locator("#screen .statusbar .mode", { hasText: "Loud" }).waitFor();
});

test("an incoming call shows in the journal, and the filter keeps to one call", async () => {
  await page.click("#tab-radio");
  await page.fill("#radio-number", "0612345678");
  await page.click("#radio-incoming");
  await page.click("#tab-journal");
  await page.locator("#journal").getByText("RIL_NOTIFY_CALLERID 0612345678").waitFor();
  await page.fill("#journal-call", "RegSetValue");
  await page.locator("#journal").getByText("RIL_NOTIFY_CALLERID").waitFor({ state: "detached" });
  const calls = await page.locator("#journal td:nth-child(4)").allTextContents();
  assert.ok(calls.length > 0 && calls.every((c) => c.startsWith("RegSetValue")), calls.join("\n"));
  await page.fill("#journal-call", "");
  await page.click("#tab-radio");
  await page.click("[data-radio=hangup]");
});

test("a window is drawn from its state: quoted accented title, icon pixels, list, edit, keyboard", async () => {
  const ended = runDeviceProgram("kivscreendemo");
  const win = page.locator(`#screen .window[data-title='Demo "quoted" été']`);
  await win.waitFor();
  await win.locator(".control.static", { hasText: 'Say "hi" — café' }).waitFor();

  // The mode icon: its magenta corner left out, its drawing kept.
  const icon = win.locator("canvas.image[data-image='res:119'][data-drawn='1']");
  await icon.waitFor();
  const [corner, middle] = await icon.evaluate((canvas) => {
    const g = canvas.getContext("2d");
    return [g.getImageData(0, 0, 1, 1).data[3], g.getImageData(16, 16, 1, 1).data[3]];
  });
  assert.equal(corner, 0);
  assert.equal(middle, 255);

  // A drag up by six rows shows row 7 first; a tap then chooses the row under it.
  const rows = win.locator(".control.syslistview32 .row");
  const last = await rows.nth(7).boundingBox();
  await page.mouse.move(last.x + 20, last.y + 8);
  await page.mouse.down();
  await page.mouse.move(last.x + 20, last.y + 8 - 100, { steps: 8 });
  await page.mouse.up();
  await rows.first().getByText("Row 7", { exact: true }).waitFor();
  await rows.getByText("Row 12", { exact: true }).click();
  await win.locator(".control.static", { hasText: "Tapped Row 12" }).waitFor();

  // Typing at a moved caret.
  const edit = win.locator(".control.edit");
  await edit.click();
  await page.keyboard.type("acd");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.type("b");
  await edit.getByText("abcd").waitFor();
  assert.equal(await edit.locator(".caret").count(), 1);
  // The field raised the soft input panel: its keys type at the caret too.
  await page.locator("#screen .keyboard .key", { hasText: /^e$/ }).click();
  await edit.getByText("abecd").waitFor();
  // Typed beyond its box, the field shows the caret, not the text's start.
  await edit.click();
  await page.keyboard.press("End");
  const more = "fghijklmnopqrstuvwxyz0123456789".repeat(2);
  await page.keyboard.type(more);
  await edit.getByText("abecd" + more).waitFor();
  await page.waitForFunction((node) => {
    const box = node.getBoundingClientRect();
    const caret = node.querySelector(".caret")?.getBoundingClientRect();
    return caret && caret.right <= box.right && caret.left >= box.left;
  }, await edit.elementHandle());
  await rows.getByText("Row 10", { exact: true }).click();
  await page.locator("#screen .keyboard").waitFor({ state: "detached" });

  await win.locator(".control.push", { hasText: "Done" }).click();
  assert.equal(await ended, 1);
  await win.waitFor({ state: "detached" });
});

test("the timeline shows a time rule's switch and warns of rules in the same minute", async () => {
  for (const [n, rule] of [[2, "1234567:09:30/"], [5, "1:09:30/"]]) {
    const file = modeFile(n);
    writeFileSync(file, readFileSync(file, "utf8").replace("<Switch Time : >",
                                                           `<Switch Time : ${rule}>`));
  }
  device("exec", "KivTools", "ReSchedule");
  await page.click("#tab-why");
  await page.fill("#preview-days", "1");
  await page.click("#preview-run");
  const change = page.locator("#timeline .changes li", { hasText: "09:30" });
  await change.waitFor({ timeout: 60000 });
  assert.match(await change.textContent(), /time entry/);
  await page.locator("#why .warning", { hasText: "Monday 09:30" }).waitFor();
  await page.locator("#why dd", { hasText: "(time entry)" }).waitFor();
});

test("a wake-up fires after advancing the clock, and the page says why the mode changed", async () => {
  device("exec", "KivTools", "ReSchedule");
  await page.click("#tab-clock");
  await page.locator("#wakeups").getByText("2026-12-14 09:30:05").waitFor();
  await page.click("[data-advance='1h']");
  await page.locator("#clock").getByText("2026-12-14 09:00:00").waitFor();
  await page.click("[data-advance='1h']");
  await page.locator("#clock").getByText("2026-12-14 10:00:00").waitFor();
  assert.match(device("journal"), /RunAppAtTime "\\Program Files\\Kivanta\\KivTools\.exe" 2026-12-14 09:30:05/);
  await page.click("#tab-why");
  await page.locator("#why dd", { hasText: "2026-12-14 09:30:05: time entry" })
    .waitFor({ timeout: 60000 });
});

test("a message box is drawn in the system's look and a tap on OK gives 1", async () => {
  const result = runDeviceProgram("kivdialogdemo");
  const ok = page.locator("#screen .control.push", { hasText: "OK" });
  await ok.waitFor();
  // The box may show before its colour messages have been answered: the
  // page draws the colours with the next screen.
  const text = page.locator("#screen .control.static", { hasText: "Kivanta" });
  const colours = () => text.evaluate((n) => {
    const style = getComputedStyle(n);
    return [style.color, style.backgroundColor];
  });
  const want = ["rgb(255, 255, 255)", "rgb(102, 153, 204)"];
  await phone.waitFor(async () => JSON.stringify(await colours()) === JSON.stringify(want),
                      "the message box's colours");
  await ok.click();
  assert.equal(await result, 1);
  await ok.waitFor({ state: "detached" });
});

test("requests without the token, or from another origin, are refused", async () => {
  const status = await page.evaluate(async () => [
    (await fetch("/api/screen")).status,
    (await fetch("/api/input", { method: "POST", body: "{}" })).status,
    (await fetch("/api/image?id=res:119")).status,
  ]);
  assert.deepEqual(status, [403, 403, 403]);
});
