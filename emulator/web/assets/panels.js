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

// The display's power state as the device keeps it (1 to 4), in words.
const displayPowerNames = { 1: "on", 2: "standby", 3: "suspend", 4: "off" };
function displayPower(value) {
  const name = displayPowerNames[value === undefined ? 1 : value];
  return name ? el("div", "value " + (name === "on" ? "on" : "off"), name)
              : el("div", "value", `unknown (${value})`);
}

// The mode's picture as the device shows it, and its number and name.
function modeNode(mode) {
  const node = el("div", "value mode");
  if (mode.picture) {
    node.appendChild(pictureNode(mode.picture, null, { w: 32, h: 32 },
                                 0xFF00FF, "icon"));
  }
  node.append(el("span", "name", `${mode.number} ${mode.name}`));
  return node;
}

async function refreshDashboard() {
  const [states, registry, radio, ring, explained, last] = await Promise.all(
      [api("/api/states"), api("/api/registry"), api("/api/radio"), api("/api/ring"),
       whyAsItIs(), lastSwitch()]);
  const shown = explained.error || [explained.mode, explained.hold];
  drawIfChanged($("dashboard"), [states, registry, radio, ring, shown, last, zoom], () =>
      $("dashboard").replaceChildren(
          ...dashboardTiles(states, registry, radio, ring, explained, last)));
  // The hold's end needs the look ahead.
  if (!explained.error && explained.hold.kind !== "none") {
    const ahead = await why();
    const hold = $("dashboard").querySelector('[data-name="Hold"] .value');
    if (!ahead.error && hold && hold.textContent !== ahead.hold.text) {
      hold.textContent = ahead.hold.text;
    }
  }
}

// The volumes under the names the settings editor gives them; a tile whose
// value the last switch changed is marked with its before and after.
function dashboardTiles(states, registry, radio, ring, explained, last) {
  const cu = (key, name) => regValue(registry, "HKCU", key, name);
  const lm = (key, name) => regValue(registry, "HKLM", key, name);
  const seconds = (data) => data === undefined ? "unknown" : parseInt(data, 16) + " s";
  const wireless = Object.keys(states).filter((k) => k.startsWith("wireless."));
  const modeTile = explained.error ? el("div", "value", "unknown: " + explained.error)
                                   : modeNode(explained.mode);
  const bl = "\\ControlPanel\\BackLight|";
  const timeouts = "\\System\\CurrentControlSet\\Control\\Power\\Timeouts|";
  const marked = (node, ...places) => markChanged(node, last, places);
  return [
    tile("Current mode", modeTile, "wide"),
    tile("Hold", explained.error ? "unknown" : explained.hold.text, "wide"),
    lastSwitchTile(last),
    marked(tile("System Volume", bar(volume(cu("\\ControlPanel\\Volume", "Volume")))),
           "\\ControlPanel\\Volume|Volume"),
    marked(tile("Phone Volume", bar(volume(cu("\\ControlPanel\\Volume", "Ringer")))),
           "\\ControlPanel\\Volume|Ringer"),
    marked(tile("Speaker Volume", bar(volume(cu("\\ControlPanel\\Phone", "Vol")))),
           "\\ControlPanel\\Phone|Vol"),
    marked(tile("Ring type", ring.ringType), "\\ControlPanel\\Sounds\\RingTone0|Script"),
    marked(ringToneTile(ring.ringTone), "\\ControlPanel\\Sounds\\RingTone0|Sound"),
    marked(tile("Phone radio", onOff(radio.equipment === 2)), "RIL_SetEquipmentState|"),
    marked(tile("Bluetooth", onOff((states["bluetooth.mode"] || "0") !== "0")), "BthSetMode|"),
    marked(tile("Wi-Fi", wireless.length ? onOff(wireless.some((k) => states[k] !== "0"))
                                         : "unknown (no Wi-Fi adapter)"), "ChangeRadioState|"),
    marked(tile("Backlight (battery / AC)",
                seconds(cu("\\ControlPanel\\BackLight", "BatteryTimeout")) + " / " +
                seconds(cu("\\ControlPanel\\BackLight", "ACTimeout"))),
           bl + "BatteryTimeout", bl + "ACTimeout"),
    marked(tile("Brightness (battery / AC)",
                levelText(cu("\\ControlPanel\\BackLight", "BrightNess")) + " / " +
                levelText(cu("\\ControlPanel\\BackLight", "ACBrightNess"))),
           bl + "BrightNess", bl + "ACBrightNess"),
    marked(tile("Power off (battery / AC)",
                seconds(lm("\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
                           "BattSuspendTimeout")) + " / " +
                seconds(lm("\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
                           "ACSuspendTimeout"))),
           timeouts + "BattSuspendTimeout", timeouts + "ACSuspendTimeout"),
    marked(tile("Display", displayPower(states["display.power"])), "SetPowerManagement|",
           "ChangeDisplaySettingsEx|"),
    marked(tile("Password", onOff(states["password.active"] === "1")), "SetPasswordActive|"),
  ];
}

