// What each switch of mode did, from the device's switch report: in the
// journal a heading row for each switch that folds its calls and opens to them, on
// the dashboard what the last switch changed, and from "Why this mode" a
// link to the switch's entry.
"use strict";

// ---- the journal's headings ------------------------------------------------------

const switchHeads = new Map();  // firstSeq -> { row, entry, open }
let wantedSwitch = null;        // the time of a switch to open once it is shown

function forgetSwitchHeads() {
  switchHeads.clear();
}

function journalFiltered() {
  return Boolean($("journal-call").value || $("journal-process").value);
}

function switchHead(entry) {
  const row = el("tr", "switch-head");
  const head = { row, entry, open: false };
  const toggle = el("button", "switch-toggle");
  toggle.onclick = () => {
    head.open = !head.open;
    showSwitchCalls(head);
  };
  const cell = el("td");
  cell.appendChild(toggle);
  row.append(cell, el("td", "time"), el("td", "process"), el("td", "title"));
  return head;
}

function drawSwitchHead(head, calls) {
  const { entry, row } = head;
  row.dataset.firstSeq = entry.firstSeq;
  const [, time, process, title] = row.cells;
  const program = entry.program.split("\\").pop();
  drawIfChanged(row, [entry.title, entry.cause, entry.time, entry.lastSeq, calls, program], () => {
    time.textContent = entry.time;
    process.textContent = program;
    title.replaceChildren(el("b", "", entry.title), `  ${entry.cause}`,
                          el("span", "hint", `  ${calls} calls, #${entry.firstSeq} to ` +
                                             `#${entry.lastSeq}`));
  });
  showSwitchCalls(head);
}

function showSwitchCalls(head) {
  const open = head.open;
  const toggle = head.row.cells[0].firstChild;
  const mark = open ? "\u25BE" : "\u25B8";
  if (toggle.textContent !== mark) toggle.textContent = mark;
  toggle.setAttribute("aria-expanded", String(open));
  toggle.title = open ? "fold its calls" : "show its calls";
  head.row.classList.toggle("open", open);
  for (const row of $("journal").querySelectorAll(`tr[data-switch="${head.entry.firstSeq}"]`)) {
    row.hidden = !open;
  }
}

// Puts a heading above the calls of each switch that the journal shows;
// rows and headings already there stay the same nodes.
async function groupSwitches() {
  const node = $("journal");
  if (journalFiltered()) {
    // A filtered journal is the calls that match, one after the other.
    for (const head of switchHeads.values()) head.row.remove();
    switchHeads.clear();
    return;
  }
  const got = await api("/api/switches?last=100");
  const rows = [...node.querySelectorAll("tr[data-seq]")];
  for (const entry of got.switches || []) {
    // Its own process's calls; another's made meanwhile stay in sight.
    const process = entry.program.split("\\").pop().toLowerCase();
    const inside = rows.filter((row) => {
      const seq = Number(row.dataset.seq);
      return seq >= entry.firstSeq && seq <= entry.lastSeq &&
             row.dataset.process.toLowerCase() === process;
    });
    let head = switchHeads.get(entry.firstSeq);
    if (!inside.length) {
      head?.row.remove();
      switchHeads.delete(entry.firstSeq);
      continue;
    }
    if (!head) {
      head = switchHead(entry);
      switchHeads.set(entry.firstSeq, head);
    }
    head.entry = entry;
    if (head.row.nextElementSibling !== inside[0]) node.insertBefore(head.row, inside[0]);
    for (const row of inside) row.dataset.switch = entry.firstSeq;
    drawSwitchHead(head, inside.length);
  }
  openWantedSwitch();
}

// Opens the switch that a link asked for, once the journal shows it.
function openWantedSwitch() {
  if (!wantedSwitch) return;
  const heads = [...switchHeads.values()].filter((h) => h.entry.time === wantedSwitch);
  const head = heads.at(-1);
  if (!head) return;
  wantedSwitch = null;
  head.open = true;
  showSwitchCalls(head);
  $("journal-follow").checked = false;
  head.row.scrollIntoView({ block: "start" });
  head.row.classList.add("wanted");
}

// The journal's entry of the switch made at this device time.
function showSwitchEntry(time) {
  wantedSwitch = time;
  if (journalFiltered()) {
    $("journal-call").value = $("journal-process").value = "";
    if (activePanel === "journal") refreshJournal(true);
  }
  showPanel("journal");
  openWantedSwitch();
}

function switchLink(time) {
  const link = el("a", "switch-link", "its entry in the journal");
  link.href = "#journal";
  link.onclick = (event) => {
    event.preventDefault();
    showSwitchEntry(time);
  };
  return link;
}

// ---- the dashboard's marks -----------------------------------------------------

// The changes of a switch at one of these places: "key|value" (a device
// state: "call|"), as the switch report names them.
function changesAt(entry, places) {
  if (!entry || !places) return [];
  const wanted = places.map((p) => p.toLowerCase());
  return entry.changed.filter((c) => wanted.includes(`${c.key}|${c.value}`.toLowerCase()) ||
                                     wanted.includes(`${c.key}|`.toLowerCase()));
}

// Marks a tile that shows what the last switch changed, with before and after.
function markChanged(tileNode, entry, places) {
  const changes = changesAt(entry, places);
  if (!changes.length) return tileNode;
  tileNode.classList.add("changed");
  const note = el("div", "change-note");
  note.textContent = changes.map((c) => `${c.beforeWords} \u2192 ${c.afterWords}`).join(", ");
  note.title = "changed by the last switch: " + changes.map((c) => c.name).join(", ");
  tileNode.appendChild(note);
  return tileNode;
}

// The last switch and each value it changed, in words.
function lastSwitchTile(entry) {
  if (!entry) return tile("Last switch", "none recorded", "wide");
  const body = el("div", "switch-summary");
  body.append(el("div", "value", `${entry.title}  ${entry.cause}`),
              el("div", "hint", `${entry.time}: ${entry.changed.length} values changed, ` +
                                `${entry.unchanged} written as they were `),
              switchLink(entry.time));
  const list = el("ul", "switch-changes");
  for (const c of entry.changed) {
    list.appendChild(el("li", "", `${c.name}: ${c.beforeWords} \u2192 ${c.afterWords}`));
  }
  const more = el("details");
  more.append(el("summary", "", "what it changed"), list);
  body.appendChild(more);
  return tile("Last switch", body, "wide last-switch");
}
