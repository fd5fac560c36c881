// The panels beside the phone: a dashboard of the device states, why the
// current mode is current and what comes next, the registry, the journal
// (filtered, following), data files, clock, radio, calendar and contacts.
"use strict";

function table(node, headings, rows) {
  const head = el("tr");
  for (const h of headings) head.appendChild(el("th", "", h));
  node.replaceChildren(head, ...rows.map((cells) => {
    const tr = el("tr");
    for (const c of cells) tr.appendChild(el("td", "", c === undefined ? "" : String(c)));
    return tr;
  }));
}

// ---- dashboard --------------------------------------------------------------

function regValue(registry, hive, key, name) {
  const found = registry.find((v) => v.hive === hive && v.key.toLowerCase() === key.toLowerCase() &&
                                     v.name.toLowerCase() === name.toLowerCase());
  return found ? found.data : undefined;
}

// A volume as the device keeps it (0 to 0xFFFF, twice in a DWORD) in percent.
function volume(data) {
  if (data === undefined) return undefined;
  return Math.round((parseInt(data, 16) & 0xFFFF) * 100 / 0xFFFF);
}

function tile(title, value, cls) {
  const node = el("div", "tile " + (cls || ""));
  node.dataset.name = title;
  node.append(el("div", "title", title), value instanceof Node ? value : el("div", "value", value));
  return node;
}

function bar(percent) {
  const node = el("div", "bar");
  const fill = el("div", "fill");
  fill.style.width = (percent || 0) + "%";
  node.append(fill, el("span", "value", percent === undefined ? "?" : percent + "%"));
  return node;
}

function onOff(on) {
  return el("div", "value " + (on ? "on" : "off"), on ? "on" : "off");
}

const holds = { "1": "none", "8": "calendar appointment", "10": "lock screen" };

async function refreshDashboard() {
  const [states, registry, radio, mode] = await Promise.all(
      [api("/api/states"), api("/api/registry"), api("/api/radio"), currentMode()]);
  const cu = (key, name) => regValue(registry, "HKCU", key, name);
  const lm = (key, name) => regValue(registry, "HKLM", key, name);
  const seconds = (data) => data === undefined ? "?" : parseInt(data, 16) + " s";
  const wireless = Object.keys(states).filter((k) => k.startsWith("wireless."));
  const modeTile = el("div", "value mode");
  if (mode.icon) {
    modeTile.appendChild(pictureNode(mode.icon, { x: 0, y: 0, w: 32, h: 32 }, { w: 32, h: 32 },
                                     0xFF00FF, "icon"));
  }
  modeTile.append(el("span", "name", `${mode.number} ${mode.name}`));
  const hold = mode.global["SwitchOption"] || "";
  const tiles = [
    tile("Current mode", modeTile, "wide"),
    tile("Hold", (holds[hold] || hold) +
         (mode.global["SwitchMode"] > 0 ? ", then mode " + mode.global["SwitchMode"] : "")),
    tile("System volume", bar(volume(cu("\\ControlPanel\\Volume", "Volume")))),
    tile("Ringer volume", bar(volume(cu("\\ControlPanel\\Volume", "Ringer")))),
    tile("Phone volume", bar(volume(cu("\\ControlPanel\\Phone", "Vol")))),
    tile("Ring type", cu("\\ControlPanel\\Sounds\\RingTone0", "Script") || "?"),
    tile("Ring tone", (cu("\\ControlPanel\\Sounds\\RingTone0", "Sound") || "?").trim()),
    tile("Phone radio", onOff(radio.equipment === 2)),
    tile("Bluetooth", onOff((states["bluetooth.mode"] || "0") !== "0")),
    tile("Headset", mode.mode["Headset State"] === undefined ? "?" :
         onOff(mode.mode["Headset State"] === "1")),
    tile("Wi-Fi", wireless.length ? onOff(wireless.some((k) => states[k] !== "0")) : "?"),
    tile("Packet data", mode.mode["GPRS State"] === undefined ? "?" :
         onOff(mode.mode["GPRS State"] === "1")),
    tile("Backlight (battery / AC)",
         seconds(cu("\\ControlPanel\\BackLight", "BatteryTimeout")) + " / " +
         seconds(cu("\\ControlPanel\\BackLight", "ACTimeout"))),
    tile("Power off (battery / AC)",
         seconds(lm("\\System\\CurrentControlSet\\Control\\Power\\Timeouts", "BattSuspendTimeout")) +
         " / " + seconds(lm("\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
                            "ACSuspendTimeout"))),
    tile("Display", states["display.power"] || "on"),
    tile("Password", onOff(states["password.active"] === "1")),
  ];
  $("dashboard").replaceChildren(...tiles);
}

