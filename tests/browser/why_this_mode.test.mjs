// "Why this mode" on the web screen, in Debian's Chromium through Playwright:
// after each kind of switch the page names its cause and the next switch,
// as the device's own code works them out, and the next switch moves on
// once it has happened.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);
const fact = (name) => page.locator(`#why-facts dd[data-name="${name}"]`);

// The page shows the fact once the device has settled and told it so.
async function shows(name, text) {
  phone.settle();
  try {
    await fact(name).filter({ hasText: text }).waitFor({ timeout: 60000 });
  } catch (error) {
    const facts = await page.locator("#why").innerText();
    const journal = device("journal").split("\n").slice(-25).join("\n");
    throw new Error(`"${name}" does not show "${text}"; the panel:\n${facts}\n` +
                    `the journal ends:\n${journal}`);
  }
}

// A value of a data file changed as the settings editor would leave it.
function setValue(relative, key, value) {
  const file = device("path", `\\Program Files\\Kivanta\\${relative}`).trim();
  const text = readFileSync(file, "utf8");
  const tagged = new RegExp(`<${key} : [^>]*>`);
  // A key the file does not have yet goes in after its first line.
  writeFileSync(file, tagged.test(text) ? text.replace(tagged, `<${key} : ${value}>`)
                                        : text.replace("\r\n", `\r\n\t<${key} : ${value}>\r\n`));
}
const setMode = (mode, key, value) => setValue(`KivModes\\KivMode${mode}.txt`, key, value);
const setGlobal = (key, value) => setValue("KivModes\\KivPhone.txt", key, value);

before(async () => {
  phone = new BrowserDevice("kivwhy-");
  device("init");
  device("clock", "set", "2026-12-16 07:00:00");  // a Wednesday
  // Normal: the phone's radio on, as the cell needs it.
  device("exec", "KivTools", "SetMode", "3");
  page = await phone.openPage();
  await page.click("#tab-why");
});

after(async () => {
  await phone?.close();
});

test("a switch by hand is named with its words", async () => {
  device("exec", "KivTools", "SetMode", "2");
  await shows("Current mode", "2 Quiet");
  await shows("Last switch", "by hand (SetMode 2)");
  await shows("Next switch", "none within 7 days");
});

test("a time entry is the next switch, its cause once it happened, and the next moves on",
     async () => {
  setMode(3, "Switch Time", "1234567:08:00/");
  setMode(5, "Switch Time", "1234567:09:00/");
  device("exec", "KivTools", "ReSchedule");
  await shows("Next switch", "2026-12-16 08:00:05: Quiet \u2192 Normal (time entry)");

  device("clock", "advance", "1h30m");
  await shows("Last switch", "2026-12-16 08:00:05: time entry");
  await shows("Next switch", "2026-12-16 09:00:05: Normal \u2192 Soft (time entry)");
  const days = await page.locator("#timeline .date").allInnerTexts();
  assert.equal(days[0], "Wed 2026-12-16");

  setMode(3, "Switch Time", "");
  setMode(5, "Switch Time", "");
  device("exec", "KivTools", "ReSchedule");
  await shows("Next switch", "none within 7 days");
});

test("an appointment's start and end are the causes, and the hold ends with it", async () => {
  setMode(3, "Calendar Rule", "4:-1:/");
  device("calendar", "add", "--start", "2026-12-16 10:00", "--end", "2026-12-16 11:00");
  device("exec", "KivTools", "ReSchedule");
  await shows("Next switch", "2026-12-16 10:00:05: Normal \u2192 Loud (calendar start)");

  device("clock", "advance", "2h");
  await shows("Last switch", "calendar start");
  await shows("Hold", "calendar appointment until 2026-12-16 11:00:05");
  await shows("Next switch", "2026-12-16 11:00:05: Loud \u2192 Normal (calendar end)");

  device("clock", "advance", "1h");
  await shows("Last switch", "2026-12-16 11:00:05: calendar end");
  await shows("Hold", "none");
});

test("a cell that a mode lists is the cause", async () => {
  setGlobal("WatchCellID", "1");
  setGlobal("SwitchCellID", "1");
  setMode(4, "CellLacID", "1234-5678/");
  device("radio", "cell", "1234", "5678");
  // The wake-up helper has the background window ask the radio for its cell.
  device("exec", "KivWakeUp");
  await shows("Current mode", "4 Loud");
  await shows("Last switch", "cell");
});

test("the lock screen's lock and its end are the causes", async () => {
  // Locked at 11:35, the lock ends at 11:55, between two of the wake-up
  // helper's starts: at 11:50 its cell report could switch on its own.
  device("clock", "advance", "5m");
  device("exec", "KivTools", "Lock");
  // A tap lands on what the page has drawn: the lock screen, once it shows.
  await phone.button("Lock").waitFor({ timeout: 60000 });
  await phone.press("Lock");
  await shows("Current mode", "1 Mute");
  await shows("Last switch", "lock (Lock)");
  await shows("Hold", "lock screen until 2026-12-16 11:55");
  await shows("Next switch", "Mute \u2192 Loud (lock end)");

  device("clock", "advance", "21m");
  await shows("Last switch", "lock end");
  await shows("Current mode", "4 Loud");
});

test("a new answer is worked out under the last one, marked as being refreshed", async () => {
  await page.click("#tab-why");
  phone.settle();
  await page.locator("#why:not(.refreshing)").waitFor();
  const shown = await fact("Next switch").innerText();
  assert.doesNotMatch(shown, /looking ahead/);
  let answer;
  const answered = new Promise((resolve) => { answer = resolve; });
  const ahead = (url) => url.pathname === "/api/why" && url.searchParams.get("days") !== "0";
  await page.route(ahead, async (route) => {
    const response = await route.fetch();
    await answered;
    await route.fulfill({ response });
  });
  device("reg", "set", "HKCU", "\\Test", "Why", "REG_DWORD", "1");
  await page.locator("#why.refreshing").waitFor();
  assert.equal(await fact("Next switch").innerText(), shown, "the last answer stays");
  answer();
  await page.locator("#why:not(.refreshing)").waitFor();
  await page.unroute(ahead);
  assert.equal(await fact("Next switch").innerText(), shown);
});

test("the journal stops following when scrolled up and follows again at its bottom", async () => {
  await page.click("#tab-journal");
  const panel = page.locator("#panel-journal");
  const follow = page.locator("#journal-follow");
  assert.ok(await follow.isChecked());
  await page.waitForFunction(() => {
    const node = document.getElementById("panel-journal");
    return node.scrollHeight > node.clientHeight &&
           node.scrollTop + node.clientHeight >= node.scrollHeight - 4;
  });
  const box = await panel.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -2000);
  await page.waitForFunction(() => !document.getElementById("journal-follow").checked);
  const top = await panel.evaluate((node) => node.scrollTop);
  device("reg", "set", "HKCU", "\\Test", "Scrolled", "REG_DWORD", "1");
  await page.locator("#journal td", { hasText: "\\Test Scrolled " }).waitFor();
  assert.equal(await panel.evaluate((node) => node.scrollTop), top, "the place stays");
  assert.equal(await follow.isChecked(), false);
  await page.mouse.wheel(0, 1e6);
  await page.waitForFunction(() => document.getElementById("journal-follow").checked);
  device("reg", "set", "HKCU", "\\Test", "Followed", "REG_DWORD", "1");
  await page.locator("#journal td", { hasText: "\\Test Followed " }).waitFor();
  await page.waitForFunction(() => {
    const node = document.getElementById("panel-journal");
    return node.scrollTop + node.clientHeight >= node.scrollHeight - 4;
  });
});
