// The web screen: polls the device through the operator's commands and
// draws what it finds. Every request carries the page's token.
"use strict";

const TOKEN = "{{TOKEN}}";
const $ = (id) => document.getElementById(id);

async function api(path, options = {}) {
  options.headers = { ...(options.headers || {}), "X-Kiv-Token": TOKEN };
  const response = await fetch(path, options);
  return response.json();
}

// Runs one kivdevice command on the device; shows its error line, if any.
async function run(...args) {
  const result = await api("/api/command", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ args }),
  });
  $("status").textContent = result.error || result.err || "";
  return result;
}

// ---- panels -------------------------------------------------------------

const panels = ["mode", "states", "registry", "journal", "files", "clock", "radio", "calendar",
                "preview"];
let activePanel = "mode";

function showPanel(name) {
  activePanel = name;
  for (const p of panels) {
    $("panel-" + p).classList.toggle("active", p === name);
    $("tab-" + p).classList.toggle("active", p === name);
  }
  refresh();
}

for (const p of panels) {
  const button = document.createElement("button");
  button.id = "tab-" + p;
  button.textContent = p[0].toUpperCase() + p.slice(1);
  button.onclick = () => showPanel(p);
  $("tabs").appendChild(button);
}

// Tagged lines of a data file: "<Key : value>".
function tags(text) {
  const values = {};
  for (const match of text.matchAll(/<([^:>]+) : ([^>]*)>/g)) {
    if (!(match[1] in values)) values[match[1]] = match[2];
  }
  return values;
}

async function dataFile(suffix) {
  const list = await api("/api/files");
  const path = (list.files || []).find((f) => f.toLowerCase().endsWith(suffix.toLowerCase()));
  return path ? (await api("/api/file?path=" + encodeURIComponent(path))).text : "";
}

async function refreshMode() {
  const global = tags(await dataFile("KivModes/KivPhone.txt"));
  const current = global["DefaultMode"] || "";
  const mode = tags(await dataFile("KivModes/KivMode" + current + ".txt"));
  const holds = { "1": "free", "8": "calendar appointment", "10": "lock screen" };
  const rows = [["Current mode", current + (mode["Mode Name"] ? "  " + mode["Mode Name"] : "")],
                ["Hold", (global["SwitchOption"] || "") + "  " + (holds[global["SwitchOption"]] || "")],
                ["Mode after the hold", global["SwitchMode"] || ""],
                ["Time switching", global["SwitchTime"] || ""],
                ["Calendar switching", global["SwitchCalendar"] || ""],
                ["Cell switching", global["SwitchCellID"] || ""]];
  $("mode").replaceChildren(...rows.flatMap(([k, v]) => {
    const dt = document.createElement("dt"); dt.textContent = k;
    const dd = document.createElement("dd"); dd.textContent = v;
    return [dt, dd];
  }));
}

let journalSeq = 0;
async function refreshJournal() {
  const result = await run("journal", "--since", String(journalSeq));
  const lines = (result.out || "").split("\n").filter((l) => l);
  if (lines.length === 0) return;
  journalSeq = parseInt(lines[lines.length - 1], 10) || journalSeq;
  const pre = $("journal");
  pre.textContent += lines.join("\n") + "\n";
  pre.scrollTop = pre.scrollHeight;
}

let registryText = "";
function showRegistry() {
  const filter = $("registry-filter").value.toLowerCase();
  $("registry").textContent = registryText.split("\n")
      .filter((line) => line.toLowerCase().includes(filter)).join("\n");
}
$("registry-filter").oninput = showRegistry;

async function refreshFiles() {
  const list = await api("/api/files");
  const select = $("file-list");
  const chosen = select.value;
  select.replaceChildren(...(list.files || []).map((f) => new Option(f, f)));
  if (chosen) select.value = chosen;
  if (select.value) {
    $("file-text").textContent = (await api("/api/file?path=" + encodeURIComponent(select.value))).text || "";
  }
}
$("file-list").onchange = refreshFiles;

const refreshers = {
  mode: refreshMode,
  states: async () => { $("states").textContent = (await run("states")).out || ""; },
  registry: async () => { registryText = (await run("reg", "dump")).out || ""; showRegistry(); },
  journal: refreshJournal,
  files: refreshFiles,
  clock: async () => {
    $("clock").textContent = (await run("clock", "show")).out || "";
    $("wakeups").textContent = (await run("wakeups")).out || "(no pending wake-ups)";
  },
  radio: async () => { $("radio").textContent = (await run("radio", "state")).out || ""; },
  calendar: async () => { $("calendar").textContent = (await run("calendar", "list")).out || ""; },
  preview: async () => {},
};

// ---- actions ------------------------------------------------------------

for (const button of document.querySelectorAll("[data-advance]")) {
  button.onclick = async () => { await run("clock", "advance", button.dataset.advance); refresh(); };
}
for (const button of document.querySelectorAll("[data-radio]")) {
  button.onclick = async () => { await run("radio", button.dataset.radio); refresh(); };
}
$("radio-incoming").onclick = () => run("radio", "incoming", $("radio-number").value).then(refresh);
$("radio-dial").onclick = () => run("radio", "dial", $("radio-number").value).then(refresh);
$("radio-cell").onclick = () => run("radio", "cell", $("radio-lac").value, $("radio-cid").value).then(refresh);
$("cal-add").onclick = () => {
  const args = ["calendar", "add", "--start", $("cal-start").value, "--end", $("cal-end").value,
                "--busy", $("cal-busy").value];
  if ($("cal-categories").value) args.push("--categories", $("cal-categories").value);
  run(...args).then(refresh);
};
$("preview-run").onclick = async () => {
  $("preview").textContent = "running the programs on a copy of the device ...";
  const result = await run("preview", "--days", $("preview-days").value);
  $("preview").textContent = result.out || result.err || "(no mode changes)";
};

