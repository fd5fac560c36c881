// The phone's screen: every visible window drawn from its controls' state
// and its display list, bottom first; a home screen with a status bar and
// links when no window is open; the soft input panel as a keyboard. A finger
// taps, drags lists and trees, and types; the device's next screen comes on
// the event stream, and only windows that changed are drawn again.
"use strict";

let screenState = { width: 240, height: 320, dpi: 96, sip: false, windows: [] };
const drawnWindows = new Map();  // hwnd -> { json, node }
window.kivScreenDraws = 0;       // for timing taps against redraws (kivLastDrawAt)

// ---- pictures -----------------------------------------------------------

const pictures = new Map();  // id|transparent -> Promise of a canvas

// The picture with its transparent colour left out, as the device draws it.
function picture(id, transparent) {
  const key = id + "|" + transparent;
  if (!pictures.has(key)) {
    pictures.set(key, new Promise((resolve) => {
      const img = new Image();
      img.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const g = canvas.getContext("2d");
        g.drawImage(img, 0, 0);
        if (transparent !== null && transparent !== undefined) {
          const data = g.getImageData(0, 0, canvas.width, canvas.height);
          const [r, gr, b] = [transparent & 255, (transparent >> 8) & 255, (transparent >> 16) & 255];
          for (let i = 0; i < data.data.length; i += 4) {
            if (data.data[i] === r && data.data[i + 1] === gr && data.data[i + 2] === b) {
              data.data[i + 3] = 0;
            }
          }
          g.putImageData(data, 0, 0);
        }
        resolve(canvas);
      };
      // Not there yet (a program stores its pictures as it paints them): ask
      // again at the next drawing.
      img.onerror = () => { pictures.delete(key); resolve(null); };
      img.src = "/api/image?token=" + TOKEN + "&id=" + encodeURIComponent(id);
    }));
  }
  return pictures.get(key);
}

// A canvas showing part `from` of a picture, sized to `to`.
function pictureNode(id, from, to, transparent, cls) {
  const canvas = document.createElement("canvas");
  canvas.className = cls || "image";
  canvas.width = Math.max(1, to.w);
  canvas.height = Math.max(1, to.h);
  canvas.dataset.image = id;
  picture(id, transparent).then((source) => {
    if (!source) return;
    canvas.getContext("2d").drawImage(source, from.x, from.y, from.w, from.h, 0, 0, to.w, to.h);
    canvas.dataset.drawn = "1";
  });
  return canvas;
}

// ---- windows and controls ---------------------------------------------------

function place(node, [left, top, right, bottom], origin = [0, 0]) {
  Object.assign(node.style, { left: (left - origin[0]) + "px", top: (top - origin[1]) + "px",
                              width: Math.max(0, right - left) + "px",
                              height: Math.max(0, bottom - top) + "px" });
  return node;
}

function drawPaint(item, origin) {
  const [l, t, r, b] = item.rect;
  const rect = [l + origin[0], t + origin[1], r + origin[0], b + origin[1]];
  if (item.kind === "fill") {
    const node = place(el("div", "item fill"), rect);
    node.style.background = colour(item.colour);
    return node;
  }
  if (item.kind === "text") {
    const node = place(el("div", "item text", item.text), rect);
    node.style.color = colour(item.colour);
    node.style.textAlign = item.format & 1 ? "center" : item.format & 2 ? "right" : "left";
    return node;
  }
  const [sl, st, sr, sb] = item.source;
  const node = pictureNode(item.image, { x: sl, y: st, w: sr - sl, h: sb - st },
                           { w: r - l, h: b - t }, item.transparent, "item image");
  return place(node, rect);
}

const kind = (control) => (control.class || "").toLowerCase();

function rowsOf(control, parent) {
  const list = el("div", "rows");
  list.style.top = (control.headerHeight || 0) + "px";
  const shown = control.items.slice(control.topIndex || 0);
  shown.forEach((item, i) => {
    const row = el("div", "row" + (item.selected ? " selected" : ""));
    row.style.height = row.style.lineHeight = control.rowHeight + "px";
    row.dataset.index = (control.topIndex || 0) + i;
    parent(item, row);
    list.appendChild(row);
  });
  return list;
}