// A brightness level of the settings editor's 0 to 10.
function levelText(data) {
  return data === undefined ? "unknown" : `${parseInt(data, 16)} of 10`;
}

// The ring tone's file name; its whole path when the pointer rests on it.
function ringToneTile(path) {
  if (!path || !path.trim()) return tile("Ring tone", "unknown");
  const full = path.trim();
  const value = el("div", "value", full.split("\\").pop());
  value.title = full;
  return tile("Ring tone", value);
}

// ---- why this mode, timeline --------------------------------------------------

function describeChange(change) {
  return `${change.time}: ${change.from} \u2192 ${change.to} (${change.cause})`;
}

// The device as it is at once; the next switch, the hold's end and the
// coming days once the copy of the device has run ahead. While a new answer
// is worked out the last complete one stays, marked as being refreshed.
let whyShown = false;  // a complete answer is on the panel
async function refreshWhy() {
  if (!whyShown) {
    const now = await whyAsItIs();
    if (now.error) {
      $("why").replaceChildren(el("p", "failed", "The device could not be explained: " +
                                                 now.error));
      return;
    }
    drawIfChanged($("why"), [now.mode, now.hold, now.last, now.warnings],
                  () => drawWhy(now, null));
  }
  $("why").classList.add("refreshing");
  let ahead;
  try {
    ahead = await why();
  } finally {
    $("why").classList.remove("refreshing");
  }
  if (ahead.error) {
    const now = await whyAsItIs();
    if (now.error) return;
    drawWhy(now, "could not look ahead: " + ahead.error);
    drawnData.delete($("why"));
    whyShown = false;
    return;
  }
  whyShown = true;
  const { now, lookedUntil, ...shown } = ahead;
  drawIfChanged($("why"), shown, () => drawWhy(ahead, null));
  drawIfChanged($("timeline"), ahead.timeline, () => drawTimeline(ahead.timeline));
  $("timeline-note").textContent = ahead.complete ? "" :
      `Looked ahead until ${ahead.lookedUntil}: far enough for the next switch. ` +
      `"Look again" shows every switch of the ${ahead.days} days.`;
}

function drawWhy(explained, aheadProblem) {
  const last = explained.last;
  const lookedAhead = explained.days > 0;
  const lines = [
    ["Current mode", modeNode(explained.mode)],
    ["Hold", explained.hold.text],
    ["Last switch", last ? lastSwitchFact(last) : "none recorded"],
    ["Next switch", aheadProblem || (!lookedAhead ? "looking ahead ..."
                    : explained.next ? describeChange(explained.next)
                    : `none within ${explained.days} days`)],
  ];
  const list = el("dl");
  list.id = "why-facts";
  for (const [k, v] of lines) {
    const dd = el("dd");
    dd.dataset.name = k;
    dd.append(v);
    list.append(el("dt", "", k), dd);
  }
  const warnings = explained.warnings.map((w) => el("p", "warning", "\u26A0 " + w));
  $("why").replaceChildren(list, ...warnings);
}

