// The switches and call filter pages of the settings editor on the web
// screen: a calendar rule and a cell added and removed, and numbers picked
// from the contacts into the call filter's list, which then turns a caller
// away. What the pages stored is read back through kivdevice.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { BrowserDevice } from "./browser_device.mjs";

let phone;

const device = (...args) => phone.run(...args);
const tap = (x, y) => phone.tap(x, y);
const button = (text) => phone.button(text);
const controlAt = (x, y) => phone.controlAt(x, y);
const waitFor = (condition, what) => phone.waitFor(condition, what);
const modeValue = (key) => phone.value("KivModes\\KivMode3.txt", key);
const saved = async (key, value) => {
  await phone.press("Save");
  await waitFor(() => modeValue(key) === value, `${key} ${value}`);
};
// Taps a row of the list view whose rectangle starts at x, y (a header row,
// then rows of 16).
const tapRow = (x, y, row) => tap(x + 20, y + 18 + 16 * row + 8);
const selectedRows = (x, y) => phone.rowsAt(x, y).filter((row) => row.endsWith(" selected"));

before(async () => {
  phone = new BrowserDevice("kivswitches-");
  device("init");
  device("clock", "set", "2026-12-14 09:00:00");
  device("exec", "KivTools", "SetMode", "3");
  device("calendar", "add", "--start", "2026-12-15 10:00", "--end", "2026-12-15 11:00",
         "--busy", "2", "--categories", "Work");
  device("contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile", "0612345678");
  device("contacts", "add", "--first", "Bob", "--last", "Ray", "--mobile", "06 98 76 54 32",
         "--home", "0144556677");
  await phone.openPage();
});

after(async () => {
  await phone?.close();
});

test("a calendar rule is added and removed on the switches page", { timeout: 120000 }, async () => {
  const editor = await phone.openEditor();
  await phone.choosePage(9);
  await tap(50 + 70, 161 + 10);  // "Calendar "
  await waitFor(() => controlAt(15, 105).includes("SysListView32"), "the calendar view");
  await phone.choose(15, 80, 65, 3);  // Loud
  await phone.choose(85, 80, 70, 1);  // Busy
  // The categories in use in the calendar, after the empty one.
  assert.match(phone.rowsAt(160, 80).join("\n"), /^item ""\nitem "Work"$/);
  await phone.choose(160, 80, 65, 1);
  // The category's edit part, tapped, takes the focus: a caret after "Work".
  await tap(160 + 10, 80 + 10);
  const category = phone.page.locator("#screen .control.combobox.focused");
  await category.filter({ hasText: "Work" }).locator(".caret").waitFor();
  // Typed beyond its field, the box shows the caret, not the text's start.
  await phone.page.keyboard.type("Home");
  await category.filter({ hasText: "WorkHome" }).waitFor();
  await phone.page.waitForFunction((node) => {
    const field = node.querySelector(".field").getBoundingClientRect();
    const caret = node.querySelector(".caret")?.getBoundingClientRect();
    return caret && caret.right <= field.right && caret.left >= field.left;
  }, await category.elementHandle());
  await phone.choose(160, 80, 65, 1);
  await tap(207 + 11, 140 + 10);  // "+"
  await waitFor(() => phone.rowsAt(15, 105).length === 1, "the rule's row");
  assert.equal(phone.rowsAt(15, 105)[0], 'item "Loud" "Busy" "Work"');
  await saved("Calendar Rule", "4:2:Work/");

  await tapRow(15, 105, 0);
  await waitFor(() => selectedRows(15, 105).length === 1, "the row selected");
  await tap(207 + 11, 170 + 10);  // "-"
  await saved("Calendar Rule", "");
  await phone.press("Back");
  await phone.press("Close");
  await editor.closed;
});

