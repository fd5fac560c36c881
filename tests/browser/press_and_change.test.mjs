// A press held as long as a person holds it, while the device changes: a
// journal row and a data file (a mode renamed) come and the page draws them
// before the finger is lifted. Every home link and a button of a window
// still opens what it names.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, renameSync, unlinkSync, writeFileSync } from "node:fs";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;
let changes = 0;

const device = (...args) => phone.run(...args);
// Whether a window of this title is open (a line ends in its title).
const open = (title) => device("windows").split("\n").some((line) => line.endsWith(` ${title}`));

// Renames a mode as a save does: a new file renamed over the old one.
function renameMode(n, name) {
  const file = device("path", `\\Program Files\\Kivanta\\KivModes\\KivMode${n}.txt`).trim();
  const text = readFileSync(file, "utf8").replace(/<Mode Name : [^>]*>/, `<Mode Name : ${name}>`);
  writeFileSync(file + ".new", text);
  renameSync(file + ".new", file);
}

// Presses at the middle of the node, and while it is down the device writes
// a journal row and renames mode 5; once the page shows both, lets go.
async function pressThroughChanges(locator) {
  const box = await locator.boundingBox();
  assert.ok(box, "nothing to press");
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  changes++;
  device("reg", "set", "HKCU", "\\Test", `Press${changes}`, "REG_DWORD", "1");
  renameMode(5, `Soft ${changes}`);
  await page.locator("#journal td", { hasText: `\\Test Press${changes} ` }).waitFor();
  await page.locator("#screen .link[title='KivTools SetMode 5']", { hasText: `Soft ${changes}` })
      .waitFor();
  await page.mouse.up();
}

// Closes the window that a link opened with its Quit button.
async function quit(title) {
  await phone.waitFor(() => open(title), `the window ${title}`);
  await phone.press("Quit");
  await phone.waitFor(() => !open(title), `${title} closed`);
}

before(async () => {
  phone = new BrowserDevice("kivpress-");
  device("init");
  device("exec", "KivTools");  // the background window, as on a start
  page = await phone.openPage();
  await page.click("#tab-journal");
  await phone.waitFor(() => !open("KivGraph"), "the mode indicator gone");
});

after(async () => {
  await phone?.close();
});

const link = (words) => page.locator(`#screen .link[title='${words}']`);

test("each program link pressed through changes opens its window", { timeout: 120000 },
     async () => {
  for (const [words, title] of [["KivTools Menu", "KivMenu"], ["KivTools Lock", "KivLockMenu"],
                                ["KivTools Tools", "KivTools"], ["KivToolsShortCut", "KivTools"]]) {
    await pressThroughChanges(link(words));
    await quit(title);
    await phone.waitFor(() => !open("KivGraph"), "the mode indicator gone");
  }
  await pressThroughChanges(link("KivTools"));
  await phone.waitFor(() => open("KivGraph"), "the mode indicator");
  await phone.waitFor(() => !open("KivGraph"), "the mode indicator gone");
});

test("each mode link pressed through changes sets the mode it names", { timeout: 120000 },
     async () => {
  for (const n of [1, 2, 3, 4, 5, 1]) {
    await pressThroughChanges(link(`KivTools SetMode ${n}`));
    const name = await link(`KivTools SetMode ${n}`).textContent();
    await page.locator("#screen .statusbar .mode", { hasText: new RegExp(`^${name}$`) }).waitFor();
    await phone.waitFor(() => !open("KivGraph"), "the mode indicator gone");
  }
});

test("a window's button pressed through changes does what it names", { timeout: 60000 },
     async () => {
  device("exec", "KivTools", "Menu");
  const lock = page.locator("#screen .window[data-title='KivMenu'] .control.push",
                            { hasText: /^Lock$/ });
  await lock.waitFor();
  phone.settle();
  await pressThroughChanges(lock);
  await quit("KivLockMenu");
});

test("a home link for each mode there is, under its name, and none for a missing one",
     { timeout: 60000 }, async () => {
  const modes = () => page.locator("#screen .link[title^='KivTools SetMode']").evaluateAll(
      (links) => links.map((l) => `${l.title.split(" ").pop()} ${l.textContent}`));
  const file = (n) => device("path", `\\Program Files\\Kivanta\\KivModes\\KivMode${n}.txt`).trim();
  const fifth = readFileSync(file(5), "utf8");
  for (const [n, name] of [[6, "Sixth"], [7, "Seventh"]]) {
    writeFileSync(file(n), fifth.replace(/<Mode Name : [^>]*>/, `<Mode Name : ${name}>`));
  }
  await link("KivTools SetMode 7").filter({ hasText: "Seventh" }).waitFor();
  assert.deepEqual(await modes(), ["1 Mute", "2 Quiet", "3 Normal", "4 Loud", `5 Soft ${changes}`,
                                   "6 Sixth", "7 Seventh"]);
  await link("KivTools SetMode 7").click();
  await page.locator("#screen .statusbar .mode", { hasText: /^Seventh$/ }).waitFor();
  await phone.waitFor(() => !open("KivGraph"), "the mode indicator gone");
  device("exec", "KivTools", "SetMode", "1");
  for (const n of [7, 6, 5]) unlinkSync(file(n));
  await link("KivTools SetMode 5").waitFor({ state: "detached" });
  assert.deepEqual(await modes(), ["1 Mute", "2 Quiet", "3 Normal", "4 Loud"]);
});
