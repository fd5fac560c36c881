// The standard controls drawn as the device draws them, from the state the
// device reports: push buttons in the system's button colours, check boxes,
// radio buttons, group boxes and static texts in the colours their parent
// answers, edit fields and lists in the system's colours, a closed drop-down
// list as one field, scroll bars, the time picker's fields where a tap
// reaches them. Sizes are device pixels; `dpiScale` is the density against
// 96 dots per inch.
"use strict";

let dpiScale = 1;
const px = (n) => Math.round(n * dpiScale) + "px";

// Control styles of the device.
const WS_BORDER = 0x00800000, WS_VSCROLL = 0x00200000;
const BS_TYPEMASK = 0xF, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
      BS_RADIOBUTTON = 4, BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7,
      BS_AUTORADIOBUTTON = 9, BS_LEFTTEXT = 0x20, BS_PUSHLIKE = 0x1000, BS_MULTILINE = 0x2000;
const SS_TYPEMASK = 0x1F, SS_CENTER = 1, SS_RIGHT = 2, SS_SIMPLE = 0xB,
      SS_LEFTNOWORDWRAP = 0xC, SS_CENTERIMAGE = 0x200;
const ES_MULTILINE = 4, ES_READONLY = 0x800;
const CBS_TYPEMASK = 3, CBS_DROPDOWN = 2;
const LVS_NOCOLUMNHEADER = 0x4000;
const TVS_HASBUTTONS = 1, TVS_HASLINES = 2, TVS_LINESATROOT = 4;

const kind = (control) => (control.class || "").toLowerCase();

// A small drawing in the control's text colour (or the one given).
function glyph(name, size, colourText) {
  const paths = {
    down: "M2 4h8l-4 4z", up: "M2 8h8l-4-4z",
    check: "M2.5 6.5l2.5 2.5l4.5-5.5",
    plus: "M2.5 6h7M6 2.5v7", minus: "M2.5 6h7",
  };
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", "0 0 12 12");
  svg.setAttribute("width", size);
  svg.setAttribute("height", size);
  svg.setAttribute("class", "glyph");
  const path = document.createElementNS(ns, "path");
  path.setAttribute("d", paths[name]);
  const filled = name === "down" || name === "up";
  path.setAttribute(filled ? "fill" : "stroke", colourText || "currentColor");
  if (!filled) {
    path.setAttribute("fill", "none");
    path.setAttribute("stroke-width", name === "check" ? "1.8" : "1.2");
  }
  svg.appendChild(path);
  return svg;
}

// ---- scroll bars ---------------------------------------------------------

// A vertical scroll bar at the right of a box: arrows, track and a thumb
// whose place and size follow the rows shown.
function scrollBar(top, height, total, shown, first) {
  const bar = el("div", "scrollbar");
  Object.assign(bar.style, { top: top + "px", height: height + "px", width: px(13) });
  const up = el("div", "arrowbox up"), down = el("div", "arrowbox down");
  up.style.height = down.style.height = px(13);
  up.appendChild(glyph("up", px(9)));
  down.appendChild(glyph("down", px(9)));
  const track = el("div", "track");
  track.style.top = track.style.bottom = px(13);
  const thumb = el("div", "thumb");
  const span = Math.max(1, total);
  thumb.style.top = (100 * first / span) + "%";
  thumb.style.height = Math.max(8, 100 * shown / span) + "%";
  track.appendChild(thumb);
  bar.append(up, track, down);
  return bar;
}

// ---- rows of lists, trees and open drop-downs ----------------------------

function rowsOf(control, top, fill) {
  const list = el("div", "rows");
  list.style.top = top + "px";
  const first = control.topIndex || 0;
  control.items.slice(first).forEach((item, i) => {
    const row = el("div", "row" + (item.selected ? " selected" : ""));
    row.style.height = row.style.lineHeight = control.rowHeight + "px";
    row.dataset.index = first + i;
    fill(item, row, first + i);
    list.appendChild(row);
  });
  return list;
}

// A scroll bar where more rows exist than the box shows.
function addScrollBar(node, control, top, height) {
  const shown = Math.max(1, Math.floor(height / Math.max(1, control.rowHeight)));
  if (control.items.length > shown) {
    node.appendChild(scrollBar(top, height, control.items.length, shown, control.topIndex || 0));
    node.classList.add("scrolls");
  }
}

const inner = (control, drawnHeight) => {
  const border = control.style & WS_BORDER ? 2 : 0;
  return (drawnHeight ?? (control.rect[3] - control.rect[1])) - border;
};

function listView(control, node) {
  let top = 0;
  if (control.headerHeight && !(control.style & LVS_NOCOLUMNHEADER)) {
    const header = el("div", "header");
    header.style.height = control.headerHeight + "px";
    for (const column of control.columns) {
      const cell = el("span", "cell", column.text);
      cell.style.width = column.width + "px";
      header.appendChild(cell);
    }
    node.appendChild(header);
    top = control.headerHeight;
  }
  node.appendChild(rowsOf(control, top, (item, row) => {
    item.texts.forEach((text, i) => {
      const cell = el("span", "cell", text);
      if (control.columns[i]) cell.style.width = control.columns[i].width + "px";
      row.appendChild(cell);
    });
  }));
  addScrollBar(node, control, top, inner(control) - top);
}

