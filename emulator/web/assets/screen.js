// The phone's screen: the home screen at the bottom, every visible window
// above it drawn from its controls' state and its display list, bottom
// first, the soft input panel as a keyboard, and open drop-down lists above
// all. A finger taps, drags lists and trees, and types; the device's next
// screen comes on the event stream, and only windows that changed are drawn
// again. The phone is zoomed as a whole (1x, 2x or fit, remembered).
"use strict";

let screenState = { width: 240, height: 320, dpi: 96, sip: false, windows: [] };
const drawnWindows = new Map();  // hwnd -> { key, node, popups }
window.kivScreenDraws = 0;       // for timing taps against redraws (kivLastDrawAt)

// ---- zoom ---------------------------------------------------------------

const zoomChoices = ["1", "2", "fit"];
let zoomChoice = zoomChoices.includes(localStorage.getItem("kiv.zoom"))
                   ? localStorage.getItem("kiv.zoom") : "fit";
let zoom = 1;  // CSS pixels per device pixel

// The largest zoom at which the phone fits beside the panels.
function fitZoom() {
  const high = window.innerHeight - 180, wide = window.innerWidth - 520;
  const z = Math.min(high / screenState.height, wide / screenState.width);
  return Math.max(0.5, Math.min(4, Math.floor(z * 20) / 20));
}

// Sizes the phone for the chosen zoom; whether the zoom changed.
function setZoom() {
  const wanted = zoomChoice === "fit" ? fitZoom() : Number(zoomChoice);
  const box = $("screen-box"), screen = $("screen");
  box.style.width = screenState.width * wanted + "px";
  box.style.height = screenState.height * wanted + "px";
  screen.style.transform = wanted === 1 ? "" : `scale(${wanted})`;
  for (const button of document.querySelectorAll("#zoom button")) {
    button.classList.toggle("active", button.dataset.zoom === zoomChoice);
  }
  $("zoom-figure").textContent = Math.round(wanted * 100) + " %";
  const changed = wanted !== zoom;
  zoom = wanted;
  // Pictures are drawn for the pixels they cover.
  if (changed) drawnWindows.clear();
  return changed;
}

function applyZoom() {
  if (setZoom()) {
    drawScreen(screenState);
    drawHome();
  }
}

(function zoomBar() {
  const box = el("div"), screen = $("screen");
  box.id = "screen-box";
  screen.replaceWith(box);
  box.appendChild(screen);
  const bar = el("p", "hint");
  bar.id = "zoom";
  bar.append("Zoom ");
  for (const [choice, label] of [["1", "1\u00D7"], ["2", "2\u00D7"], ["fit", "fit"]]) {
    const button = el("button", "", label);
    button.dataset.zoom = choice;
    button.onclick = () => {
      zoomChoice = choice;
      localStorage.setItem("kiv.zoom", choice);
      applyZoom();
    };
    bar.append(button, " ");
  }
  const figure = el("span");
  figure.id = "zoom-figure";
  bar.appendChild(figure);
  $("frame").after(bar);
  window.addEventListener("resize", () => { if (zoomChoice === "fit") applyZoom(); });
})();

// ---- pictures -----------------------------------------------------------

const pictures = new Map();  // id|transparent -> Promise of a canvas
const missingPictures = new Set();  // retries of pictures not stored yet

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

// A canvas showing part `from` of a picture (all of it when null) at `to`
// device pixels, with as many canvas pixels as the zoomed screen gives it:
// sharp at every zoom.
function pictureNode(id, from, to, transparent, cls) {
  const canvas = document.createElement("canvas");
  const sharp = zoom * (window.devicePixelRatio || 1);
  canvas.className = cls || "image";
  canvas.width = Math.max(1, Math.round(to.w * sharp));
  canvas.height = Math.max(1, Math.round(to.h * sharp));
  canvas.style.width = to.w + "px";
  canvas.style.height = to.h + "px";
  canvas.dataset.image = id;
  const paint = (source) => {
    if (!source) {
      // Not stored yet: tried again with the next screen.
      canvas.dataset.drawn = "missing";
      missingPictures.add(() => picture(id, transparent).then(paint));
      return;
    }
    const g = canvas.getContext("2d");
    const part = from || { x: 0, y: 0, w: source.width, h: source.height };
    // Enlarged, a picture keeps its pixels square, as the phone shows them.
    g.imageSmoothingEnabled = canvas.width < part.w;
    g.drawImage(source, part.x, part.y, part.w, part.h, 0, 0, canvas.width, canvas.height);
    canvas.dataset.drawn = "1";
  };
  picture(id, transparent).then(paint);
  return canvas;
}