// When and why, and a link to its entry in the journal.
function lastSwitchFact(last) {
  const fact = el("span");
  // The words a person or a link started the program with say which.
  fact.append(`${last.time}: ${last.cause}` +
              (["by hand", "lock"].includes(last.cause) && last.commandLine
                   ? ` (${last.commandLine})` : "") + " ", switchLink(last.time));
  return fact;
}

// One row a day from the device's today: the switches as marks on the day's
// band and, below it, a line each.
function drawTimeline(days) {
  $("timeline").replaceChildren(...days.map((day) => {
    const row = el("div", "day");
    row.appendChild(el("span", "date", `${day.weekday.slice(0, 3)} ${day.date}`));
    const band = el("div", "band");
    const list = el("ul", "changes");
    for (const change of day.changes) {
      const [h, m, sec] = change.time.slice(11).split(":").map(Number);
      const mark = el("div", "change");
      mark.style.left = ((h * 3600 + m * 60 + sec) * 100 / 86400) + "%";
      mark.title = describeChange(change);
      band.appendChild(mark);
      list.appendChild(el("li", "", `${change.time.slice(11, 16)} ${change.from} \u2192 ` +
                                    `${change.to} (${change.cause})`));
    }
    const body = el("div", "body");
    body.append(band, day.changes.length ? list : el("p", "hint", "no switch"));
    row.appendChild(body);
    return row;
  }));
}

// A whole number in a range typed into a field, else the field says why.
function numberField(id, low, high, what) {
  const input = $(id);
  const text = input.value.trim();
  const value = Number(text);
  const ok = /^\d+$/.test(text) && value >= low && value <= high;
  fieldError(input, ok ? "" : `${what}: a whole number from ${low} to ${high}`);
  return ok ? value : null;
}

// The message of a field's error right after it; none clears it.
function fieldError(input, message) {
  let note = input.nextElementSibling;
  if (!note || !note.classList.contains("field-error")) {
    note = el("span", "field-error");
    input.after(note);
  }
  note.textContent = message;
  input.classList.toggle("invalid", Boolean(message));
}

$("preview-run").onclick = () => {
  const days = numberField("preview-days", 1, 366, "Days");
  if (days === null) return;
  whyDays = days;
  whyTimeline = true;
  whyAnswer = null;
  refreshPanel();
};

// ---- registry, journal, files, radio, calendar -------------------------------

let registryRows = [];
function showRegistry() {
  const filter = $("registry-filter").value.toLowerCase();
  const rows = registryRows.filter((v) => [v.hive, v.key, v.name, v.data].join(" ")
                                             .toLowerCase().includes(filter)).slice(0, 1000);
  drawIfChanged($("registry"), rows, () => table(
      $("registry"), ["Hive", "Key", "Name", "Type", "Data"],
      rows.map((v) => [v.hive, v.key, v.name, v.type, v.data])));
}
$("registry-filter").oninput = showRegistry;