test("a cell the radio reported is added and removed on the location page", { timeout: 120000 },
     async () => {
  device("radio", "cell", "1234", "5678");
  // Cell watching switched on in the tools window's switch options: the
  // present cell is logged at once, and the interval chosen heads the log.
  device("exec", "KivTools", "Tools");
  await phone.press("Control");
  await waitFor(() => controlAt(40, 43).includes('"Handle CellID Events"'), "the switch options");
  await tap(40 + 8, 43 + 10);  // "Handle CellID Events"
  await phone.press("Validate");
  await phone.press("Close");
  await phone.press("Quit");
  await waitFor(() => !device("screen").includes('"Quit"'), "the tools window closed");
  assert.equal(phone.value("KivModes\\KivPhone.txt", "WatchCellID"), "1");
  await waitFor(() => /\r\n9:0 : 1234-5678\r\n/.test(phone.dataFile("KivLocID.txt")), "the report");
  assert.match(phone.dataFile("KivLocID.txt"), /^<TimeInterval : 0:5>\r\n/);

  const editor = await phone.openEditor();
  await phone.choosePage(9);
  await tap(50 + 70, 182 + 10);  // "Location"
  await waitFor(() => controlAt(10, 80).includes("SysListView32"), "the location view");
  phone.settle();
  // A mode without the view's Enable key opens it greyed.
  assert.match(controlAt(10, 80), / disabled /);
  await tap(3 + 7, 61 + 7);
  await waitFor(() => !controlAt(10, 80).includes(" disabled "), "the view enabled");
  // The log's lines after the first, newest on top.
  const reports = phone.dataFile("KivLocID.txt").split("\r\n").slice(1, -1).reverse();
  assert.deepEqual(phone.rowsAt(10, 80), reports.map((line) => `item "${line}"`));
  assert.equal(reports[0], "9:0 : 1234-5678");
  await tapRow(10, 80, 0);
  await waitFor(() => selectedRows(10, 80).length === 1, "the report selected");
  await tap(160 + 11, 182 + 9);  // "+"
  await tap(160 + 11, 182 + 9);  // once only
  await saved("CellLacID", "1234-5678/");
  assert.equal(modeValue("EnableLocation"), "1");
  assert.deepEqual(phone.rowsAt(145, 80), ['item "1234-5678"']);

  await tapRow(145, 80, 0);
  await waitFor(() => selectedRows(145, 80).length === 1, "the cell selected");
  await tap(185 + 11, 182 + 9);  // "-"
  await saved("CellLacID", "");
  await phone.press("Back");
  await phone.press("Close");
  await editor.closed;
});

test("numbers picked from the contacts are blocked by the call filter", { timeout: 120000 },
     async () => {
  const editor = await phone.openEditor();
  // The last page: below the ten rows the open page list shows.
  await phone.choosePage(10);
  await tap(3 + 7, 61 + 7);  // Enable
  await waitFor(() => !controlAt(120, 78).includes(" disabled "), "the page enabled");
  await tap(120 + 8, 78 + 10);  // "Accept All"
  await waitFor(() => controlAt(20, 150).includes('"Blocked Numbers List"'), "the caption");
  await tap(20 + 100, 150 + 10);

  const title = phone.page.locator("#screen .control.static", { hasText: "Blocked Numbers List" });
  await title.waitFor();
  await tap(10 + 11, 5 + 10);  // "+"
  await button("All").waitFor();
  // Each contact's numbers from the last kind back: mobile above home.
  assert.deepEqual(phone.rowsAt(10, 30), ['item "Ann Lee" "0612345678"',
                                          'item "Bob Ray" "06 98 76 54 32"',
                                          'item "Bob Ray" "0144556677"']);
  // Single taps pick several rows.
  await tapRow(10, 30, 0);
  await tapRow(10, 30, 1);
  await waitFor(() => selectedRows(10, 30).length === 2, "two rows picked");
  await tap(90 + 30, 200 + 10);  // "Add"
  await button("All").waitFor({ state: "detached" });
  await waitFor(() => phone.rowsAt(10, 30).length === 2, "the picked rows");
  assert.deepEqual(phone.rowsAt(10, 30), ['item "Ann Lee" "0612345678"',
                                          'item "Bob Ray" "06 98 76 54 32"']);
  await tap(90 + 30, 200 + 10);  // "Validate"
  await button("Validate").waitFor({ state: "detached" });
  await saved("EnableTransfer", "1");
  assert.equal(modeValue("BlockAcceptCall"), "2");
  await phone.press("Close");
  await editor.closed;

  const list = (key) => phone.value("KivCallFilter\\KivList3.txt", key);
  assert.equal(list("ContactsList"), "Ann Lee/Bob Ray/");
  assert.equal(list("NumbersList"), "0612345678/06 98 76 54 32/");
  assert.equal(list("ConvertedNumbersList"), "0612345678/0698765432/");

  // Closing the tools window applied the mode: its call settings are the
  // background window's.
  const journal = () => device("journal").trim().split("\n");
  const since = journal().length;
  device("radio", "incoming", "+33698765432");
  await waitFor(() => journal().slice(since).some((line) => line.endsWith(" RIL_Hangup")),
                "the hang-up");
  assert.match(device("radio", "state"), /call idle/);
});
