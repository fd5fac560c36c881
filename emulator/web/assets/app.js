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

function drawScreen(screen) {
  const root = $("screen");
  root.style.width = screen.width + "px";
  root.style.height = screen.height + "px";
  const nodes = [];
  for (const window of (screen.windows || []).slice().reverse()) {  // bottom first
    const box = document.createElement("div");
    box.className = "window";
    box.dataset.title = window.title || "";
    Object.assign(box.style, { left: window.x + "px", top: window.y + "px",
                               width: window.width + "px", height: window.height + "px" });
    for (const item of window.items || []) {
      const node = document.createElement("div");
      node.className = "item" + (item.enabled === false ? " disabled" : "");
      Object.assign(node.style, { left: item.x + "px", top: item.y + "px",
                                  width: item.width + "px", height: item.height + "px",
                                  background: item.fill || "transparent", color: item.color || "",
                                  textAlign: item.align || "left" });
      node.textContent = item.text || "";
      box.appendChild(node);
    }
    nodes.push(box);
  }
  root.replaceChildren(...nodes);
}

async function refreshScreen() {
  const result = await run("screen", "--json");
  if (result.exitCode !== 0 || !result.out) return;
  try { drawScreen(JSON.parse(result.out)); } catch (e) { /* a half-built screen: next poll */ }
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

showPanel("mode");
setInterval(refresh, 1000);
