// The web screen's core: the JSON API, the event stream that tells the page
// what changed on the device, and the panels' tabs. Every request carries the
// page's token.
"use strict";

const TOKEN = "{{TOKEN}}";
const $ = (id) => document.getElementById(id);

async function api(path, options = {}) {
  options.headers = { ...(options.headers || {}), "X-Kiv-Token": TOKEN };
  const response = await fetch(path, options);
  return response.json();
}

function post(path, body) {
  return api(path, { method: "POST", headers: { "Content-Type": "application/json" },
                     body: JSON.stringify(body) });
}

// Runs one kivdevice command in the daemon; shows its error line, if any.
async function run(...args) {
  const result = await post("/api/command", { args });
  $("status").textContent = result.error || result.err || "";
  return result;
}

// An element with a class and text.
function el(tag, cls, text) {
  const node = document.createElement(tag);
  if (cls) node.className = cls;
  if (text !== undefined) node.textContent = text;
  return node;
}

// "0xBBGGRR" as a number, as the device keeps colours, in CSS.
function colour(value) {
  return `rgb(${value & 255}, ${(value >> 8) & 255}, ${(value >> 16) & 255})`;
}

// Tagged lines of a data file: "<Key : value>".
function tags(text) {
  const values = {};
  for (const match of (text || "").matchAll(/<([^:>]+) : ([^>]*)>/g)) {
    if (!(match[1] in values)) values[match[1]] = match[2];
  }
  return values;
}

let dataFiles = [];
async function dataFile(suffix) {
  const path = dataFiles.find((f) => f.toLowerCase() === suffix.toLowerCase());
  return path ? (await api("/api/file?path=" + encodeURIComponent(path))).text : "";
}

// The current mode from the data files: number, name, hold and icon.
async function currentMode() {
  dataFiles = (await api("/api/files")).files || [];
  const global = tags(await dataFile("KivModes/KivPhone.txt"));
  const number = global["DefaultMode"] || "";
  const mode = tags(await dataFile("KivModes/KivMode" + number + ".txt"));
  let icon = null;
  for (const ext of ["bmp", "gif", "jpg", "png"]) {
    const name = `KivIcons/${number}.${ext}`;
    if (dataFiles.some((f) => f.toLowerCase() === name.toLowerCase())) {
      icon = "file:\\Program Files\\Kivanta\\KivIcons\\" + number + "." + ext;
      break;
    }
  }
  if (!icon && number) icon = "res:" + (116 + Number(number));
  return { number, name: mode["Mode Name"] || "", global, mode, icon };
}

// ---- panels -------------------------------------------------------------

const panels = ["dashboard", "why", "registry", "journal", "files", "clock", "radio", "calendar"];
const panelTitles = { why: "Why this mode" };
let activePanel = "dashboard";
const refreshers = {};

function showPanel(name) {
  activePanel = name;
  for (const p of panels) {
    $("panel-" + p).classList.toggle("active", p === name);
    $("tab-" + p).classList.toggle("active", p === name);
  }
  refreshPanel();
}

for (const p of panels) {
  const button = el("button", "", panelTitles[p] || p[0].toUpperCase() + p.slice(1));
  button.id = "tab-" + p;
  button.onclick = () => showPanel(p);
  $("tabs").appendChild(button);
}

// One refresh at a time; a change during one asks for one more.
let panelBusy = false, panelAgain = false;
async function refreshPanel() {
  if (panelBusy) { panelAgain = true; return; }
  panelBusy = true;
  try {
    do {
      panelAgain = false;
      if (refreshers[activePanel]) await refreshers[activePanel]();
    } while (panelAgain);
  } catch (e) {
    $("status").textContent = "device not reachable: " + e;
  } finally {
    panelBusy = false;
  }
}

// ---- live updates ---------------------------------------------------------

const listeners = { screen: [], journal: [], files: [], device: [] };
function onDevice(event, handler) { listeners[event].push(handler); }

// The first hello comes with the page, which reads its panel itself; a
// later one follows a lost connection, when anything may have changed.
let connected = false;
function connect() {
  const events = new EventSource("/api/events?token=" + TOKEN);
  events.addEventListener("hello", () => {
    $("live").textContent = "live";
    // What changed before the stream was open is read once more.
    for (const handler of listeners.screen) handler(null);
    if (connected) refreshPanel();
    connected = true;
  });
  for (const name of Object.keys(listeners)) {
    events.addEventListener(name, (event) => {
      const data = JSON.parse(event.data);
      for (const handler of listeners[name]) handler(data);
    });
  }
  events.onerror = () => { $("live").textContent = "reconnecting ..."; };
}
