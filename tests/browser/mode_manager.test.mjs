// The mode manager on the web screen: a person renames, adds, deletes and
// applies modes and backs them up and restores them, by taps and typing on
// the page. The manager runs as a small device program until the tools
// window opens it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, symlinkSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { BrowserDevice, binDir } from "./browser_device.mjs";

const install = "\\Program Files\\Kivanta";
let phone, page, manager, managerEnded;

const device = (...args) => phone.run(...args);
const host = (devicePath) => device("path", devicePath).trim();
const dataFile = (relative) => host(`${install}\\${relative}`);
const read = (relative) => phone.dataFile(relative);
const value = (relative, key) => phone.value(relative, key);

before(async () => {
  phone = new BrowserDevice("kivmanage-");
  device("init");
  page = await phone.openPage();
  const program = `${install}\\kivmanagedemo.exe`;
  symlinkSync(path.join(binDir, "kivmanagedemo"), host(program));
  manager = spawn(path.join(binDir, "kivmanagedemo"), [], {
    env: { ...process.env, KIV_DEVICE: phone.root, KIV_MODULE: program, KIV_CMDLINE: "" },
    stdio: "inherit",
  });
  managerEnded = new Promise((resolve) => manager.on("exit", resolve));
  await staticText("Manage Modes").waitFor();
});

after(async () => {
  if (manager && manager.exitCode === null) manager.kill("SIGTERM");
  await phone?.close();
});

function staticText(text) {
  return page.locator("#screen .control.static", { hasText: text });
}
// A finger at a point of the phone's screen (base units at 96 dpi), once
// the window that it aims at has done setting up: a tree drawn before its
// rows are in takes the tap for nothing.
const tap = (x, y) => phone.tap(x, y);
// One key at a time, each once the box shows the text so far.
async function type(text, before = "") {
  for (let i = 1; i <= text.length; i++) {
    await page.keyboard.type(text[i - 1]);
    const shown = before + text.slice(0, i);
    await page.locator("#screen .control.edit", { hasText: shown }).first().waitFor();
  }
}
const at = {
  nameBox: [172, 45], rename: [172, 95], delete: [67, 70], add: [172, 70], apply: [67, 95],
  folderBox: [100, 162], browse: [200, 137], backup: [67, 187], restore: [165, 187], close: [120, 225],
  yes: [85, 210], ok: [120, 210],
};
// Answers the question that shows text with its first button.
async function answerYes(text) {
  await staticText(text).waitFor();
  await tap(...at.yes);
  await staticText(text).waitFor({ state: "detached" });
}
async function acknowledge(text) {
  await staticText(text).waitFor();
  await tap(...at.ok);
  await staticText(text).waitFor({ state: "detached" });
}
const eventually = (check) => phone.waitFor(check);
// The mode list shows its selected entry only: the device's screen lists
// every entry, an item line each. The name box may already show the text.
async function listed(name) {
  await eventually(() => device("screen").includes(`item "${name}"`));
}

test("a copy of a mode is added and the first mode renamed", { timeout: 60000 }, async () => {
  await tap(...at.nameBox);
  await type("Copy");
  await tap(...at.add);
  await answerYes("Create the new mode based on Mute ?");
  await listed("Copy");
  assert.equal(value("KivModes\\KivMode6.txt", "Mode Name"), "Copy");
  assert.equal(value("KivModes\\KivMode6.txt", "Ring Mode"), "av3w3r");

  await tap(...at.nameBox);
  await type("Work");
  await tap(...at.rename);
  await listed("Work");
  assert.equal(value("KivModes\\KivMode1.txt", "Mode Name"), "Work");
});

