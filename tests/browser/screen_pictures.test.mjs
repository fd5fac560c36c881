// Every window of the programs as the page draws it, compared pixel by
// pixel with a stored picture that a person has looked at. After an
// intended change of the drawing, remake the pictures with
//   KIV_UPDATE_PICTURES=1 node --test tests/browser/screen_pictures.test.mjs
// and look at each one before committing it. Each picture also checks the
// drawn boxes against the device's rectangles: a closed drop-down list is
// no taller than its field, and a label's text lies inside its control.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";
import { BrowserDevice } from "./browser_device.mjs";

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), "pictures");
const update = process.env.KIV_UPDATE_PICTURES === "1";
// Pixels may differ by a little antialiasing; at most this share of them.
const kTolerance = 0.002;
const viewport = { width: 1200, height: 900 };
let differences;

// The page draws what the device shows now (or the screen it holds), with
// every picture it can have and the clock.
async function drawn(phone) {
  phone.settle();
  const mode = phone.value("KivModes\\KivPhone.txt", "DefaultMode");
  const wanted = await phone.page.evaluate(async () => ({
    screen: JSON.stringify(await api("/api/screen")),
    time: (await api("/api/clock")).now.slice(11, 16),
  }));
  wanted.mode = phone.value(`KivModes\\KivMode${mode}.txt`, "Mode Name");
  await phone.page.waitForFunction(({ screen, time, mode }) => {
    const images = [...document.querySelectorAll("#screen canvas[data-image]")];
    const text = (selector) => document.querySelector(selector)?.textContent;
    return (window.kivHeld || JSON.stringify(screenState) === screen) &&
           images.every((canvas) => canvas.dataset.drawn) &&
           document.querySelectorAll("#screen .home .link").length === 10 &&
           text("#screen .statusbar .time") === time && text("#screen .statusbar .mode") === mode;
  }, wanted, { polling: 100, timeout: 20000 });
}

// What is wrong with the drawn boxes, measured against the device's state.
function boxFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const screen = document.getElementById("screen").getBoundingClientRect();
    const scale = screen.width / screenState.width;
    const controls = new Map();
    const visit = (control) => {
      controls.set(String(control.hwnd), control);
      (control.children || []).forEach(visit);
    };
    screenState.windows.forEach((win) => win.controls.forEach(visit));
    const device = (r) => ({ left: (r.left - screen.left) / scale, top: (r.top - screen.top) / scale,
                             right: (r.right - screen.left) / scale,
                             bottom: (r.bottom - screen.top) / scale });
    const within = (r, [l, t, rr, b]) => r.left >= l - 1 && r.top >= t - 1 && r.right <= rr + 1 &&
                                         r.bottom <= b + 1;
    for (const node of document.querySelectorAll("#screen .window .control")) {
      const control = controls.get(node.dataset.handle);
      if (!control) continue;
      const name = `${control.class} "${control.text}"`;
      const box = device(node.getBoundingClientRect());
      if (!within(box, control.rect)) faults.push(`${name} drawn outside its rectangle`);
      if (control.class.toLowerCase() === "combobox" && control.fieldHeight &&
          box.bottom - box.top > control.fieldHeight + 0.5) {
        faults.push(`${name}: a closed list drawn ${box.bottom - box.top} high`);
      }
      if (!node.matches(".static, .push, .check, .radio")) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const line of range.getClientRects()) {
        if (line.width > 0 && !within(device(line), control.rect)) {
          faults.push(`${name}: text outside its control`);
          break;
        }
      }
    }
    return faults;
  });
}

// Compares the phone as drawn now with the stored picture of this name.
async function picture(phone, name) {
  await drawn(phone);
  assert.deepEqual(await boxFaults(phone.page), [], `the drawn boxes of ${name}`);
  // The windows as drawn at full light: the backlight's shade has tests of its own.
  const shot = await phone.page.locator("#screen-box").screenshot(
      { animations: "disabled", style: "#screen-light { display: none; }" });
  const file = path.join(folder, name + ".png");
  if (update || !existsSync(file)) {
    mkdirSync(folder, { recursive: true });
    writeFileSync(file, shot);
    return;
  }
  const want = PNG.sync.read(readFileSync(file));
  const got = PNG.sync.read(shot);
  assert.deepEqual([got.width, got.height], [want.width, want.height], `the size of ${name}`);
  const diff = new PNG({ width: want.width, height: want.height });
  const count = pixelmatch(want.data, got.data, diff.data, want.width, want.height,
                           { threshold: 0.1 });
  if (count > kTolerance * want.width * want.height) {
    differences = differences || mkdtempSync(path.join(tmpdir(), "kivpictures-"));
    writeFileSync(path.join(differences, name + ".png"), shot);
    writeFileSync(path.join(differences, name + ".diff.png"), PNG.sync.write(diff));
    assert.fail(`${name}: ${count} pixels differ from ${file}; drawn and difference in ` +
                differences);
  }
}

