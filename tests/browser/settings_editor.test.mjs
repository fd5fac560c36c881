// The settings editor on the web screen, opened from the tools window's
// "Configure": a value edited on each page is saved and shows again after
// reopening; a time rule added and removed on the switches page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);

before(async () => {
  phone = new BrowserDevice("kiveditor-");
  device("init");
  device("exec", "KivTools", "SetMode", "3");
  page = await phone.openPage();
});

after(async () => {
  await phone?.close();
});

// Opens the tools window and its "Configure"; resolves when the editor has
// closed and the tools window is back.
async function openEditor() {
  device("exec", "KivTools", "Tools");
  await button("Configure").click({ force: true });
  await button("Save").waitFor({ timeout: 20000 });
  return (async () => {
    // As long as the editor stays open: the test's own time-out guards it.
    await button("Save").waitFor({ state: "detached", timeout: 0 });
    await button("Quit").click({ force: true });
    await button("Quit").waitFor({ state: "detached", timeout: 20000 });
  })();
}

function button(text) {
  return page.locator("#screen .control.button", { hasText: new RegExp(`^${text}$`) });
}

// A tap at a point of the phone's screen.
async function tap(x, y) {
  const box = await page.locator("#screen").boundingBox();
  await page.mouse.click(box.x + x, box.y + y);
}

// The control lines of `kivdevice screen` at a rectangle's top-left corner.
function controlAt(x, y) {
  const line = device("screen").split("\n")
    .find((l) => l.includes(` at ${x},${y},`) && /^ +\[\d+\]/.test(l));
  assert.ok(line, `no control at ${x},${y} on the screen:\n${device("screen")}`);
  return line;
}

// Taps a closed drop-down list's field, then the row of an entry; the list
// shows `rows` entries from the first that keeps the selection in sight.
async function choose(x, y, width, rows, index) {
  const selected = Number((controlAt(x, y).match(/selected (\d+)/) || [0, 0])[1]);
  const top = Math.max(0, selected - rows + 1);
  await tap(x + width / 2, y + 10);
  await waitFor(() => controlAt(x, y).includes("dropped"));
  await tap(x + width / 2, y + 20 + (index - top) * 18 + 9);
  await waitFor(() => !controlAt(x, y).includes("dropped"));
}

// Polls the device until the condition holds; fails after a generous guard.
async function waitFor(condition, what = "the device") {
  const guard = Date.now() + 20000;
  while (!condition()) {
    if (Date.now() > guard) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function choosePage(index) {
  await choose(70, 35, 150, 10, index);
  await waitFor(() => controlAt(70, 35).includes(`selected ${index}`));
}

function modeFile(mode) {
  return readFileSync(device("path", `\\Program Files\\Kivanta\\KivModes\\KivMode${mode}.txt`).trim(),
                      "utf8");
}

// One edit per page: a list entry chosen or a switch tapped, what the
// control shows afterwards and what the mode file then holds.
const checked = (on) => (line) => line.includes(" checked") === on;
const shows = (text) => (line) => line.includes(` "${text}" `);
const edits = [
  { page: 0, list: [185, 78, 40, 4, 2], shows: shows("02"), key: /<System Volume : 2>/ },
  { page: 1, box: [20, 175], shows: checked(true), key: /<SpeakerPhone : 1>/ },
  { page: 2, box: [150, 146], shows: checked(true), key: /<Options : 1073741834>/ },
  { page: 3, list: [20, 78, 200, 6, 3], shows: shows("No Change"), key: /<Radio State : 3>/ },
  { page: 4, box: [20, 78], shows: checked(false), key: /<Sound : 3>/ },
  { page: 5, box: [20, 135], shows: checked(false), key: /<BacklightOnTap : 0>/ },
  { page: 6, list: [180, 178, 40, 5, 5], shows: shows("5"), key: /<ACBrightness : 5>/ },
  { page: 7, list: [170, 94, 45, 4, 0], shows: shows("1"), key: /<PowerBatt : 60>/ },
  { page: 8, list: [80, 156, 140, 5, 2], shows: shows("Portrait"), key: /<ScreenState : 2>/ },
];

function shown(edit) {
  const at = edit.list || edit.box;
  return edit.shows(controlAt(at[0], at[1]));
}

test("a value edited on each page is saved and shows after reopening", { timeout: 180000 },
     async () => {
  let ended = openEditor();
  await button("Save").waitFor({ timeout: 20000 });
  for (const edit of edits) {
    await choosePage(edit.page);
    if (edit.list) {
      await choose(...edit.list);
    } else {
      await tap(edit.box[0] + 8, edit.box[1] + 8);
    }
    await waitFor(() => shown(edit));
  }
  await button("Save").click({ force: true });
  await waitFor(() => edits.every((edit) => edit.key.test(modeFile(3))));
  await button("Close").click({ force: true });
  await ended;

  ended = openEditor();
  await button("Save").waitFor({ timeout: 20000 });
  for (const edit of edits) {
    await choosePage(edit.page);
    assert.ok(shown(edit), `page ${edit.page}`);
  }
  await button("Close").click({ force: true });
  await ended;
});

test("a time rule is added and removed on the switches page", { timeout: 120000 },
     async () => {
  const ended = openEditor();
  await button("Save").waitFor({ timeout: 20000 });
  await choosePage(9);
  await button("Time").click({ force: true });
  await waitFor(() => controlAt(15, 80).includes("Button"));
  await tap(15 + 8, 80 + 10);  // Monday
  await tap(193 + 15, 130 + 10);  // "+"
  await button("Save").click({ force: true });
  await waitFor(() => /<Switch Time : 1:\d+:\d+\/>/.test(modeFile(3)), "the time rule");
  await tap(15 + 20, 105 + 18 + 8);  // the rule's row
  await tap(193 + 15, 160 + 10);  // "-"
  await button("Save").click({ force: true });
  await waitFor(() => /<Switch Time : >/.test(modeFile(3)), "no time rule");
  await button("Back").click({ force: true });
  await button("Close").click({ force: true });
  await ended;
});
