// A read of the screen that the daemon answers after a newer screen came on
// the event stream (a window painted and coloured meanwhile) never replaces
// the newer one: else the window stays drawn as it was before its painting
// until the next change.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { BrowserDevice } from "./browser_device.mjs";

let phone, page;

const device = (...args) => phone.run(...args);

before(async () => {
  phone = new BrowserDevice("kivreads-");
  device("init");
  page = await phone.openPage();
  await page.locator("#screen .statusbar").waitFor();
});

after(async () => {
  await phone?.close();
});

test("a screen read answered late leaves the tools window drawn as painted", async () => {
  // The read is made now, with no window open; its answer is held back.
  let answer;
  const answered = new Promise((resolve) => { answer = resolve; });
  let held;
  const heldBack = new Promise((resolve) => { held = resolve; });
  await page.route("**/api/screen*", async (route) => {
    const response = await route.fetch();
    held();
    await answered;
    await route.fulfill({ response });
  });
  const reading = page.evaluate(() => readScreen());
  await heldBack;
  // Meanwhile the tools window opens, paints its panel colour and comes on
  // the stream.
  device("exec", "KivTools", "Tools");
  const win = page.locator("#screen .window[data-title='KivTools']");
  await win.locator(".item.fill").first().waitFor();
  answer();
  await reading;
  await page.unroute("**/api/screen*");
  assert.equal(await win.count(), 1, "the window is still drawn");
  const fill = await win.locator(".item.fill").first().evaluate((node) => node.style.background);
  assert.equal(fill, "rgb(102, 153, 204)");
});
