// The clock set to any moment from the page (a date-time field to freeze at
// or advance to, and on to the next mode change), the weekday and date on
// the phone's bar and in the clock panel, and the panel of the device's
// processes and windows.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { BrowserDevice } from "./browser_device.mjs";
import { shoot } from "./shots.mjs";

let phone, page;
const device = (...args) => phone.run(...args);
const clock = () => device("clock", "show").trim();

before(async () => {
  phone = new BrowserDevice("kivmoment-");
  device("init");
  device("clock", "set", "2026-12-14 09:00:00");
  device("exec", "KivTools", "SetMode", "3");
  // Quiet at 12:00 on weekdays: the next mode change.
  const file = device("path", "\\Program Files\\Kivanta\\KivModes\\KivMode2.txt").trim();
  writeFileSync(file, readFileSync(file, "utf8")
    .replace("<Switch Time : >", "<Switch Time : 12345:12:00/>"));
  device("exec", "KivTools", "ReSchedule");
  page = await phone.openPage({ viewport: { width: 1280, height: 900 } });
});

after(async () => {
  await phone?.close();
});

test("the phone's bar and the clock panel show the weekday and date", async () => {
  await page.locator("#screen .statusbar .date", { hasText: /^Mon 14 Dec$/ }).waitFor();
  await page.click("#tab-clock");
  await page.locator("#clock", { hasText: "2026-12-14 09:00:00, frozen; Monday 14 December 2026" })
    .waitFor();
  await shoot(page, "clock-panel", "#panel-clock");
});

test("the clock is frozen at a moment and advanced to another from the date-time field",
     { timeout: 120000 }, async () => {
  await page.fill("#clock-moment", "2026-12-17T07:30:15");
  await page.click("#clock-moment-set");
  await phone.waitFor(() => clock().includes("2026-12-17 07:30:15"), "the clock set");
  await page.locator("#screen .statusbar .date", { hasText: /^Thu 17 Dec$/ }).waitFor();
  await page.fill("#clock-moment", "2026-12-18T08:00");
  await page.click("#clock-moment-advance");
  await page.locator("#clock-result", { hasText: "Advanced to 2026-12-18 08:00:00." })
    .waitFor({ timeout: 60000 });
  assert.match(clock(), /2026-12-18 08:00:00/);
  await page.locator("#clock", { hasText: "Friday 18 December 2026" }).waitFor();
  await page.fill("#clock-moment", "");
  await page.click("#clock-moment-advance");
  await page.locator(".field-error", { hasText: "a date and a time" }).waitFor();
});

test("'To the next mode change' advances the clock to the switch the preview finds",
     { timeout: 120000 }, async () => {
  // Normal now, 2026-12-18 08:00, with Quiet's wake-up for 12:00 asked.
  device("exec", "KivTools", "SetMode", "3");
  device("exec", "KivTools", "ReSchedule");
  await page.click("#clock-next");
  await page.locator("#clock-result", { hasText: /^next {2}2026-12-18 12:00:05 {2}Normal -> Quiet/ })
    .waitFor({ timeout: 90000 }).catch(async (error) => {
      throw new Error(`${error.message}; shown: ${await page.locator("#clock-result").innerText()}`);
    });
  assert.match(clock(), /2026-12-18 12:00:05/);
  await phone.waitFor(() => /<DefaultMode : 2>/.test(phone.modeFile(0)), "Quiet");
  await page.locator("#screen .statusbar .mode", { hasText: "Quiet" }).waitFor();
  await shoot(page, "clock-next", "#panel-clock");
});

test("the processes panel lists the programs with their words, state and windows", async () => {
  device("exec", "KivTools", "Tools");
  await page.click("#tab-processes");
  const tools = page.locator("#processes tr", { hasText: "KivTools.exe" })
    .filter({ hasText: "Tools" });
  await tools.filter({ hasText: "KivTools" }).first().waitFor();
  const row = await tools.first().innerText();
  assert.match(row, /idle|busy/);
  await page.locator("#top-windows tr", { hasText: "KivTools" }).filter({ hasText: "visible" })
    .first().waitFor();
  await shoot(page, "processes", "#panel-processes");
  // The window closed, the panel follows.
  device("close", "KivTools");
  await page.locator("#top-windows tr", { hasText: "visible" }).filter({ hasText: "KivTools" })
    .first().waitFor({ state: "detached" });
});