// Holds the page at the first screen whose top window, painted, has this
// title or a control of this text: windows that close on a timer are kept
// for their picture.
async function holdFor(phone, text) {
  await phone.page.evaluate((wanted) => {
    const shows = (control) => control.text === wanted || (control.children || []).some(shows);
    window.kivHoldWhen = (state) => {
      const top = state.windows[0];
      return top && top.paint.length > 0 && (top.title === wanted || top.controls.some(shows));
    };
  }, text);
}
async function release(phone) {
  await phone.page.evaluate(() => window.kivRelease());
}

async function newPhone(prefix, profile) {
  const phone = new BrowserDevice(prefix);
  phone.run("init", ...(profile ? ["--profile", profile] : []));
  phone.run("clock", "set", "2026-12-14 08:00:00");
  phone.run("exec", "KivTools", "SetMode", "3");
  phone.run("contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile", "0612345678");
  await phone.openPage({ viewport });
  return phone;
}

const shows = (phone, text) => phone.waitFor(() => phone.run("screen").includes(`"${text}"`),
                                             text);
const gone = (phone, text) => phone.waitFor(() => !phone.run("screen").includes(`"${text}"`),
                                            `${text} gone`);

let phone;
before(async () => {
  phone = await newPhone("kivpictures-");
});
after(async () => {
  await phone?.close();
});

test("the home screen and the quick windows", { timeout: 120000 }, async () => {
  await picture(phone, "home");
  phone.run("exec", "KivTools", "Menu");
  await shows(phone, "Settings");
  await picture(phone, "mode-menu");
  await phone.press("Quit");
  await gone(phone, "Settings");

  await holdFor(phone, "KivGraph");
  phone.run("exec", "KivTools");
  await picture(phone, "mode-indicator");
  await release(phone);
  await phone.waitFor(() => !phone.run("windows").includes("KivGraph"), "the indicator gone");

  phone.run("exec", "KivTools", "Lock");
  await shows(phone, "Quit");
  await picture(phone, "lock-screen");
  await phone.press("Quit");
  await gone(phone, "Quit");
  phone.run("clock", "advance", "25m");
});

test("the tools window, its switch options, the mode manager and its dialogs",
     { timeout: 120000 }, async () => {
  phone.run("exec", "KivTools", "Tools");
  await shows(phone, "Manage");
  await picture(phone, "tools-window");
  await phone.press("Control");
  await shows(phone, "Handle Calendar Events");
  await picture(phone, "switch-options");
  await phone.press("Close");
  await gone(phone, "Handle Calendar Events");

  await phone.press("Manage");
  await shows(phone, "Manage Modes");
  await picture(phone, "manage-modes");
  await phone.press("Delete");
  await shows(phone, "Are you sure to want to delete this mode ?");
  await picture(phone, "message-box");
  await phone.press("No");
  await gone(phone, "Are you sure to want to delete this mode ?");
  await phone.press("...");
  await shows(phone, "Select");
  await phone.tap(19, 18);  // the root opened
  await phone.waitFor(() => phone.run("screen").includes('"Windows"'), "the root's folders");
  await picture(phone, "file-browser");
  await phone.press("Cancel");
  await gone(phone, "Select");
  await phone.press("Close");
  await gone(phone, "Manage Modes");
});

const pages = ["volumes", "phone", "notifications", "communication", "sounds",
               "backlight-battery", "backlight-power", "power", "miscellaneous", "switches",
               "call-filter"];