let journalSeq = 0;
function journalQuery() {
  return "&call=" + encodeURIComponent($("journal-call").value) +
         "&process=" + encodeURIComponent($("journal-process").value);
}
// New entries are added below the ones shown; the oldest go beyond 1000.
async function refreshJournal(reset) {
  const query = journalQuery();
  if (reset) journalSeq = 0;
  const got = await api(`/api/journal?since=${journalSeq}&limit=1000` + query);
  if (query !== journalQuery()) return;  // typed meanwhile: that read follows
  journalSeq = got.last;
  const node = $("journal");
  if (reset || !node.rows.length) {
    table(node, ["#", "Time", "Process", "Call"], []);
    forgetSwitchHeads();
  }
  for (const e of got.entries) {
    const tr = el("tr");
    tr.dataset.seq = e.seq;
    tr.dataset.process = e.process || "";
    if (e.line.startsWith("PlaySound ")) tr.classList.add("sound");
    for (const c of [e.seq, e.time, e.process || e.pid, e.line]) {
      tr.appendChild(el("td", "", String(c)));
    }
    node.appendChild(tr);
  }
  const calls = node.querySelectorAll("tr[data-seq]");
  for (let i = 0; i < calls.length - 1000; i++) calls[i].remove();
  // A switch's calls fold under its heading.
  if (got.entries.length || reset) await groupSwitches();
  if ($("journal-follow").checked) followJournal();
}
$("journal-call").oninput = () => refreshJournal(true);
$("journal-process").oninput = () => refreshJournal(true);

// "follow" keeps the newest entry in sight; scrolling up lets go of it, and
// scrolling back to the bottom takes it up again.
let journalScrolledTo = null;  // where following put it
function followJournal() {
  const panel = $("panel-journal");
  panel.scrollTop = panel.scrollHeight;
  journalScrolledTo = panel.scrollTop;
}
$("panel-journal").addEventListener("scroll", () => {
  const panel = $("panel-journal");
  if (panel.scrollTop === journalScrolledTo) return;
  journalScrolledTo = null;
  const atBottom = panel.scrollTop + panel.clientHeight >= panel.scrollHeight - 4;
  $("journal-follow").checked = atBottom;
});
$("journal-follow").onchange = () => { if ($("journal-follow").checked) followJournal(); };

async function refreshFiles() {
  const list = await api("/api/files");
  const select = $("file-list");
  const chosen = select.value;
  drawIfChanged(select, list.files || [], () => {
    select.replaceChildren(...(list.files || []).map((f) => new Option(f, f)));
    if (chosen) select.value = chosen;
  });
  if (select.value) {
    const text = (await api("/api/file?path=" + encodeURIComponent(select.value))).text || "";
    if ($("file-text").textContent !== text) $("file-text").textContent = text;
  }
}
$("file-list").onchange = refreshFiles;

// What a command answered, in the page's words: done, or its reason.
function commandResult(node, result, done) {
  const failed = result.exitCode !== 0;
  $("status").textContent = "";  // said here, beside what caused it
  node.classList.toggle("failed", failed);
  node.textContent = failed ? (result.err || "not done").replace(/^kivdevice: /, "").trim()
                            : done;
  return !failed;
}

async function refreshRadio() {
  const [radio, calls] = await Promise.all([api("/api/radio"), api("/api/calls")]);
  const list = [["Call", radio.call], ["Caller", radio.caller || "none"], ["Rings", radio.rings],
                ["Cell", radio.cell ? `${radio.cell.lac} ${radio.cell.cellId}` : "none"],
                ["Cell reporting", radio.cellReporting ? "on" : "off"],
                ["Radio", radio.equipment === 2 ? "on" : "off"],
                ["Programs listening", radio.clients.length]];
  drawIfChanged($("radio"), list, () => $("radio").replaceChildren(
      ...list.flatMap(([k, v]) => [el("dt", "", k), el("dd", "", v)])));
  drawIfChanged($("calls"), calls, () => table(
      $("calls"), ["Time", "Number", "Contact", "Rings", "What happened"],
      calls.slice().reverse().map((c) => [
        c.time, c.number || "withheld", c.contact || "unknown", c.rings,
        c.outcome + (c.decidedBy ? `: ${c.decidedBy}` : "") +
            (c.ended ? ` (ended ${c.ended.slice(11)})` : "")])));
}