// Buttons that open and close a branch, dotted lines to the parent, the
// item's image and its label.
function treeView(control, node) {
  const indent = Math.round(19 * control.rowHeight / 17);
  const lines = control.style & TVS_HASLINES, buttons = control.style & TVS_HASBUTTONS;
  const atRoot = control.style & TVS_LINESATROOT ? 1 : 0;
  node.appendChild(rowsOf(control, 0, (item, row) => {
    const depth = item.depth + atRoot;
    row.style.paddingLeft = (depth - 1) * indent + "px";
    const twisty = el("span", "twisty" + (lines && depth > 0 ? " lined" : ""));
    twisty.style.width = depth > 0 ? indent + "px" : "0";
    if (buttons && item.hasChildren && depth > 0) {
      const box = el("span", "treebutton");
      box.style.width = box.style.height = px(9);
      box.appendChild(glyph(item.expanded ? "minus" : "plus", px(9), "#000"));
      twisty.appendChild(box);
    }
    row.appendChild(twisty);
    const piece = control.images[item.image];
    if (piece) {
      const [l, t, r, b] = piece.rect;
      row.appendChild(pictureNode(piece.source, { x: l, y: t, w: r - l, h: b - t },
                                  { w: r - l, h: b - t }, piece.transparent, "icon"));
    }
    row.appendChild(el("span", "label", item.texts[0] || ""));
  }));
  addScrollBar(node, control, 0, inner(control));
}

// ---- drop-down lists -------------------------------------------------------

// Closed, a drop-down is its field alone: the choice and the arrow, as high
// as the field that takes taps; the height made for its list stays empty.
function comboBox(control, node) {
  const field = control.fieldHeight || Math.round(20 * dpiScale);
  if (control.fieldHeight) node.style.height = field + "px";
  const shown = control.selected >= 0 && control.items[control.selected]
                  ? control.items[control.selected].texts[0] : control.text;
  const withEdit = (control.style & CBS_TYPEMASK) === CBS_DROPDOWN;
  const typing = control.focused && withEdit && control.caret >= 0;
  const text = el("span", "field", typing ? "" : shown);
  if (control.focused && !withEdit && shown) text.classList.add("chosen");
  node.appendChild(text);
  if (typing) {
    // Its edit part types at the end, and scrolls as an edit field does.
    const line = el("span", "text", shown);
    const caret = el("span", "caret");
    line.appendChild(caret);
    text.appendChild(line);
    scrollToCaret(text, line, caret);
  }
  const arrow = el("span", "arrow");
  arrow.style.width = (field - 2) + "px";
  arrow.appendChild(glyph("down", px(12)));
  node.appendChild(arrow);
  text.style.right = (field - 2) + "px";
}

// An open drop-down lies over every window.
function popupOf(control) {
  const popup = place(el("div", "control popup"), control.popup);
  popup.dataset.handle = control.hwnd;
  popup.appendChild(rowsOf(control, 0, (item, row) => {
    row.textContent = item.texts[0] || "";
  }));
  if (control.style & WS_VSCROLL) {
    addScrollBar(popup, control, 0, control.popup[3] - control.popup[1]);
  }
  return popup;
}

// ---- edit fields -----------------------------------------------------------

function edit(control, node) {
  const text = control.text || "";
  node.classList.add(control.style & ES_MULTILINE ? "multiline" : "singleline");
  if (control.style & ES_READONLY) node.classList.add("readonly");
  const line = el("span", "text");
  node.appendChild(line);
  if (!control.focused || control.caret < 0) {
    line.textContent = text;
    return;
  }
  const from = Math.min(control.caret, control.anchor), to = Math.max(control.caret, control.anchor);
  line.append(text.slice(0, from));
  if (to > from) line.appendChild(el("span", "selection", text.slice(from, to)));
  const caret = el("span", "caret");
  if (control.caret === from && to > from) line.insertBefore(caret, line.lastChild);
  else line.appendChild(caret);
  line.append(text.slice(to));
  if (!(control.style & ES_MULTILINE)) scrollToCaret(node, line, caret);
}

// A one-line field longer than its box shows the part around the caret, as
// the device's field scrolls while one types; measured once it is on screen.
function scrollToCaret(node, line, caret) {
  requestAnimationFrame(() => {
    const room = node.clientWidth - 4;
    const end = caret.offsetLeft + caret.offsetWidth - line.offsetLeft;
    if (end > room) line.style.marginLeft = `${room - end}px`;
  });
}

// ---- buttons ------------------------------------------------------------------