function listView(control, node) {
  if (control.headerHeight) {
    const header = el("div", "header");
    header.style.height = control.headerHeight + "px";
    for (const column of control.columns) {
      const cell = el("span", "cell", column.text);
      cell.style.width = column.width + "px";
      header.appendChild(cell);
    }
    node.appendChild(header);
  }
  node.appendChild(rowsOf(control, (item, row) => {
    item.texts.forEach((text, i) => {
      const cell = el("span", "cell", text);
      if (control.columns[i]) cell.style.width = control.columns[i].width + "px";
      row.appendChild(cell);
    });
  }));
}

function treeView(control, node) {
  const indent = Math.round(19 * control.rowHeight / 17);
  node.appendChild(rowsOf(control, (item, row) => {
    row.style.paddingLeft = item.depth * indent + "px";
    row.appendChild(el("span", "twisty", item.hasChildren ? (item.expanded ? "\u2212" : "+") : ""));
    const piece = control.images[item.image];
    if (piece) {
      const [l, t, r, b] = piece.rect;
      row.appendChild(pictureNode(piece.source, { x: l, y: t, w: r - l, h: b - t },
                                  { w: r - l, h: b - t }, piece.transparent, "icon"));
    }
    row.appendChild(el("span", "label", item.texts[0] || ""));
  }));
}

function comboBox(control, node) {
  const shown = control.selected >= 0 && control.items[control.selected]
                  ? control.items[control.selected].texts[0] : control.text;
  node.appendChild(el("span", "field", shown));
  node.appendChild(el("span", "arrow", "\u25BE"));
}

// An open drop-down lies over everything else of its window.
function popupOf(control) {
  const popup = place(el("div", "control popup"), control.popup);
  popup.dataset.handle = control.hwnd;
  popup.appendChild(rowsOf({ ...control, headerHeight: 0 }, (item, row) => {
    row.textContent = item.texts[0] || "";
  }));
  return popup;
}

function edit(control, node) {
  const text = control.text || "";
  if (!control.focused || control.caret < 0) {
    node.textContent = text;
    return;
  }
  const from = Math.min(control.caret, control.anchor), to = Math.max(control.caret, control.anchor);
  node.append(text.slice(0, from));
  if (to > from) node.appendChild(el("span", "selection", text.slice(from, to)));
  const caret = el("span", "caret");
  if (control.caret === from && to > from) node.insertBefore(caret, node.lastChild);
  else node.appendChild(caret);
  node.append(text.slice(to));
}

function button(control, node) {
  const type = control.style & 15;
  if (type === 2 || type === 3 || type === 5 || type === 6) {
    node.classList.add("check");
    node.textContent = (control.check ? "\u2611 " : "\u2610 ") + control.text;
  } else if (type === 4 || type === 9) {
    node.classList.add("radio");
    node.textContent = (control.check ? "\u25C9 " : "\u25CB ") + control.text;
  } else if (type === 7) {
    node.classList.add("group");
    node.appendChild(el("span", "legend", control.text));
  } else {
    node.classList.add("push");
    node.textContent = control.text;
  }
}

function timePicker(control, node) {
  node.appendChild(el("span", "field", control.text));
  if (control.style & 1) {  // spin buttons
    const spin = el("span", "spin");
    spin.style.width = Math.round(16 * screenState.dpi / 96) + "px";
    spin.append(el("span", "up", "\u25B4"), el("span", "down", "\u25BE"));
    node.appendChild(spin);
  }
}

const drawers = { systreeview32: treeView, syslistview32: listView, combobox: comboBox,
                  edit, button, sysdatetimepick32: timePicker };

function drawControl(control, nodes, popups) {
  const node = place(el("div", "control " + kind(control)), control.rect);
  node.dataset.handle = control.hwnd;
  if (control.textColour !== undefined) node.style.color = colour(control.textColour);
  if (kind(control) === "static" && control.background !== undefined) {
    node.style.background = colour(control.background);
    const align = control.style & 3;
    if (align === 1) node.style.textAlign = "center";
    if (align === 2) node.style.textAlign = "right";
  }
  if (control.enabled === false) node.classList.add("disabled");
  if (control.focused) node.classList.add("focused");
  const drawer = drawers[kind(control)];
  if (drawer) drawer(control, node);
  else node.textContent = control.text || "";
  nodes.push(node);
  if (control.popup) popups.push(popupOf(control));
  for (const child of control.children || []) drawControl(child, nodes, popups);
}