// On the phone's screen while a call rings: who calls.
// A ring type that vibrates marks the call so.
async function showCall() {
  const radio = await api("/api/radio");
  const ring = await readRinging(radio);
  const text = radio.call !== "incoming" ? "" :
      `\u260E Incoming call from ${radio.caller || "a withheld number"} (ring ${radio.rings})`;
  const shaking = Boolean(text && ring && vibrates(ring.type));
  const shown = text + (shaking ? "|vibrates" : "");
  if (callBanner.dataset.shown !== shown) {
    callBanner.dataset.shown = shown;
    callBanner.textContent = text;
    if (shaking) callBanner.appendChild(el("span", "vibration", " \u224B vibrates"));
    callBanner.classList.toggle("vibrates", shaking);
  }
  callBanner.hidden = !text;
}
onDevice("radio", showCall);

// What the calendar panel drew last: a change elsewhere on the device reads
// the panel again, and redrawing the same rows would take its buttons away
// from under a finger.
let calendarDrawn = "";

async function refreshCalendar() {
  const [coming, calendar] = await Promise.all([api("/api/occurrences"), api("/api/calendar")]);
  const read = JSON.stringify([coming, calendar]);
  if (read === calendarDrawn) return;
  calendarDrawn = read;
  if (coming.error) {
    $("occurrences-title").textContent = "Coming days: " + coming.error;
    $("occurrences").replaceChildren();
  } else {
    $("occurrences-title").textContent = `Coming ${coming.days} days (${coming.from} to ${coming.to})`;
    table($("occurrences"), ["Start", "End", "Busy", "Categories", "Subject"],
          coming.occurrences.map((o) => [o.start, o.end, busyName(o.busy), o.categories,
                                         o.subject]));
  }
  drawAppointments(calendar.appointments);
}

async function refreshContacts() {
  const contacts = await api("/api/contacts");
  drawIfChanged($("contacts"), contacts, () => table(
      $("contacts"), ["Id", "First", "Last", "Mobile", "Home", "Business"],
      contacts.map((c) => [c.id, c.first, c.last, c.mobile, c.home, c.business])));
}

// A busy status in the words of the field that sets it.
const busyNames = ["free", "tentative", "busy", "out of office"];
function busyName(busy) { return busyNames[busy] || String(busy); }

// The appointments, an imported series as one row; each can be deleted, and
// everything that came from one file at once.
function drawAppointments(calendar) {
  const head = el("tr");
  for (const h of ["Start", "End", "Busy", "Categories", "Repeat", "Subject", "From", ""]) {
    head.appendChild(el("th", "", h));
  }
  const files = new Set();
  const rows = calendar.map((a) => {
    const tr = el("tr");
    tr.dataset.subject = a.subject;
    const repeat = a.occurrences > 1 ? `${a.occurrences} times until ${a.lastStart.slice(0, 10)}`
                 : a.repeat === "none" ? "once" : `${a.repeat} until ${a.repeatUntil}`;
    for (const c of [a.start, a.end, busyName(a.busy), a.categories, repeat, a.subject,
                     a.source]) {
      tr.appendChild(el("td", "", c === undefined ? "" : String(c)));
    }
    if (a.source) files.add(a.source);
    const remove = el("button", "", a.occurrences > 1 ? "Delete series" : "Delete");
    remove.onclick = async () => {
      const args = a.uid ? ["calendar", "rm", "--event", a.uid] : ["calendar", "rm", String(a.id)];
      commandResult($("cal-result"), await run(...args), `Deleted "${a.subject || a.start}".`);
      refreshPanel();
    };
    const cell = el("td");
    cell.appendChild(remove);
    tr.appendChild(cell);
    return tr;
  });
  $("calendar").replaceChildren(head, ...rows);
  $("cal-files").replaceChildren(...[...files].map((name) => {
    const button = el("button", "", `Delete all from ${name}`);
    button.onclick = async () => {
      commandResult($("cal-result"), await run("calendar", "rm", "--file", name),
                    `Deleted everything imported from ${name}.`);
      refreshPanel();
    };
    return button;
  }));
}

