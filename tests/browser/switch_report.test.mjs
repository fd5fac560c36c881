// What the last switch changed, as a person finds it on the page: the
// journal's heading row for the switch that opens to its calls, the
// dashboard's marks of the values it changed, and the link from "Why this
// mode" to the switch's entry.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { BrowserDevice } from "./browser_device.mjs";
import { shoot } from "./shots.mjs";

let phone, page;
const device = (...args) => phone.run(...args);
const lastSwitch = () => JSON.parse(device("switches", "--last", "1", "--json")).switches[0];

before(async () => {
  phone = new BrowserDevice("kivreport-");
  device("init");
  device("clock", "set", "2026-12-14 09:00:00");
  device("exec", "KivTools", "SetMode", "3");  // its data files: the home screen's links
  page = await phone.openPage({ viewport: { width: 1280, height: 900 } });
});

after(async () => {
  await phone?.close();
});

test("a hand switch is one heading row in the journal that opens to its calls", async () => {
  await page.click("#tab-journal");
  // The page taps the home screen's Loud link, as a person would.
  await page.locator("#screen .home .link", { hasText: /^Loud$/ }).click();
  await phone.waitFor(() => lastSwitch().title === "Normal -> Loud", "the switch");
  // The switch's span is known once the device has done with it.
  phone.settle();
  const report = lastSwitch();
  const head = page.locator("#journal tr.switch-head", { hasText: "Normal -> Loud  by hand" });
  await head.waitFor();
  assert.equal(await head.count(), 1);
  const calls = page.locator(`#journal tr[data-switch="${report.firstSeq}"]`);
  const count = report.lastSeq - report.firstSeq + 1;
  // Its calls counted, once the page has read them all; folded, they are
  // there but out of sight.
  await phone.waitFor(async () => (await head.innerText()).includes(
      `${await calls.count()} calls, #${report.firstSeq} to #${report.lastSeq}`), "every call");
  assert.ok(await calls.count() > count / 2, `${await calls.count()} of ${count} rows`);
  assert.equal(await calls.first().isVisible(), false);
  const headNode = await head.elementHandle();
  await shoot(page, "switch-folded", "#panel-journal");

  await head.locator(".switch-toggle").click();
  await calls.filter({ hasText: "RegSetValue HKCU \\ControlPanel\\Volume Volume" }).first()
    .waitFor();
  assert.equal(await calls.first().isVisible(), true);
  await shoot(page, "switch-open", "#panel-journal");
  await head.locator(".switch-toggle").click();
  await calls.first().waitFor({ state: "hidden" });
  // The same node all along: nothing under the finger was replaced.
  assert.equal(await headNode.evaluate((node) => node.isConnected), true);
});

test("the dashboard marks what the last switch changed, before and after", async () => {
  await page.click("#tab-dashboard");
  const change = lastSwitch().changed.find((c) => c.name === "System Volume");
  await page.locator('.tile.changed[data-name="System Volume"] .change-note',
                     { hasText: `${change.beforeWords} → ${change.afterWords}` }).waitFor();
  const last = page.locator('.tile[data-name="Last switch"]');
  assert.match(await last.innerText(), /Normal -> Loud {2}by hand/);
  await last.locator("summary").click();
  for (const c of lastSwitch().changed) {
    await last.getByText(`${c.name}: ${c.beforeWords} → ${c.afterWords}`, { exact: true })
      .waitFor();
  }
  // A value the switch did not write carries no mark.
  assert.equal(await page.locator('.tile.changed[data-name="Password"]').count(), 0);
  await shoot(page, "dashboard-changed", "#panel-dashboard");
});

test("'Why this mode' links to the switch's entry in the journal", async () => {
  await page.click("#tab-why");
  const link = page.locator('#why-facts dd[data-name="Last switch"] .switch-link');
  await link.click();
  const head = page.locator("#journal tr.switch-head.wanted",
                            { hasText: "Normal -> Loud  by hand" });
  await head.waitFor();
  assert.equal(await page.locator("#panel-journal").isVisible(), true);
  const { firstSeq } = lastSwitch();
  assert.equal(await head.getAttribute("data-first-seq"), String(firstSeq));
  await page.locator(`#journal tr[data-switch="${firstSeq}"]`).first().waitFor();
  assert.equal(await page.locator("#journal-follow").isChecked(), false);
});