// ---- windows ------------------------------------------------------------------

function place(node, [left, top, right, bottom], origin = [0, 0]) {
  Object.assign(node.style, { left: (left - origin[0]) + "px", top: (top - origin[1]) + "px",
                              width: Math.max(0, right - left) + "px",
                              height: Math.max(0, bottom - top) + "px" });
  return node;
}

// DrawText's format: centre 1, right 2, vertical centre 4, bottom 8, word
// break 0x10. Rectangles are the window's client pixels.
function drawPaint(item) {
  if (item.kind === "fill") {
    const node = place(el("div", "item fill"), item.rect);
    node.style.background = colour(item.colour);
    return node;
  }
  if (item.kind === "text") {
    const node = place(el("div", "item text"), item.rect);
    node.appendChild(el("span", "", item.text));
    node.style.color = colour(item.colour);
    node.style.textAlign = item.format & 1 ? "center" : item.format & 2 ? "right" : "left";
    node.style.alignItems = item.format & 4 ? "center" : item.format & 8 ? "flex-end" : "flex-start";
    if (item.format & 0x10) node.classList.add("wraps");
    return node;
  }
  const [l, t, r, b] = item.rect, [sl, st, sr, sb] = item.source;
  const node = pictureNode(item.image, { x: sl, y: st, w: sr - sl, h: sb - st },
                           { w: r - l, h: b - t }, item.transparent, "item image");
  return place(node, item.rect);
}

// A window covers its rectangle and nothing more, as on the device: what it
// painted, else white, then its controls, bottom first, cut at its edges.
function drawWindow(win) {
  const node = place(el("div", "window"), win.rect);
  node.dataset.title = win.title;
  node.dataset.handle = win.hwnd;
  const nodes = [], popups = [];
  for (const item of win.paint) nodes.push(drawPaint(item));
  for (const control of [...win.controls].reverse()) {
    drawControl(control, nodes, popups, win.rect);
  }
  node.append(...nodes);
  return { node, popups };
}

// ---- home screen, status bar, keyboard ------------------------------------

// The links a user sets up: the programs, then one for each mode there is.
const programLinks = [["KivTools"], ["KivTools", "Menu"], ["KivTools", "Lock"],
                      ["KivTools", "Tools"], ["KivToolsShortCut"]];
let clockBase = null;  // { device: ms, host: ms, frozen }

// The device's time now, in ms of its own calendar (read as UTC).
function deviceNow() {
  return clockBase.frozen ? clockBase.device : clockBase.device + Date.now() - clockBase.host;
}

function deviceClockText() {
  return clockBase ? new Date(deviceNow()).toISOString().slice(11, 16) : "";
}

// "Mon 14 Dec", as the phone's bar shows the day.
function deviceDateText() {
  if (!clockBase) return "";
  const [weekday, day, month] = new Date(deviceNow()).toUTCString().split(" ");
  return `${weekday.replace(",", "")} ${Number(day)} ${month}`;
}

function showClock() {
  const time = document.querySelector("#screen .statusbar .time");
  const date = document.querySelector("#screen .statusbar .date");
  const [timeText, dateText] = [deviceClockText(), deviceDateText()];
  if (time && time.textContent !== timeText) time.textContent = timeText;
  if (date && date.textContent !== dateText) date.textContent = dateText;
}

// The device clock, read again after anything the device did: `clock set`
// and `clock advance` move a frozen clock too.
let clockBusy = false, clockAgain = false;
async function readClock() {
  if (clockBusy) { clockAgain = true; return; }
  clockBusy = true;
  try {
    do {
      clockAgain = false;
      const clock = await api("/api/clock");
      clockBase = { device: Date.parse(clock.now.replace(" ", "T") + "Z"), host: Date.now(),
                    frozen: clock.frozen };
      showClock();
    } while (clockAgain);
  } catch (e) {
    // The next change asks again.
  } finally {
    clockBusy = false;
  }
}
setInterval(showClock, 1000);

