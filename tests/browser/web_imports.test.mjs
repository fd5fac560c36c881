// A person's calendar and address book brought onto the device through the
// web screen's import buttons, in Debian's Chromium through Playwright. The
// page shows the coming days' occurrences and follows calendar changes on
// its event stream.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);

// A weekly series whose third occurrence lies beyond the 14 days shown, a
// free event and a cancelled one, in the device's own time.
const calendar = [
  "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Example//EN",
  "BEGIN:VEVENT", "UID:standup@example.com", "DTSTART:20261215T100000", "DTEND:20261215T110000",
  "RRULE:FREQ=WEEKLY;COUNT=3", "CATEGORIES:Work", "SUMMARY:Standup", "END:VEVENT",
  "BEGIN:VEVENT", "UID:early@example.com", "DTSTART:20261214T090000", "DTEND:20261214T093000",
  "TRANSP:TRANSPARENT", "SUMMARY:Early", "END:VEVENT",
  "BEGIN:VEVENT", "UID:gone@example.com", "STATUS:CANCELLED", "DTSTART:20261216T100000",
  "SUMMARY:Gone", "END:VEVENT",
  "END:VCALENDAR", "",
].join("\r\n");

const addressBook = [
  "BEGIN:VCARD", "VERSION:3.0", "N:Lee;Ann;;;", "TEL;TYPE=CELL:0612345678", "END:VCARD",
  "BEGIN:VCARD", "VERSION:3.0", "FN:Bo", "TEL;TYPE=WORK:0201", "END:VCARD", "",
].join("\r\n");

function file(name, text) {
  const where = path.join(phone.folder, name);
  writeFileSync(where, text);
  return where;
}

// Clicks the import button and picks the file in the chooser it opens.
async function importThrough(button, files) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click(button)]);
  await chooser.setFiles(files);
}

const occurrenceRows = () => page.locator("#occurrences tr").allInnerTexts();

before(async () => {
  phone = new BrowserDevice("kivimport-");
  device("init");
  device("clock", "set", "2026-12-14 08:00:00");
  page = await phone.openPage();
  await page.click("#tab-calendar");
});

after(async () => {
  await phone?.close();
});

test("a calendar picked with the import button is imported and its coming days listed", async () => {
  await importThrough("#cal-import", file("my-calendar.ics", calendar));
  await page.locator("#cal-import-result", {
    hasText: "my-calendar.ics: added 4 appointments from 2 events (occurrences from 2026-11-13 " +
             "to 2028-01-18); skipped 1 event: 1 cancelled",
  }).waitFor();
  await page.locator("#occurrences-title", { hasText: "2026-12-14 08:00 to 2026-12-28 08:00" })
      .waitFor();
  await page.locator("#occurrences td", { hasText: "2026-12-22 10:00" }).waitFor();
  const rows = (await occurrenceRows()).slice(1).map((r) => r.split("\t"));
  assert.deepEqual(rows, [
    ["2026-12-14 09:00", "2026-12-14 09:30", "free", "", "Early"],
    ["2026-12-15 10:00", "2026-12-15 11:00", "busy", "Work", "Standup"],
    ["2026-12-22 10:00", "2026-12-22 11:00", "busy", "Work", "Standup"],
  ]);
});

test("an address book picked with the import button is imported and its contacts listed", async () => {
  await page.click("#tab-contacts");
  await importThrough("#contacts-import", file("people.vcf", addressBook));
  await page.locator("#contacts-import-result",
                     { hasText: "people.vcf: added 2 contacts from 2 cards" }).waitFor();
  await page.locator("#contacts td", { hasText: "0612345678" }).waitFor();
  const names = await page.locator("#contacts tr td:nth-child(2)").allInnerTexts();
  assert.deepEqual(names, ["Ann", "Bo"]);
  await page.click("#tab-calendar");
});

test("a file that is no calendar, or too large, gives its one-line error", async () => {
  await importThrough("#cal-import", file("notes.ics", "shopping list\r\n"));
  const result = page.locator("#cal-import-result", { hasText: /^notes\.ics: / });
  await result.waitFor();
  const line = await result.innerText();
  assert.doesNotMatch(line, /added|\n/, line);
  await page.click("#tab-contacts");
  await importThrough("#contacts-import", {
    name: "huge.vcf", mimeType: "text/vcard", buffer: Buffer.alloc(16000001, 32),
  });
  await page.locator("#contacts-import-result", {
    hasText: "huge.vcf: the file has 17 MB; at most 16 MB are imported here",
  }).waitFor();
  await page.click("#tab-calendar");
  assert.equal((await occurrenceRows()).length, 4);
});

test("an appointment added on the command line shows among the coming days at once", async () => {
  device("calendar", "add", "--start", "2026-12-20 18:00", "--end", "2026-12-20 19:00", "--busy", "3",
         "--categories", "Home");
  await page.locator("#occurrences td", { hasText: "2026-12-20 18:00" }).waitFor();
  const rows = (await occurrenceRows()).slice(1).map((r) => r.split("\t")[0]);
  assert.deepEqual(rows, ["2026-12-14 09:00", "2026-12-15 10:00", "2026-12-20 18:00",
                          "2026-12-22 10:00"]);
  device("clock", "set", "2026-12-21 08:00:00");
  await page.locator("#occurrences td", { hasText: "2026-12-14 09:00" })
      .waitFor({ state: "detached" });
  await page.locator("#occurrences td", { hasText: "2026-12-29 10:00" }).waitFor();
});