// The links a user sets up on the phone's home screen.
const links = [["KivTools"], ["KivTools", "Menu"], ["KivTools", "Lock"], ["KivTools", "Tools"],
               ["KivToolsShortCut"], ["KivTools", "SetMode", "1"], ["KivTools", "SetMode", "2"],
               ["KivTools", "SetMode", "3"], ["KivTools", "SetMode", "4"], ["KivTools", "SetMode", "5"]];
for (const words of links) {
  const button = document.createElement("button");
  button.textContent = words.join(" ");
  button.onclick = () => run("exec", ...words).then(refresh);
  $("links").appendChild(button);
}

// ---- the screen ---------------------------------------------------------

// "0xBBGGRR", as the device keeps colours, in CSS.
function colour(hex) {
  const value = parseInt(hex, 16) || 0;
  return `rgb(${value & 255}, ${(value >> 8) & 255}, ${(value >> 16) & 255})`;
}

function box(rect, cls) {
  const [left, top, right, bottom] = rect.split(",").map(Number);
  const node = document.createElement("div");
  node.className = "item " + cls;
  Object.assign(node.style, { left: left + "px", top: top + "px",
                              width: Math.max(0, right - left) + "px",
                              height: Math.max(0, bottom - top) + "px" });
  return node;
}

// One line of `kivdevice screen`: a window, a painted item, a control or a
// control's row.
function drawLine(line, nodes, state) {
  let m;
  if ((m = line.match(/^window \[(\d+)\] "(.*)" ([-\d,]+)/))) {
    const node = box(m[3], "window");
    node.dataset.title = m[2];
    nodes.push(node);
  } else if ((m = line.match(/^  paint fill ([-\d,]+) (0x[0-9A-Fa-f]+)/))) {
    const node = box(m[1], "fill");
    node.style.background = colour(m[2]);
    nodes.push(node);
  } else if ((m = line.match(/^  paint text ([-\d,]+) (0x[0-9A-Fa-f]+) on (0x[0-9A-Fa-f]+) format (\d+) "(.*)"$/))) {
    const node = box(m[1], "text");
    node.style.color = colour(m[2]);
    node.style.textAlign = (Number(m[4]) & 1) ? "center" : "left";
    node.textContent = m[5];
    nodes.push(node);
  } else if ((m = line.match(/^ +\[(\d+)\] (\S+) "(.*?)" style (0x[0-9A-Fa-f]+) at ([-\d,]+)(.*) colours (0x[0-9A-Fa-f]+) on (0x[0-9A-Fa-f]+)(.*)$/))) {
    const [, handle, kind, text, style, rect, flags, fore, back, rest] = m;
    const node = box(rect, "control " + kind.toLowerCase());
    node.dataset.handle = handle;
    node.style.color = colour(fore);
    node.style.background = kind === "Static" ? colour(back) : "";
    if (kind === "Static" && (parseInt(style, 16) & 3) === 1) node.style.textAlign = "center";
    if (flags.includes("disabled")) node.classList.add("disabled");
    const checkable = kind === "Button" && [2, 3].includes(parseInt(style, 16) & 15);
    node.textContent = checkable ? (rest.includes("checked") ? "\u2611 " : "\u2610 ") + text : text;
    state.control = node;
    nodes.push(node);
  } else if ((m = line.match(/^ +item( *)((?: ".*?")+)(.*)$/)) && state.control) {
    const row = document.createElement("div");
    row.className = "row" + (m[3].includes("selected") ? " selected" : "");
    row.style.paddingLeft = m[1].length * 4 + "px";
    row.textContent = [...m[2].matchAll(/"(.*?)"/g)].map((t) => t[1]).join("  ");
    state.control.appendChild(row);
  }
}

// The screen lists the topmost window first; it is drawn last.
function drawScreen(text) {
  const windows = [];
  for (const line of text.split("\n")) {
    if (line.startsWith("window ") || windows.length === 0) windows.push([]);
    windows[windows.length - 1].push(line);
  }
  const nodes = [];
  for (const lines of windows.reverse()) {
    const state = { control: null };
    for (const line of lines) drawLine(line, nodes, state);
  }
  $("screen").replaceChildren(...nodes);
}

async function refreshScreen() {
  const result = await run("screen");
  if (result.exitCode === 0) drawScreen(result.out || "");
}

$("screen").addEventListener("click", async (event) => {
  const rect = $("screen").getBoundingClientRect();
  const x = Math.round(event.clientX - rect.left), y = Math.round(event.clientY - rect.top);
  const args = ["tap", String(x), String(y)];
  if (event.ctrlKey) args.push("--control");
  await run(...args);
  refreshScreen();
});
$("screen").addEventListener("keydown", async (event) => {
  if (event.key.length === 1) await run("type", event.key);
  else await run("key", event.key);
  refreshScreen();
  event.preventDefault();
});

// ---- polling ------------------------------------------------------------

let busy = false;
async function refresh() {
  if (busy) return;
  busy = true;
  try {
    await refreshScreen();
    await refreshers[activePanel]();
  } catch (e) {
    $("status").textContent = "device not reachable: " + e;
  } finally {
    busy = false;
  }
}

// The screen as the device's profile has it (240x320, or 480x640).
run("states").then((result) => {
  const size = Object.fromEntries((result.out || "").split("\n").map((l) => l.split(" ")));
  if (size.screen_width) $("screen").style.width = size.screen_width + "px";
  if (size.screen_height) $("screen").style.height = size.screen_height + "px";
});

showPanel("mode");
setInterval(refresh, 1000);