function pushButton(control, node, type) {
  node.classList.add("push");
  if (type === BS_DEFPUSHBUTTON) node.classList.add("default");
  if (type !== 0 && type !== BS_DEFPUSHBUTTON && control.check) node.classList.add("checked");
  if (control.style & BS_MULTILINE) node.classList.add("multiline");
  // The colour answer does not reach a push button: the system's colours.
  node.style.color = node.style.background = "";
  node.appendChild(el("span", "caption", control.text));
}

// Box or circle and label in the text colour the parent answers.
function checkButton(control, node, radio) {
  node.classList.add(radio ? "radio" : "check");
  if (control.style & BS_MULTILINE) node.classList.add("multiline");
  if (control.style & BS_LEFTTEXT) node.classList.add("lefttext");
  const box = el("span", radio ? "circle" : "box");
  box.style.width = box.style.height = px(radio ? 12 : 13);
  if (control.check === 1) {
    if (radio) {
      const dot = el("span", "dot");
      dot.style.width = dot.style.height = px(4);
      box.appendChild(dot);
    } else {
      box.appendChild(glyph("check", px(13)));
    }
  } else if (control.check === 2) {
    box.classList.add("indeterminate");
  }
  node.append(box, el("span", "caption", control.text));
}

// The caption in the text colour on the answered background; the frame in
// the system's colours.
function groupBox(control, node) {
  node.classList.add("group");
  node.style.background = "";
  const frame = el("span", "frame");
  frame.style.top = px(6);
  const legend = el("span", "legend", control.text);
  legend.style.left = px(6);
  if (control.background !== undefined) legend.style.background = colour(control.background);
  if (!control.text) legend.hidden = true;
  node.append(frame, legend);
}

function button(control, node) {
  const type = control.style & BS_TYPEMASK;
  const check = [BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE].includes(type);
  const radio = type === BS_RADIOBUTTON || type === BS_AUTORADIOBUTTON;
  if (type === BS_GROUPBOX) groupBox(control, node);
  else if ((check || radio) && !(control.style & BS_PUSHLIKE)) checkButton(control, node, radio);
  else pushButton(control, node, type);
}

// ---- static texts -------------------------------------------------------------

// Both colours; words wrap inside the rectangle unless the style says not,
// and what does not fit is cut at its edge.
function staticText(control, node) {
  const type = control.style & SS_TYPEMASK;
  if (type === SS_CENTER) node.style.textAlign = "center";
  if (type === SS_RIGHT) node.style.textAlign = "right";
  const wraps = type !== SS_LEFTNOWORDWRAP && type !== SS_SIMPLE;
  node.classList.add(wraps ? "wraps" : "nowrap");
  if (control.style & SS_CENTERIMAGE) node.classList.add("vcentre");
  node.appendChild(el("span", "text", control.text || ""));
}

// ---- time picker ------------------------------------------------------------

// Each field where the device lays it out (and reads taps against it), the
// field being changed highlighted while the picker has the focus; spin
// buttons at the right.
function timePicker(control, node) {
  if (control.pieces && control.pieces.length) {
    for (const piece of control.pieces) {
      const span = el("span", "piece" + (piece.field ? " field" : "") +
                              (piece.current ? " current" : ""), piece.text);
      span.style.left = piece.left + "px";
      span.style.width = (piece.right - piece.left) + "px";
      node.appendChild(span);
    }
  } else {
    node.appendChild(el("span", "piece", control.text));
  }
  if (control.style & 1) {  // spin buttons
    const spin = el("span", "spin");
    spin.style.width = px(16);
    const up = el("span", "up"), down = el("span", "down");
    up.appendChild(glyph("up", px(9)));
    down.appendChild(glyph("down", px(9)));
    spin.append(up, down);
    node.appendChild(spin);
  }
}

const drawers = { systreeview32: treeView, syslistview32: listView, combobox: comboBox,
                  edit, button, static: staticText, sysdatetimepick32: timePicker };

// A control's node at its rectangle (screen pixels, drawn from the window's
// corner `origin`), with its children; an open drop-down goes to the
// popups, drawn above every window.
function drawControl(control, nodes, popups, origin) {
  const node = place(el("div", "control " + kind(control)), control.rect, origin);
  node.dataset.handle = control.hwnd;
  if (control.style & WS_BORDER) node.classList.add("bordered");
  if (control.textColour !== undefined) node.style.color = colour(control.textColour);
  if (control.background !== undefined) node.style.background = colour(control.background);
  if (control.enabled === false) node.classList.add("disabled");
  if (control.focused) node.classList.add("focused");
  const drawer = drawers[kind(control)];
  if (drawer) drawer(control, node);
  else node.textContent = control.text || "";
  nodes.push(node);
  if (control.popup) popups.push(popupOf(control));
  // Children lie above their parent; siblings first in the list lie on top.
  const children = [];
  for (const child of [...(control.children || [])].reverse()) {
    drawControl(child, children, popups, origin);
  }
  nodes.push(...children);
}
