// The settings editor on the web screen, opened from the tools window's
// "Configure": a value edited on each page is saved and shows again after
// reopening; a time rule added and removed on the switches page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { BrowserDevice } from "./browser_device.mjs";

let phone;

const device = (...args) => phone.run(...args);

before(async () => {
  phone = new BrowserDevice("kiveditor-");
  device("init");
  device("exec", "KivTools", "SetMode", "3");
  await phone.openPage();
});

after(async () => {
  await phone?.close();
});

const tap = (x, y) => phone.tap(x, y);
const controlAt = (x, y) => phone.controlAt(x, y);
const waitFor = (condition, what) => phone.waitFor(condition, what);
const modeFile = (mode) => phone.modeFile(mode);

// One edit per page: a list entry chosen or a switch tapped, what the
// control shows afterwards and what the mode file then holds.
const checked = (on) => (line) => line.includes(" checked") === on;
const shows = (text) => (line) => line.includes(` "${text}" `);
const edits = [
  { page: 0, list: [185, 78, 40, 2], shows: shows("02"), key: /<System Volume : 2>/ },
  { page: 1, box: [20, 175], shows: checked(true), key: /<SpeakerPhone : 1>/ },
  { page: 2, box: [150, 146], shows: checked(true), key: /<Options : 1073741834>/ },
  { page: 3, list: [20, 78, 200, 3], shows: shows("No Change"), key: /<Radio State : 3>/ },
  { page: 4, box: [20, 78], shows: checked(false), key: /<Sound : 3>/ },
  { page: 5, box: [20, 135], shows: checked(false), key: /<BacklightOnTap : 0>/ },
  { page: 6, list: [180, 178, 40, 5], shows: shows("5"), key: /<ACBrightness : 5>/ },
  { page: 7, list: [170, 94, 45, 0], shows: shows("1"), key: /<PowerBatt : 60>/ },
  { page: 8, list: [80, 156, 140, 2], shows: shows("Portrait"), key: /<ScreenState : 2>/ },
];

function shown(edit) {
  const at = edit.list || edit.box;
  return edit.shows(controlAt(at[0], at[1]));
}

test("a value edited on each page is saved and shows after reopening", { timeout: 180000 },
     async () => {
  let editor = await phone.openEditor();
  for (const edit of edits) {
    await phone.choosePage(edit.page);
    if (edit.list) {
      await phone.choose(...edit.list);
    } else {
      await tap(edit.box[0] + 8, edit.box[1] + 8);
    }
    await waitFor(() => shown(edit));
  }
  await phone.press("Save");
  await waitFor(() => edits.every((edit) => edit.key.test(modeFile(3))));
  await phone.press("Close");
  await editor.closed;

  editor = await phone.openEditor();
  for (const edit of edits) {
    await phone.choosePage(edit.page);
    assert.ok(shown(edit), `page ${edit.page}`);
  }
  await phone.press("Close");
  await editor.closed;
});

test("a time rule is added and removed on the switches page", { timeout: 120000 },
     async () => {
  const editor = await phone.openEditor();
  await phone.choosePage(9);
  await phone.press("Time");
  await waitFor(() => controlAt(15, 80).includes("Button"));
  await tap(15 + 8, 80 + 10);  // Monday
  await tap(193 + 15, 130 + 10);  // "+"
  await phone.press("Save");
  await waitFor(() => /<Switch Time : 1:\d+:\d+\/>/.test(modeFile(3)), "the time rule");
  await tap(15 + 20, 105 + 18 + 8);  // the rule's row
  await tap(193 + 15, 160 + 10);  // "-"
  await phone.press("Save");
  await waitFor(() => /<Switch Time : >/.test(modeFile(3)), "no time rule");
  await phone.press("Back");
  await phone.press("Close");
  await editor.closed;
});
