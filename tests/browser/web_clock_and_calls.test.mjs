// The clock panel on a fresh device (its clock runs): frozen at a chosen
// time and advanced from the page; the call log with a call the filter hung
// up and the list that decided; a calendar imported twice listed once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);

before(async () => {
  phone = new BrowserDevice("kivclock-");
  device("init");
  page = await phone.openPage();
});

after(async () => {
  await phone?.close();
});

test("a running clock is frozen first when advanced, and can be frozen at a time", async () => {
  await page.click("#tab-clock");
  await page.locator("#clock", { hasText: "running" }).waitFor();
  await page.click('[data-advance="1h"]');
  await page.locator("#clock-offer").waitFor();
  await page.click("#clock-offer-yes");
  await page.locator("#clock-result", { hasText: "Advanced by 1h." }).waitFor({ timeout: 60000 });
  await page.locator("#clock", { hasText: "frozen" }).waitFor();

  await page.fill("#clock-at", "tomorrow");
  await page.click("#clock-freeze");
  await page.locator(".field-error", { hasText: "a date and time such as" }).waitFor();

  await page.fill("#clock-at", "2026-12-20 09:00:00");
  await page.click("#clock-freeze");
  await page.locator("#clock", { hasText: "Device time 2026-12-20 09:00:00, frozen" }).waitFor();
  await page.click('[data-advance="10m"]');
  await page.locator("#clock", { hasText: "Device time 2026-12-20 09:10:00, frozen" })
    .waitFor({ timeout: 60000 });
  assert.equal(await page.locator("#clock-offer").isHidden(), true);
});

test("a call the filter hung up shows in the call log with the list that decided", async () => {
  const file = device("path", "\\Program Files\\Kivanta\\KivModes\\KivMode2.txt").trim();
  device("exec", "KivTools", "SetMode", "1");
  writeFileSync(file, readFileSync(file, "utf8").replace(/<EnableTransfer : [^>]*>/,
                                                         "<EnableTransfer : 1>"));
  device("contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile", "0612345678");
  device("exec", "KivTools", "SetMode", "2");
  device("radio", "incoming", "0612345678");
  await page.click("#tab-radio");
  const row = page.locator("#calls tr", { hasText: "0612345678" });
  await row.filter({ hasText: "hung up by the call filter" }).waitFor({ timeout: 60000 });
  const text = await row.innerText();
  assert.match(text, /Ann Lee/);
  assert.match(text, /Quiet's accepted numbers list \(KivCallFilter\\KivList2\.txt\)/);
});

test("a calendar imported twice is listed once and the second import says so", async () => {
  const ics = path.join(phone.folder, "team.ics");
  writeFileSync(ics, [
    "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Example//EN",
    "BEGIN:VEVENT", "UID:standup@example.com", "DTSTART:20261221T100000",
    "DTEND:20261221T103000", "RRULE:FREQ=WEEKLY;COUNT=4", "SUMMARY:Standup", "END:VEVENT",
    "END:VCALENDAR", ""].join("\r\n"));
  await page.click("#tab-calendar");
  for (let i = 0; i < 2; i++) {
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                         page.click("#cal-import")]);
    await chooser.setFiles(ics);
    await page.locator("#cal-import-result", { hasText: "added 4 appointments" })
      .waitFor({ timeout: 60000 });
  }
  await page.locator("#cal-import-result", { hasText: "1 event already here replaced" }).waitFor();
  await page.locator("#calendar tr", { hasText: "4 times until 2027-01-11" }).waitFor();
  assert.equal(await page.locator("#calendar tr", { hasText: "Standup" }).count(), 1);
  await page.click("text=Delete all from team.ics");
  await page.locator("#calendar tr", { hasText: "Standup" }).waitFor({ state: "detached" });
});