Object.assign(refreshers, {
  dashboard: refreshDashboard,
  why: refreshWhy,
  registry: async () => { registryRows = await api("/api/registry"); showRegistry(); },
  journal: () => refreshJournal(false),
  files: refreshFiles,
  radio: refreshRadio,
  calendar: refreshCalendar,
  contacts: refreshContacts,
});

// ---- actions ----------------------------------------------------------------

// What the radio did, or why not, beside its buttons.
async function radio(done, ...args) {
  commandResult($("radio-result"), await run("radio", ...args), done);
  refreshPanel();
}
const radioDone = { answer: "Answered.", hangup: "Hung up." };
for (const button of document.querySelectorAll("[data-radio]")) {
  button.onclick = () => radio(radioDone[button.dataset.radio], button.dataset.radio);
}
// A telephone number: digits, with the usual "+", blanks and brackets.
function numberOfCaller() {
  const input = $("radio-number");
  const ok = /^[+0-9 ()#*-]{0,40}$/.test(input.value);
  fieldError(input, ok ? "" : "digits, +, blanks, brackets and - only");
  return ok ? input.value.trim() : null;
}
$("radio-incoming").onclick = () => {
  const number = numberOfCaller();
  if (number !== null) {
    radio(`A call comes in from ${number || "a withheld number"}.`, "incoming", number);
  }
};
$("radio-dial").onclick = () => {
  const number = numberOfCaller();
  if (number) radio(`Dialling ${number}.`, "dial", number);
  else if (number === "") fieldError($("radio-number"), "a number to dial");
};
$("radio-cell").onclick = () => {
  const lac = numberField("radio-lac", 0, 65535, "Area code");
  const cid = numberField("radio-cid", 0, 268435455, "Cell id");
  if (lac !== null && cid !== null) {
    radio(`The phone is now in cell ${lac}-${cid}.`, "cell", String(lac), String(cid));
  }
};
// The daemon's cap on an uploaded file, asked of it: a larger one is not sent at all.
const uploadLimit = api("/api/limits").then((limits) => limits.maxUploadBytes);

// Sends the picked file's bytes as they are; the daemon imports them in one
// transaction and answers with the result line or the one-line error.
async function importFile(input, path, result) {
  const file = input.files[0];
  input.value = "";
  if (!file) return;
  const maxBytes = await uploadLimit;
  result.classList.toggle("failed", file.size > maxBytes);
  if (file.size > maxBytes) {
    result.textContent = `${file.name}: the file has ${Math.ceil(file.size / 1e6)} MB; ` +
                         `at most ${maxBytes / 1e6} MB are imported here`;
    return;
  }
  result.textContent = `importing ${file.name} ...`;
  try {
    const got = await api(path + "?name=" + encodeURIComponent(file.name),
                          { method: "POST", body: file,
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
// "YYYY-MM-DD HH:MM" in a field, else the field says what it wants.
function minuteField(input) {
  const text = input.value.trim();
  const valid = /^\d{4}-\d\d-\d\d \d\d:\d\d$/.test(text) &&
                !Number.isNaN(Date.parse(text.replace(" ", "T") + ":00Z"));
  fieldError(input, valid ? "" : "a date and time such as 2026-12-16 10:00");
  return valid ? text : null;
}

$("cal-add").onclick = async () => {
  const start = minuteField($("cal-start"));
  const end = minuteField($("cal-end"));
  if (!start || !end) return;
  if (end <= start) {
    fieldError($("cal-end"), "the end must come after the start");
    return;
  }
  const args = ["calendar", "add", "--start", start, "--end", end, "--busy", $("cal-busy").value];
  if ($("cal-categories").value) args.push("--categories", $("cal-categories").value);
  commandResult($("cal-result"), await run(...args), `Added the appointment at ${start}.`);
  refreshPanel();
};

// The phone first, then the panel beside it, once the stream is open.
connect();