test("deleting a mode renumbers the files, lists and references", { timeout: 60000 }, async () => {
  writeFileSync(dataFile("KivCallFilter\\KivList2.txt"), "Call Numbers List\r\n\r\n\t<NumbersList : quiet>\r\n");
  writeFileSync(dataFile("KivCallFilter\\KivList6.txt"), "Call Numbers List\r\n\r\n\t<NumbersList : copy>\r\n");
  const mode3 = read("KivModes\\KivMode3.txt").replace("<Calendar Rule : >", "<Calendar Rule : 6:2:Work/1:-1:/>");
  writeFileSync(dataFile("KivModes\\KivMode3.txt"), mode3);
  writeFileSync(dataFile("KivModes\\KivPhone.txt"),
                read("KivModes\\KivPhone.txt").replace("<DefaultMode : 3>", "<DefaultMode : 6>"));

  await tap(...at.delete);
  await answerYes("Are you sure to want to delete this mode ?");
  await eventually(() => value("KivModes\\KivMode1.txt", "Mode Name") === "Quiet");
  assert.equal(value("KivModes\\KivMode1.txt", "Mode Name"), "Quiet");
  assert.equal(value("KivModes\\KivMode5.txt", "Mode Name"), "Copy");
  assert.equal(existsSync(dataFile("KivModes\\KivMode6.txt")), false);
  assert.equal(value("KivCallFilter\\KivList1.txt", "NumbersList"), "quiet");
  assert.equal(value("KivCallFilter\\KivList5.txt", "NumbersList"), "copy");
  assert.equal(value("KivModes\\KivMode2.txt", "Calendar Rule"), "5:2:Work/");
  assert.equal(value("KivModes\\KivPhone.txt", "DefaultMode"), "5");
});

test("applying the selected mode makes it the current one", { timeout: 60000 }, async () => {
  const seen = device("journal").split("\n").length;
  await tap(...at.apply);
  await eventually(() => value("KivModes\\KivPhone.txt", "DefaultMode") === "1");
  const journal = device("journal").split("\n").slice(seen - 1).join("\n");
  assert.match(journal, /RegSetValue HKCU \\ControlPanel\\Volume Volume/);
  assert.equal(value("KivModes\\KivPhone.txt", "SwitchOption"), "1");
});

test("all modes are backed up to a folder and restored", { timeout: 60000 }, async () => {
  mkdirSync(host("\\Card"));
  // The folder is picked in the file browser: the root expanded, Card tapped.
  await tap(...at.browse);
  await page.locator("#screen .control.systreeview32").waitFor();
  await tap(19, 18);
  const rows = page.locator("#screen .control.systreeview32 .row");
  await rows.filter({ hasText: "Card" }).waitFor();
  const names = await rows.allTextContents();
  // A row's text starts with its expand sign, if it has one.
  const card = names.findIndex((name) => name.replace(/^[+\u2212]/, "").trim() === "Card");
  await tap(80, 18 + 17 * card);
  await tap(75, 220);
  await page.locator("#screen .control.systreeview32").waitFor({ state: "detached" });
  await page.locator("#screen .control.edit", { hasText: "\\Card" }).waitFor();
  await tap(...at.backup);
  await answerYes("Backup All Your Modes ?");
  await acknowledge("Backup/Restore succeed");
  assert.equal(readFileSync(host("\\Card\\KivBackup\\KivModes\\KivMode5.txt"), "utf8"),
               read("KivModes\\KivMode5.txt"));

  writeFileSync(dataFile("KivModes\\KivMode1.txt"),
                read("KivModes\\KivMode1.txt").replace("<Mode Name : Quiet>", "<Mode Name : Changed>"));
  await tap(...at.restore);
  await answerYes("Restore All Your Modes ?");
  await acknowledge("Some files were not Found");
  assert.equal(value("KivModes\\KivMode1.txt", "Mode Name"), "Changed");

  await tap(...at.folderBox);
  await type("\\KivBackup", "\\Card");
  await tap(...at.restore);
  await answerYes("Restore All Your Modes ?");
  await acknowledge("Backup/Restore succeed");
  assert.equal(value("KivModes\\KivMode1.txt", "Mode Name"), "Quiet");
  await listed("Quiet");

  await tap(...at.close);
  assert.equal(await managerEnded, 0);
});
