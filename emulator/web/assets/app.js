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

// What the device says of its mode (the current mode, the hold, the last
// and the next switch, the coming days), asked once per change of the
// device: the dashboard and "Why this mode" share one answer.
let whyDays = 7;
let whyTimeline = false;  // all the days, once asked for

// The current mode as the device shows it (number, name, picture id as
// "icon", hold) and the names of all modes; cheap, no look ahead.
async function currentMode() {
  const mode = await api("/api/mode");
  return { ...mode, icon: mode.picture };
}

let whyNow = null;    // the device as it is: at once
let whyAnswer = null; // with the look ahead: the next switch, the hold's end
function whyAsItIs() {
  if (!whyNow) whyNow = api("/api/why?days=0");
  return whyNow;
}
function why() {
  if (!whyAnswer) whyAnswer = api(`/api/why?days=${whyDays}&timeline=${whyTimeline ? 1 : 0}`);
  return whyAnswer;
}

// The newest switch of mode as the device reports it, with what it changed.
let lastSwitchAnswer = null;
function lastSwitch() {
  if (!lastSwitchAnswer) {
    lastSwitchAnswer = api("/api/switches?last=1").then((got) => (got.switches || []).at(-1));
  }
  return lastSwitchAnswer;
}

// ---- panels -------------------------------------------------------------

const panels = ["dashboard", "why", "registry", "journal", "files", "clock", "radio", "calendar",
                "contacts", "processes"];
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

// The device tells what changed: "screen" (with the new screen), "journal"
// (with its newest entry), "files" (the data files that changed) and the
// parts the panels show ("registry", "states", "radio", "clock", "wakeups",
// "calendar", "contacts"). Each handler hears only of what it shows.
const listeners = [];  // { topics, handler }
function onDevice(topics, handler) {
  listeners.push({ topics: [].concat(topics), handler });
}
function tell(changed, data) {
  // What the device says of its mode may follow from any of them.
  if (changed.some((topic) => topic !== "screen")) whyNow = whyAnswer = lastSwitchAnswer = null;
  for (const { topics, handler } of listeners) {
    if (topics.some((topic) => changed.includes(topic))) handler(data, changed);
  }
}

// What each panel shows; it reads again when one of them changed.
const panelTopics = {
  dashboard: ["states", "registry", "radio", "files", "clock", "calendar"],
  why: ["files", "journal", "clock", "calendar", "registry", "wakeups"],
  registry: ["registry"],
  journal: ["journal"],
  files: ["files"],
  clock: ["clock", "wakeups"],
  radio: ["radio", "journal"],
  calendar: ["calendar", "clock"],
  contacts: ["contacts"],
  // A program that starts or ends is journaled; its windows show on the screen.
  processes: ["journal", "screen"],
};
for (const [panel, topics] of Object.entries(panelTopics)) {
  onDevice(topics, () => { if (activePanel === panel) refreshPanel(); });
}

// The page reads the device once its stream is open, so that it hears of
// every change after what it read; a later hello follows a lost
// connection, when anything may have changed.
let connected = false;
const everything = ["screen", "journal", "files", "registry", "states", "radio", "clock",
                    "wakeups", "calendar", "contacts"];
function connect() {
  const events = new EventSource("/api/events?token=" + TOKEN);
  events.addEventListener("hello", () => {
    $("live").textContent = "live";
    if (connected) tell(everything, null);
    else readScreen().finally(() => showPanel(activePanel));
    connected = true;
  });
  events.addEventListener("screen", (event) => tell(["screen"], JSON.parse(event.data)));
  events.addEventListener("journal", (event) => tell(["journal"], JSON.parse(event.data)));
  events.addEventListener("files", (event) => tell(["files"], JSON.parse(event.data)));
  events.addEventListener("device", (event) => {
    const data = JSON.parse(event.data);
    tell(data.changed, data);
  });
  events.onerror = () => { $("live").textContent = "reconnecting ..."; };
}

// Draws into a node only when what it shows differs from what it showed:
// a node under a finger stays as long as its data do.
const drawnData = new WeakMap();
function drawIfChanged(node, data, draw) {
  const text = JSON.stringify(data);
  if (drawnData.get(node) === text) return false;
  drawnData.set(node, text);
  draw();
  return true;
}
