// The quick windows on the web screen: the mode menu, the indicator, the
// lock screen and the tools window with its switch options, driven in
// Debian's Chromium through Playwright on one device with its daemon.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);

function globalValue(key) {
  const file = device("path", "\\Program Files\\Kivanta\\KivModes\\KivPhone.txt").trim();
  const match = readFileSync(file, "utf8").match(new RegExp(`<${key} : ([^>]*)>`));
  return match ? match[1] : undefined;
}

async function until(condition, what) {
  for (let i = 0; i < 600; i++) {
    if (condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail("never: " + what);
}

const button = (text) => page.locator("#screen .control.button", { hasText: text });
// A window drawn before it has done setting up would take the tap for
// nothing: the device is idle first.
const tap = async (text) => {
  device("wait-idle");
  await button(text).click();
};
const label = (text) => page.locator("#screen .control.static", { hasText: text });

before(async () => {
  phone = new BrowserDevice("kivquick-");
  device("init");
  device("clock", "set", "2026-12-14 08:00:00");
  device("exec", "KivTools", "SetMode", "3");
  page = await phone.openPage();
});

after(async () => {
  await phone?.close();
});

test("a tap in the mode menu switches and closes it", { timeout: 60000 }, async () => {
  device("exec", "KivTools", "Menu");
  const since = device("journal").trim().split("\n").length;
  await button("Loud").click();
  await button("Loud").waitFor({ state: "detached" });
  await until(() => globalValue("DefaultMode") === "4", "DefaultMode 4");
  const journal = device("journal").trim().split("\n").slice(since).join("\n");
  assert.match(journal, /RegSetValue HKCU \\ControlPanel\\Volume/);
});

test("repeated starts step the indicator and the shown mode is applied", { timeout: 60000 }, async () => {
  device("exec", "KivTools");
  await label("Loud").waitFor();
  device("exec", "KivTools");
  await label("Soft").waitFor();
  device("exec", "KivTools");
  await label("Mute").waitFor();
  await label("Mute").waitFor({ state: "detached" });
  await until(() => globalValue("DefaultMode") === "1", "DefaultMode 1");
  assert.equal(globalValue("SwitchOption"), "1");
});

test("a lock holds and the mode returns at its end", { timeout: 90000 }, async () => {
  device("exec", "KivTools", "Lock");
  await button("Quit").waitFor();
  await tap("Lock");
  await button("Quit").waitFor({ state: "detached" });
  await until(() => globalValue("SwitchOption") === "10", "the lock hold");
  assert.equal(globalValue("SwitchMode"), "1");
  assert.match(device("wakeups"), /KivTools\.exe 2026-12-14 08:20:00/);
  device("exec", "KivTools", "SetMode", "2");
  assert.equal(globalValue("DefaultMode"), "1");
  device("clock", "advance", "25m");
  assert.equal(globalValue("SwitchOption"), "1");
  assert.equal(globalValue("DefaultMode"), "1");
  assert.match(device("journal"), /RunAppAtTime "\\Program Files\\Kivanta\\KivTools\.exe" 2026-12-14 08:20:00/);
});

test("the tools window opens the switch options, which tell the background window", { timeout: 60000 }, async () => {
  device("exec", "KivTools", "Tools");
  await tap("Control");
  await button("Handle Calendar Events").waitFor();
  await page.locator("#screen .control.button.disabled", { hasText: "Configure" }).waitFor();
  await tap("Handle Calendar Events");
  await until(() => globalValue("WatchCalendar") === "0", "WatchCalendar 0");
  await until(() => /SendMessage "KivWnd" 0x62C 0 0/.test(device("journal")), "the watcher message");
  await tap("Close");
  await button("Handle Calendar Events").waitFor({ state: "detached" });
  for (const text of ["Manage", "Configure", "Control", "Quit"]) {
    await page.locator("#screen .control.button:not(.disabled)", { hasText: text }).waitFor();
  }
  await tap("Quit");
  await button("Control").waitFor({ state: "detached" });
});