function drawWindow(win) {
  const node = el("div", "window");
  node.dataset.title = win.title;
  node.dataset.handle = win.hwnd;
  const nodes = [], popups = [];
  for (const item of win.paint) nodes.push(drawPaint(item, win.rect));
  for (const control of win.controls) drawControl(control, nodes, popups);
  node.append(...nodes, ...popups);
  return node;
}

// ---- home screen, status bar, keyboard ------------------------------------

const links = [["KivTools"], ["KivTools", "Menu"], ["KivTools", "Lock"], ["KivTools", "Tools"],
               ["KivToolsShortCut"], ["KivTools", "SetMode", "1"], ["KivTools", "SetMode", "2"],
               ["KivTools", "SetMode", "3"], ["KivTools", "SetMode", "4"],
               ["KivTools", "SetMode", "5"]];
let clockBase = null;  // { device: ms, host: ms, frozen }

function deviceClockText() {
  if (!clockBase) return "";
  const now = clockBase.frozen ? clockBase.device : clockBase.device + Date.now() - clockBase.host;
  return new Date(now).toISOString().slice(11, 16);
}

async function drawHome(home) {
  const [mode, clock] = await Promise.all([currentMode(), api("/api/clock")]);
  clockBase = { device: Date.parse(clock.now.replace(" ", "T") + "Z"), host: Date.now(),
                frozen: clock.frozen };
  const bar = el("div", "statusbar");
  const icon = mode.icon ? pictureNode(mode.icon, { x: 0, y: 0, w: 32, h: 32 }, { w: 16, h: 16 },
                                       0xFF00FF, "icon") : el("span");
  bar.append(icon, el("span", "mode", mode.name || "no mode"), el("span", "time", deviceClockText()));
  const grid = el("div", "links");
  grid.addEventListener("pointerdown", (event) => event.stopPropagation());
  for (const words of links) {
    const label = words[1] === "SetMode" ? `Mode ${words[2]}` : words.slice(1).join(" ") || words[0];
    const link = el("button", "link", label);
    link.title = words.join(" ");
    link.onclick = (event) => { event.stopPropagation(); run("exec", ...words); };
    grid.appendChild(link);
  }
  home.replaceChildren(bar, grid);
}
setInterval(() => {
  const time = document.querySelector("#screen .statusbar .time");
  if (time) time.textContent = deviceClockText();
}, 15000);

const keyRows = ["1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"];
function drawKeyboard() {
  const pad = el("div", "keyboard");
  for (const keys of keyRows) {
    const row = el("div", "keys");
    for (const k of keys) row.appendChild(el("button", "key", k));
    pad.appendChild(row);
  }
  const last = el("div", "keys");
  last.append(el("button", "key wide", "space"), el("button", "key", "\u232B"),
              el("button", "key", "\u21B5"));
  pad.appendChild(last);
  pad.addEventListener("pointerdown", (event) => event.stopPropagation());
  pad.addEventListener("click", (event) => {
    event.stopPropagation();
    const key = event.target.closest(".key");
    if (!key) return;
    const label = key.textContent;
    if (label === "space") input({ kind: "text", text: " " });
    else if (label === "\u232B") input({ kind: "key", key: "back" });
    else if (label === "\u21B5") input({ kind: "key", key: "return" });
    else input({ kind: "text", text: label });
  });
  return pad;
}

// ---- drawing the screen -----------------------------------------------------