test("every page of the settings editor, an open list and the sub-pages", { timeout: 240000 },
     async () => {
  await phone.press("Configure");
  await phone.waitFor(() => phone.controlAt(70, 35).includes("COMBOBOX"), "the page list");
  await picture(phone, "settings-volumes");
  await phone.tap(70 + 150 - 10, 35 + 10);  // the page list's arrow
  await phone.waitFor(() => phone.controlAt(70, 35).includes("dropped"), "the open list");
  await picture(phone, "dropped-list");
  await phone.tap(70 + 10, 35 + 10);  // its field closes it
  await phone.waitFor(() => !phone.controlAt(70, 35).includes("dropped"), "the closed list");
  for (let i = 1; i < pages.length; i++) {
    await phone.choosePage(i);
    await picture(phone, "settings-" + pages[i]);
  }

  // The call filter's numbers, and the contacts to pick from.
  await phone.tap(3 + 7, 61 + 7);  // Enable
  await phone.waitFor(() => !phone.controlAt(120, 78).includes(" disabled "), "the page enabled");
  await phone.tap(20 + 100, 150 + 10);
  await shows(phone, "Validate");
  await picture(phone, "number-list");
  await phone.tap(10 + 11, 5 + 10);  // "+"
  await shows(phone, "All");
  await picture(phone, "contacts-picker");
  await phone.press("Cancel");
  await gone(phone, "All");
  await phone.press("Cancel");
  await gone(phone, "Validate");

  await phone.choosePage(9);
  for (const [view, y, shown] of [["time", 140, "Days"], ["calendar", 161, "Category"],
                                  ["location", 182, "Available"]]) {
    await phone.tap(50 + 70, y + 10);
    await shows(phone, shown);
    if (view === "time") {
      await phone.tap(15 + 8, 80 + 10);  // Monday
      await phone.tap(95 + 8, 80 + 10);  // Friday
      await phone.waitFor(() => phone.controlAt(95, 80).includes("checked"), "Friday checked");
      await phone.tap(193 + 15, 130 + 10);  // "+": a rule at the picker's time
      await phone.waitFor(() => phone.rowsAt(15, 105).length === 1, "the rule");
    }
    await picture(phone, "switches-" + view);
    await phone.press("Back");
    await gone(phone, shown);
  }

  await phone.choosePage(8);
  await phone.press("abc");
  await phone.page.locator("#screen .keyboard").waitFor();
  await picture(phone, "input-panel");
  await phone.page.locator("#screen .keyboard .key.hide").click();
  await phone.page.locator("#screen .keyboard").waitFor({ state: "detached" });
  await phone.choose(80, 83, 140, 1);  // a password: "Activate"
  await shows(phone, "Enter the password");
  await picture(phone, "password-dialog");
  await phone.press("Cancel");
  await gone(phone, "Enter the password");
  await phone.press("Close");
  await shows(phone, "You changed a setting. Would you like to save ?");
  await phone.press("Close");
  await gone(phone, "Save");
  await phone.press("Quit");
  await gone(phone, "Manage");
});

test("the phone at twice the size and fitted to the window", { timeout: 60000 }, async () => {
  await phone.page.locator("#zoom button[data-zoom='2']").click();
  await picture(phone, "home-2x");
  phone.run("exec", "KivTools", "Lock");
  await shows(phone, "Quit");
  await picture(phone, "lock-screen-2x");
  await phone.press("Quit");
  await gone(phone, "Quit");
  await phone.page.locator("#zoom button[data-zoom='fit']").click();
  await picture(phone, "home-fit");
  assert.equal(await phone.page.evaluate(() => localStorage.getItem("kiv.zoom")), "fit");
  await phone.page.locator("#zoom button[data-zoom='1']").click();
});

test("a 192 dpi phone is drawn at its own size", { timeout: 120000 }, async () => {
  const vga = await newPhone("kivpictures-vga-", "vga");
  try {
    await picture(vga, "vga-home");
    vga.run("exec", "KivTools", "Tools");
    await shows(vga, "Manage");
    await vga.press("Configure");
    await vga.waitFor(() => vga.controlAt(140, 70).includes("COMBOBOX"), "the page list");
    await picture(vga, "vga-settings-volumes");
  } finally {
    await vga.close();
  }
});

test("a tap lands on what is drawn under it", { timeout: 60000 }, async () => {
  const page = phone.page;
  phone.run("exec", "KivTools", "Lock");
  await shows(phone, "Quit");
  await drawn(phone);
  const win = page.locator("#screen .window[data-title='KivLockMenu']");
  // The minutes where they are drawn, then the spin button above them.
  await win.locator(".sysdatetimepick32 .piece.field", { hasText: "20" }).click();
  await win.locator(".sysdatetimepick32 .spin .up").click();
  await phone.waitFor(() => phone.run("screen").includes('"00:21"'), "the minutes stepped");
  // The list's drawn arrow opens it; a drawn row of the open list chooses.
  await win.locator(".combobox .arrow").click();
  await page.locator("#screen .popup .row", { hasText: "Loud" }).click();
  await phone.waitFor(() => phone.run("screen").includes('COMBOBOX "Loud"'), "Loud chosen");
  // Nothing of the closed list lies over the buttons below its field.
  await win.locator(".control.push", { hasText: "Quit" }).click();
  await gone(phone, "Quit");
});