// ---- why this mode, timeline --------------------------------------------------

// Time entries of every mode ("135:08:30/"), for rules that fire together.
async function timeRules() {
  const rules = [];
  for (let n = 1; n <= 7; n++) {
    const mode = tags(await dataFile(`KivModes/KivMode${n}.txt`));
    for (const entry of (mode["Switch Time"] || "").split("/").filter((e) => e)) {
      const [days, hour, minute] = entry.split(":");
      for (const day of days || "") {
        rules.push({ mode: n, name: mode["Mode Name"] || "mode " + n, day: Number(day) % 7,
                     at: `${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}` });
      }
    }
  }
  return rules;
}

const dayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

function conflicts(rules) {
  const byMinute = new Map();
  for (const rule of rules) {
    const key = rule.day + " " + rule.at;
    if (!byMinute.has(key)) byMinute.set(key, new Map());
    byMinute.get(key).set(rule.mode, rule.name);
  }
  return [...byMinute].filter(([, modes]) => modes.size > 1).map(([key, modes]) => {
    const [day, at] = key.split(" ");
    return `${dayNames[day]} ${at}: ${[...modes.values()].join(" and ")} both switch`;
  });
}

// The last start of a program that can switch, from the journal: a wake-up
// at a time rule's minute is that rule, any other wake-up a calendar
// appointment's start or end.
function lastSwitchCause(entries, mode, rules) {
  const hold = mode.global["SwitchOption"];
  if (hold === "10") return "held by the lock screen";
  if (hold === "8") return "a calendar appointment";
  for (const entry of [...entries].reverse()) {
    const due = entry.line.match(/^RunAppAtTime .* (\d{4}-\d\d-\d\d) (\d\d:\d\d):\d\d$/);
    if (due) {
      const day = new Date(due[1] + "T00:00:00Z").getUTCDay();
      const rule = rules.find((r) => r.day === day && r.at === due[2]);
      return rule ? `the time rule of ${rule.name} at ${due[2]} (${entry.time})`
                  : `a calendar appointment (wake-up at ${entry.time})`;
    }
    if (/^RIL_NOTIFY_.*CELL|CellTower/i.test(entry.line) && /kivwakeup/i.test(entry.process)) {
      return `a cell change at ${entry.time}`;
    }
  }
  return "set by hand (a link or the menu)";
}

let lastPreview = null;
function drawTimeline(changes, days, start) {
  const timeline = $("timeline");
  const rows = [];
  const startDay = Date.parse(start.slice(0, 10) + "T00:00:00Z");
  for (let d = 0; d < days; d++) {
    const dayStart = startDay + d * 86400000;
    const row = el("div", "day");
    row.appendChild(el("span", "date", new Date(dayStart).toISOString().slice(0, 10)));
    const band = el("div", "band");
    for (const change of changes) {
      const at = Date.parse(change.time.replace(" ", "T") + "Z");
      if (at < dayStart || at >= dayStart + 86400000) continue;
      const mark = el("div", "change", `${change.time.slice(11, 16)} ${change.to}`);
      mark.style.left = ((at - dayStart) * 100 / 86400000) + "%";
      mark.title = `${change.from} \u2192 ${change.to} (${change.cause})`;
      mark.appendChild(el("span", "cause", change.cause));
      band.appendChild(mark);
    }
    row.appendChild(band);
    rows.push(row);
  }
  timeline.replaceChildren(...rows);
}

