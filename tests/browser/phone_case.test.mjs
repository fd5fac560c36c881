// The phone around its screen, used as a person does: the keys on its case
// (volume, power, talk and end), the case turned with the display and taps
// landing where the turned screen is drawn, the backlight's level and a
// dark display, the sounds the device plays and a call that vibrates, and a
// picture of the phone saved from the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { PNG } from "pngjs";
import { BrowserDevice } from "./browser_device.mjs";
import { shoot } from "./shots.mjs";

let phone, page;
const device = (...args) => phone.run(...args);
const key = (name) => page.locator(`#case-keys button[aria-label="${name}"]`);
const systemVolume = () => device("reg", "get", "HKCU", "\\ControlPanel\\Volume", "Volume").trim();
const states = () => JSON.parse(device("states", "--json"));
const light = (on) => on.locator("#screen-light");

// Sets a value of a mode's file, as the settings editor would store it.
function setModeValue(mode, name, value) {
  const file = device("path", `\\Program Files\\Kivanta\\KivModes\\KivMode${mode}.txt`).trim();
  const text = readFileSync(file, "utf8");
  assert.match(text, new RegExp(`<${name} : [^>]*>`));
  writeFileSync(file, text.replace(new RegExp(`<${name} : [^>]*>`), `<${name} : ${value}>`));
}

before(async () => {
  phone = new BrowserDevice("kivcase-");
  device("init");
  device("clock", "set", "2026-12-14 09:00:00");
  device("exec", "KivTools", "SetMode", "3");
  page = await phone.openPage({ viewport: { width: 1280, height: 900 } });
});

after(async () => {
  await phone?.close();
});

test("the volume keys move the system volume a step, as the device's keys do", async () => {
  const before = systemVolume();
  await key("Volume up").click();
  await phone.waitFor(() => systemVolume() !== before, "the volume up");
  const up = systemVolume();
  assert.ok(parseInt(up.match(/0x([0-9A-F]+)/i)[1], 16) > parseInt(before.match(/0x([0-9A-F]+)/i)[1], 16),
            `${before} -> ${up}`);
  await page.click("#tab-journal");
  await page.locator("#journal td", { hasText: "RegSetValue HKCU \\ControlPanel\\Volume Volume" })
    .last().waitFor();
  await key("Volume down").click();
  await phone.waitFor(() => systemVolume() === before, "the volume down again");
  await shoot(page, "case-keys", "#phone");
});

test("power darkens the drawn screen and wakes it again", async () => {
  await key("Power").click();
  await phone.waitFor(() => ["3", "4"].includes(states()["display.power"]), "the display off");
  await page.locator('#screen-light:not([data-display="on"])').waitFor();
  assert.equal(await light(page).evaluate((node) => getComputedStyle(node).opacity), "0.94");
  await shoot(page, "display-off", "#phone");
  await key("Power").click();
  await phone.waitFor(() => states()["display.power"] === "1", "the display on");
  await page.locator('#screen-light[data-display="on"]').waitFor();
});

test("the backlight's level dims the drawn screen", async () => {
  const opacity = () => light(page).evaluate((node) => Number(getComputedStyle(node).opacity));
  await page.locator('#screen-light[data-level="7"]').waitFor();
  const normal = await opacity();
  setModeValue(4, "Brightness", "2");
  await page.locator("#screen .home .link", { hasText: /^Loud$/ }).click();
  await page.locator('#screen-light[data-level="2"]').waitFor();
  assert.ok(await opacity() > normal, `level 2 dims more than level 7 (${normal})`);
  await shoot(page, "backlight-dim", "#phone");
  await page.locator("#screen .home .link", { hasText: /^Normal$/ }).click();
  await page.locator('#screen-light[data-level="7"]').waitFor();
});