let homeNode = null, keyboardNode = null;
function drawScreen(state) {
  screenState = state;
  const screen = $("screen");
  screen.style.width = state.width + "px";
  screen.style.height = state.height + "px";
  const wanted = [];
  const seen = new Set();
  for (const win of [...state.windows].reverse()) {
    const json = JSON.stringify(win);
    let drawn = drawnWindows.get(win.hwnd);
    if (!drawn || drawn.json !== json) {
      drawn = { json, node: drawWindow(win) };
      drawnWindows.set(win.hwnd, drawn);
    }
    seen.add(win.hwnd);
    wanted.push(drawn.node);
  }
  for (const hwnd of [...drawnWindows.keys()]) if (!seen.has(hwnd)) drawnWindows.delete(hwnd);
  if (state.windows.length === 0) {
    homeNode = homeNode || el("div", "home");
    drawHome(homeNode);
    wanted.push(homeNode);
  }
  if (state.sip) {
    keyboardNode = keyboardNode || drawKeyboard();
    wanted.push(keyboardNode);
  }
  // Only nodes that moved or are new touch the page.
  wanted.forEach((node, i) => {
    if (screen.children[i] !== node) screen.insertBefore(node, screen.children[i] || null);
  });
  while (screen.children.length > wanted.length) screen.lastChild.remove();
  window.kivScreenDraws++;
  window.kivLastDrawAt = performance.now();
}

onDevice("screen", async (state) => drawScreen(state || await api("/api/screen")));
onDevice("files", () => { if (screenState.windows.length === 0) drawScreen(screenState); });

// ---- input ----------------------------------------------------------------------

// In order: a key typed after a tap reaches the field the tap chose.
let inputChain = Promise.resolve();
function input(body) {
  inputChain = inputChain.then(() => post("/api/input", body)).catch(() => {});
  return inputChain;
}

function screenPoint(event) {
  const rect = $("screen").getBoundingClientRect();
  return { x: Math.round(event.clientX - rect.left), y: Math.round(event.clientY - rect.top) };
}

const inside = ([l, t, r, b], p) => p.x >= l && p.x < r && p.y >= t && p.y < b;

// The list, tree or open drop-down under a point, topmost window first.
function scrollableAt(point) {
  let found = null;
  const visit = (control) => {
    if (control.popup && inside(control.popup, point)) found = found || control;
    if (control.rowHeight && kind(control) !== "combobox" && inside(control.rect, point)) {
      found = found || control;
    }
    (control.children || []).forEach(visit);
  };
  for (const win of screenState.windows) {
    if (!inside(win.rect, point)) continue;
    win.controls.forEach(visit);
    return found;
  }
  return null;
}

let drag = null;
$("screen").addEventListener("pointerdown", (event) => {
  if (event.button !== 0) return;
  const point = screenPoint(event);
  drag = { start: point, moved: false, sent: 0, control: scrollableAt(point), ctrl: event.ctrlKey };
  $("screen").setPointerCapture(event.pointerId);
  $("screen").focus();
});
$("screen").addEventListener("pointermove", (event) => {
  if (!drag) return;
  const point = screenPoint(event);
  const dy = point.y - drag.start.y;
  if (Math.abs(dy) > 6) drag.moved = true;
  if (!drag.moved || !drag.control) return;
  // A finger that moves up shows the rows below.
  const rows = Math.trunc(-dy / drag.control.rowHeight);
  if (rows !== drag.sent) {
    input({ kind: "scroll", x: drag.start.x, y: drag.start.y, rows: rows - drag.sent });
    drag.sent = rows;
  }
});
$("screen").addEventListener("pointerup", (event) => {
  if (!drag) return;
  const done = drag;
  drag = null;
  if (done.moved || event.target.closest(".link, .keyboard")) return;
  window.kivTapAt = performance.now();
  input({ kind: "tap", ...done.start, control: done.ctrl });
});
$("screen").addEventListener("pointercancel", () => { drag = null; });
$("screen").addEventListener("wheel", (event) => {
  const point = screenPoint(event);
  const control = scrollableAt(point);
  if (!control) return;
  event.preventDefault();
  const rows = Math.sign(event.deltaY) * Math.max(1, Math.round(Math.abs(event.deltaY) / 40));
  input({ kind: "scroll", ...point, rows });
}, { passive: false });

const keyNames = { Enter: "return", Escape: "escape", Backspace: "back", ArrowUp: "up",
                   ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right", Home: "home",
                   End: "end", Delete: "delete" };
$("screen").addEventListener("keydown", (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key.length === 1) input({ kind: "text", text: event.key });
  else if (keyNames[event.key]) {
    input({ kind: "key", key: keyNames[event.key], shift: event.shiftKey });
  } else return;
  event.preventDefault();
});