const homeNode = el("div", "home");
const homeBar = el("div", "statusbar");
const homeLinks = el("div", "links");
homeNode.append(homeBar, homeLinks);
const linkNodes = new Map();  // the words -> its button, kept while it is there

function linkNode(words) {
  const key = words.join(" ");
  if (!linkNodes.has(key)) {
    const link = el("button", "link");
    link.title = key;
    link.onclick = (event) => { event.stopPropagation(); run("exec", ...words); };
    linkNodes.set(key, link);
  }
  return linkNodes.get(key);
}

// The status bar and the links, each node changed only where what it shows
// did: a link pressed stays the same node until it is let go.
function drawHomeFrom(mode) {
  drawIfChanged(homeBar, [mode.icon, mode.name, dpiScale, zoom], () => {
    // The mode's icon, whatever its size at this density, as a small icon.
    const icon = mode.icon ? pictureNode(mode.icon, null,
                                         { w: 16 * dpiScale, h: 16 * dpiScale }, 0xFF00FF, "icon")
                           : el("span");
    homeBar.replaceChildren(icon, el("span", "mode", mode.name || "no mode"),
                            el("span", "date", deviceDateText()),
                            el("span", "time", deviceClockText()));
  });
  const names = mode.names || {};
  const wanted = [
    ...programLinks.map((words) => [words, words.slice(1).join(" ") || words[0]]),
    ...Object.keys(names).sort((a, b) => a - b)
        .map((n) => [["KivTools", "SetMode", n], names[n] || `Mode ${n}`]),
  ];
  const nodes = wanted.map(([words, label]) => {
    const link = linkNode(words);
    if (link.textContent !== label) link.textContent = label;
    return link;
  });
  nodes.forEach((node, i) => {
    if (homeLinks.children[i] !== node) homeLinks.insertBefore(node, homeLinks.children[i] || null);
  });
  while (homeLinks.children.length > nodes.length) homeLinks.lastChild.remove();
}

let homeBusy = false, homeAgain = false;
async function drawHome() {
  if (homeBusy) { homeAgain = true; return; }
  homeBusy = true;
  try {
    do {
      homeAgain = false;
      drawHomeFrom(await currentMode());
    } while (homeAgain);
  } finally {
    homeBusy = false;
  }
}
homeNode.addEventListener("pointerdown", (event) => {
  if (event.target.closest(".link")) event.stopPropagation();
});

const keyRows = ["1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"];
function drawKeyboard() {
  const pad = el("div", "keyboard");
  for (const keys of keyRows) {
    const row = el("div", "keys");
    for (const k of keys) row.appendChild(el("button", "key", k));
    pad.appendChild(row);
  }
  const last = el("div", "keys");
  last.append(el("button", "key hide", "hide"), el("button", "key wide", "space"),
              el("button", "key", "\u232B"), el("button", "key", "\u21B5"));
  pad.appendChild(last);
  pad.addEventListener("pointerdown", (event) => event.stopPropagation());
  pad.addEventListener("click", (event) => {
    event.stopPropagation();
    const key = event.target.closest(".key");
    if (!key) return;
    const label = key.textContent;
    if (key.classList.contains("hide")) input({ kind: "sip", raised: false });
    else if (label === "space") input({ kind: "text", text: " " });
    else if (label === "\u232B") input({ kind: "key", key: "back" });
    else if (label === "\u21B5") input({ kind: "key", key: "return" });
    else input({ kind: "text", text: label });
  });
  return pad;
}

// ---- drawing the screen -----------------------------------------------------

let keyboardNode = null, homeDrawn = false;
const popupLayer = el("div", "popups");
// A call that rings, drawn from the radio's state (see showCall).
const callBanner = el("div", "call-banner");
callBanner.id = "call-banner";
callBanner.hidden = true;

// A picture test holds the page at the screen it waits for (kivHoldWhen);
// what comes meanwhile is drawn when it lets go (kivRelease).
let heldState = null;
window.kivRelease = () => {
  window.kivHoldWhen = null;
  window.kivHeld = false;
  if (heldState) drawScreen(heldState);
  heldState = null;
};