test("a mode's sound shows beside the phone with its file and device time", async () => {
  setModeValue(4, "ModeSound", "\\Windows\\Alarm1.wav");
  await page.locator("#screen .home .link", { hasText: /^Loud$/ }).click();
  await page.locator("#sound", { hasText: "Alarm1.wav played at 2026-12-14 09:00:00" }).waitFor();
  await page.click("#tab-journal");
  await page.locator("#journal tr.sound", { hasText: "PlaySound \\Windows\\Alarm1.wav" }).first()
    .waitFor({ state: "attached" });
  await shoot(page, "sound", "#phone");
  setModeValue(4, "ModeSound", "");
  await page.locator("#screen .home .link", { hasText: /^Normal$/ }).click();
});

test("a call rings with its tone beside the phone, vibrates, is answered and ended", async () => {
  device("radio", "incoming", "0612345678");
  const banner = page.locator("#screen .call-banner", { hasText: "0612345678" });
  await banner.waitFor();
  const ring = await page.evaluate(() => api("/api/ring"));
  assert.match(ring.ringType, /Vibrate/);
  await banner.locator(".vibration", { hasText: "vibrates" }).waitFor();
  const tone = ring.ringTone.trim().split("\\").pop();
  await page.locator("#sound", { hasText: `ring tone ${tone} since 09:00:00` }).waitFor();
  await shoot(page, "call-vibrates", "#phone");
  await key("Talk").click();
  await phone.waitFor(() => /^call connected$/m.test(device("radio", "state")), "the call answered");
  await banner.waitFor({ state: "hidden" });
  await key("End call").click();
  await phone.waitFor(() => !/^call connected$/m.test(device("radio", "state")), "the call ended");
});

test("a turned display turns the phone; a tap lands where the screen is drawn", async () => {
  setModeValue(4, "ScreenState", "4");  // Landscape Right
  await page.locator("#screen .home .link", { hasText: /^Loud$/ }).click();
  await page.locator("#frame.turned").waitFor();
  const size = await page.evaluate(async () => {
    const s = await api("/api/screen");
    return [s.width, s.height];
  });
  assert.deepEqual(size, [320, 240]);
  const box = await page.locator("#screen").boundingBox();
  assert.deepEqual([box.width, box.height], [320, 240]);
  // The tools window laid out at the turned size; its Quit tapped where drawn.
  device("exec", "KivTools", "Tools");
  await phone.button("Quit").waitFor();
  await shoot(page, "turned", "#phone");
  await phone.press("Quit");
  await phone.waitFor(() => !/ KivTools$/m.test(device("windows")), "the tools window closed");
  setModeValue(4, "ScreenState", "2");  // Portrait
  await page.locator("#screen .home .link", { hasText: /^Loud$/ }).click();
  await page.locator("#frame:not(.turned)").waitFor();
  await page.locator("#screen .home .link", { hasText: /^Normal$/ }).click();
});

test("the screenshot button saves the phone as drawn, as a PNG", async () => {
  const download = page.waitForEvent("download");
  await page.click("#screenshot");
  const file = await download;
  assert.match(file.suggestedFilename(), /^phone-2026-12-14-09-00-00\.png$/);
  const png = PNG.sync.read(readFileSync(await file.path()));
  const box = await page.locator("#screen-box").boundingBox();
  const scale = await page.evaluate(() => window.devicePixelRatio);
  assert.deepEqual([png.width, png.height], [Math.round(box.width * scale),
                                             Math.round(box.height * scale)]);
  // The home screen's blue at the top, a white link below it: drawn, not blank.
  const at = (x, y) => [...png.data.subarray((y * png.width + x) * 4, (y * png.width + x) * 4 + 3)];
  const [r, g, b] = at(Math.round(png.width / 2), Math.round(4 * scale));
  assert.ok(b > r + 20 && b > g, `the status bar's blue: ${[r, g, b]}`);
  await page.locator("#screenshot-result", { hasText: "saved phone-" }).waitFor();
  if (process.env.KIV_SHOTS) await file.saveAs(`${process.env.KIV_SHOTS}/screenshot-saved.png`);
});