async function runPreview() {
  const days = Number($("preview-days").value) || 7;
  $("timeline").textContent = "running the programs on a copy of the device ...";
  const [clock, result] = await Promise.all([api("/api/clock"),
                                             api("/api/preview?days=" + days)]);
  if (result.error) {
    $("timeline").textContent = result.error;
    return;
  }
  lastPreview = result.changes;
  nextPreview = Promise.resolve(result.changes);
  drawTimeline(result.changes, days, clock.now);
  refreshWhy();
}
$("preview-run").onclick = runPreview;

// The next switch comes from a one-day preview, run when the panel is first
// shown (a preview runs the programs on a copy of the device: not on every
// change).
let nextPreview = null;
async function refreshWhy() {
  if (!nextPreview) {
    nextPreview = api("/api/preview?days=1").then((r) => r.changes || []);
  }
  const [mode, journal, rules, coming] = await Promise.all(
      [currentMode(), api("/api/journal?limit=2000"), timeRules(), nextPreview]);
  const next = (lastPreview || coming)[0];
  const lines = [
    ["Current mode", `${mode.number} ${mode.name}`],
    ["Why", lastSwitchCause(journal.entries, mode, rules)],
    ["Next switch", next ? `${next.time}: ${next.from} \u2192 ${next.to} (${next.cause})`
                         : "none within a day"],
  ];
  const list = el("dl");
  for (const [k, v] of lines) list.append(el("dt", "", k), el("dd", "", v));
  const warnings = conflicts(rules).map((w) => el("p", "warning", "\u26A0 " + w));
  $("why").replaceChildren(list, ...warnings);
}

// ---- registry, journal, files, clock, radio, calendar -------------------------------

let registryRows = [];
function showRegistry() {
  const filter = $("registry-filter").value.toLowerCase();
  const rows = registryRows.filter((v) => [v.hive, v.key, v.name, v.data].join(" ")
                                             .toLowerCase().includes(filter));
  table($("registry"), ["Hive", "Key", "Name", "Type", "Data"],
        rows.slice(0, 1000).map((v) => [v.hive, v.key, v.name, v.type, v.data]));
}
$("registry-filter").oninput = showRegistry;

let journalRows = [];
let journalSeq = 0;
function journalQuery() {
  return "&call=" + encodeURIComponent($("journal-call").value) +
         "&process=" + encodeURIComponent($("journal-process").value);
}
async function refreshJournal(reset) {
  if (reset) { journalRows = []; journalSeq = 0; }
  const got = await api(`/api/journal?since=${journalSeq}&limit=1000` + journalQuery());
  journalSeq = got.last;
  journalRows = journalRows.concat(got.entries).slice(-1000);
  table($("journal"), ["#", "Time", "Process", "Call"],
        journalRows.map((e) => [e.seq, e.time, e.process || e.pid, e.line]));
  if ($("journal-follow").checked) $("panel-journal").scrollTop = $("panel-journal").scrollHeight;
}
$("journal-call").oninput = () => refreshJournal(true);
$("journal-process").oninput = () => refreshJournal(true);

async function refreshFiles() {
  const list = await api("/api/files");
  const select = $("file-list");
  const chosen = select.value;
  select.replaceChildren(...(list.files || []).map((f) => new Option(f, f)));
  if (chosen) select.value = chosen;
  if (select.value) {
    $("file-text").textContent =
        (await api("/api/file?path=" + encodeURIComponent(select.value))).text || "";
  }
}
$("file-list").onchange = refreshFiles;

async function refreshClock() {
  const [clock, wakeups] = await Promise.all([api("/api/clock"), api("/api/wakeups")]);
  $("clock").textContent = clock.now + (clock.frozen ? " frozen" : " real");
  table($("wakeups"), ["Program", "Time"], wakeups.map((w) => [w.path, w.time]));
}

async function refreshRadio() {
  const radio = await api("/api/radio");
  const list = [["Call", radio.call], ["Caller", radio.caller], ["Rings", radio.rings],
                ["Cell", radio.cell ? `${radio.cell.lac} ${radio.cell.cellId}` : "none"],
                ["Cell reporting", radio.cellReporting],
                ["Radio", radio.equipment === 2 ? "on" : "off"],
                ["Clients", radio.clients.length]];
  $("radio").replaceChildren(...list.flatMap(([k, v]) => [el("dt", "", k), el("dd", "", v)]));
}