function drawScreen(state) {
  if (window.kivHeld) { heldState = state; return; }
  const sized = state.width !== screenState.width || state.height !== screenState.height;
  screenState = state;
  dpiScale = (state.dpi || 96) / 96;
  const screen = $("screen");
  screen.style.width = state.width + "px";
  screen.style.height = state.height + "px";
  screen.style.setProperty("--s", dpiScale);
  if (sized || !$("screen-box").style.width) setZoom();
  if (!homeDrawn) {
    homeDrawn = true;
    drawHome();
    readClock();
    showCall();
    showLight();
    readSounds();
  }
  drawCase(state);
  const wanted = [homeNode];
  const popups = [];
  const seen = new Set();
  for (const win of [...state.windows].reverse()) {
    const key = zoom + "|" + JSON.stringify(win);
    let drawn = drawnWindows.get(win.hwnd);
    if (!drawn || drawn.key !== key) {
      drawn = { key, ...drawWindow(win) };
      drawnWindows.set(win.hwnd, drawn);
    }
    seen.add(win.hwnd);
    wanted.push(drawn.node);
    popups.push(...drawn.popups);
  }
  for (const hwnd of [...drawnWindows.keys()]) if (!seen.has(hwnd)) drawnWindows.delete(hwnd);
  if (state.sip) {
    keyboardNode = keyboardNode || drawKeyboard();
    keyboardNode.style.height = Math.round(80 * dpiScale) + "px";
    wanted.push(keyboardNode);
  }
  popupLayer.replaceChildren(...popups);
  const retries = [...missingPictures];
  missingPictures.clear();
  retries.forEach((retry) => retry());
  wanted.push(callBanner, popupLayer);
  // Only nodes that moved or are new touch the page.
  wanted.forEach((node, i) => {
    if (screen.children[i] !== node) screen.insertBefore(node, screen.children[i] || null);
  });
  while (screen.children.length > wanted.length) screen.lastChild.remove();
  window.kivScreenDraws++;
  window.kivLastDrawAt = performance.now();
  if (window.kivHoldWhen && window.kivHoldWhen(state)) window.kivHeld = true;
}

// The screen as an event brought it, or as read: a read answered after an
// event came may hold an older screen (a window before its painting and
// its colours) and is then left out, else it would stay drawn until the
// next change.
let screenEvents = 0;
async function readScreen() {
  const before = screenEvents;
  const state = await api("/api/screen");
  if (screenEvents === before) drawScreen(state);
}
onDevice("screen", (state) => {
  if (!state) return readScreen();
  screenEvents++;
  drawScreen(state);
});
onDevice("files", () => drawHome());
onDevice("clock", () => readClock());

// ---- input ----------------------------------------------------------------------

// In order: a key typed after a tap reaches the field the tap chose.
let inputChain = Promise.resolve();
function input(body) {
  inputChain = inputChain.then(() => post("/api/input", body)).catch(() => {});
  return inputChain;
}

// Device pixels under the pointer, whatever the zoom.
function screenPoint(event) {
  const rect = $("screen").getBoundingClientRect();
  return { x: Math.floor((event.clientX - rect.left) / zoom),
           y: Math.floor((event.clientY - rect.top) / zoom) };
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
    win.controls.forEach(visit);
    if (found || inside(win.rect, point)) return found;
  }
  return null;
}

let drag = null;
$("screen").addEventListener("pointerdown", (event) => {
  if (event.button !== 0) return;
  const point = screenPoint(event);
  const push = event.target.closest(".control.push:not(.disabled)");
  if (push) push.classList.add("pressed");
  drag = { start: point, moved: false, sent: 0, control: scrollableAt(point), ctrl: event.ctrlKey,
           push };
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
  done.push?.classList.remove("pressed");
  if (done.moved || event.target.closest(".link, .keyboard")) return;
  window.kivTapAt = performance.now();
  input({ kind: "tap", ...done.start, control: done.ctrl });
});
$("screen").addEventListener("pointercancel", () => {
  drag?.push?.classList.remove("pressed");
  drag = null;
});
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