async function refreshCalendar() {
  const [coming, calendar, contacts] = await Promise.all(
      [api("/api/occurrences"), api("/api/calendar"), api("/api/contacts")]);
  if (coming.error) {
    $("occurrences-title").textContent = "Coming days: " + coming.error;
    $("occurrences").replaceChildren();
  } else {
    $("occurrences-title").textContent = `Coming ${coming.days} days (${coming.from} to ${coming.to})`;
    table($("occurrences"), ["Start", "End", "Busy", "Categories", "Subject"],
          coming.occurrences.map((o) => [o.start, o.end, o.busy, o.categories, o.subject]));
  }
  table($("calendar"), ["Id", "Start", "End", "Busy", "Categories", "Repeat", "Subject"],
        calendar.appointments.map((a) => [a.id, a.start, a.end, a.busy, a.categories, a.repeat,
                                          a.subject]));
  table($("contacts"), ["Id", "First", "Last", "Mobile", "Home", "Business"],
        contacts.map((c) => [c.id, c.first, c.last, c.mobile, c.home, c.business]));
}

Object.assign(refreshers, {
  dashboard: refreshDashboard,
  why: refreshWhy,
  registry: async () => { registryRows = await api("/api/registry"); showRegistry(); },
  journal: () => refreshJournal(false),
  files: refreshFiles,
  clock: refreshClock,
  radio: refreshRadio,
  calendar: refreshCalendar,
});

// The device tells of new journal entries and changed data files; the panel
// in view reads again, nothing is polled.
onDevice("journal", () => refreshPanel());
onDevice("files", () => refreshPanel());
onDevice("device", () => refreshPanel());

// ---- actions ----------------------------------------------------------------

for (const button of document.querySelectorAll("[data-advance]")) {
  button.onclick = () => run("clock", "advance", button.dataset.advance).then(refreshPanel);
}
for (const button of document.querySelectorAll("[data-radio]")) {
  button.onclick = () => run("radio", button.dataset.radio);
}
$("radio-incoming").onclick = () => run("radio", "incoming", $("radio-number").value);
$("radio-dial").onclick = () => run("radio", "dial", $("radio-number").value);
$("radio-cell").onclick = () => run("radio", "cell", $("radio-lac").value, $("radio-cid").value);
// The daemon's cap on an uploaded file (kMaxUploadBytes): a larger one is not sent at all.
const MAX_UPLOAD_BYTES = 16000000;

// Sends the picked file's bytes as they are; the daemon imports them in one
// transaction and answers with the result line or the one-line error.
async function importFile(input, path, result) {
  const file = input.files[0];
  input.value = "";
  if (!file) return;
  result.classList.toggle("failed", file.size > MAX_UPLOAD_BYTES);
  if (file.size > MAX_UPLOAD_BYTES) {
    result.textContent = `${file.name}: the file has ${Math.ceil(file.size / 1e6)} MB; ` +
                         `at most ${MAX_UPLOAD_BYTES / 1e6} MB are imported here`;
    return;
  }
  result.textContent = `importing ${file.name} ...`;
  try {
    const got = await api(path, { method: "POST", body: file,
                                  headers: { "Content-Type": "application/octet-stream" } });
    result.textContent = `${file.name}: ${got.error || got.message}`;
    result.classList.toggle("failed", Boolean(got.error));
  } catch (e) {
    result.textContent = `${file.name}: not imported: ${e}`;
    result.classList.add("failed");
  }
  refreshPanel();
}
for (const [name, path] of [["cal-import", "/api/calendar/import"],
                            ["contacts-import", "/api/contacts/import"]]) {
  const input = $(name + "-file");
  $(name).onclick = () => input.click();
  input.onchange = () => importFile(input, path, $(name + "-result"));
}
$("cal-add").onclick = () => {
  const args = ["calendar", "add", "--start", $("cal-start").value, "--end", $("cal-end").value,
                "--busy", $("cal-busy").value];
  if ($("cal-categories").value) args.push("--categories", $("cal-categories").value);
  run(...args).then(refreshPanel);
};

// The phone first, then the panel beside it.
connect();
api("/api/screen").then(drawScreen).finally(() => showPanel(activePanel));
