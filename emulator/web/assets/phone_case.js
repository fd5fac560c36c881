// The phone around its screen: the keys on its case, the case turned with
// the display, the backlight and a display that is off, the sounds it
// plays and a picture of the phone as drawn.
"use strict";

// ---- keys on the case ----------------------------------------------------------

const caseKeys = [["power", "Power", "Power"], ["voldown", "Vol \u2212", "Volume down"],
                  ["volup", "Vol +", "Volume up"], ["talk", "Talk", "Talk"],
                  ["endcall", "End", "End call"]];
(function drawCaseKeys() {
  const row = el("div");
  row.id = "case-keys";
  for (const [key, face, name] of caseKeys) {
    const button = el("button", "case-key " + key, face);
    button.dataset.key = key;
    button.title = name;
    button.setAttribute("aria-label", name);
    button.onclick = () => input({ kind: "key", key });
    row.appendChild(button);
  }
  $("frame").appendChild(row);
})();

// ---- turned, lit ---------------------------------------------------------------

// The case follows the display: turned a quarter, the phone lies on its side
// (the screen's size comes swapped from the device).
function drawCase(state) {
  const turned = state.orientation === 90 || state.orientation === 270;
  const frame = $("frame");
  frame.classList.toggle("turned", turned);
  if (frame.dataset.orientation !== String(state.orientation || 0)) {
    frame.dataset.orientation = state.orientation || 0;
  }
}

// The backlight's level (the settings editor's 0 to 10, on battery) dims the
// drawn screen; a display in suspend or off is dark.
const lightNode = el("div");
lightNode.id = "screen-light";
$("screen-box").appendChild(lightNode);
const darkPower = { 3: "suspended", 4: "off" };

async function showLight() {
  const [states, registry] = await Promise.all([api("/api/states"), api("/api/registry")]);
  const level = regValue(registry, "HKCU", "\\ControlPanel\\BackLight", "BrightNess");
  const power = darkPower[states["display.power"]];
  const dim = level === undefined ? 0 : (10 - Math.min(10, parseInt(level, 16))) * 0.04;
  const opacity = power ? "0.94" : dim.toFixed(2);
  if (lightNode.style.opacity !== opacity) lightNode.style.opacity = opacity;
  lightNode.dataset.level = level === undefined ? "" : parseInt(level, 16);
  lightNode.dataset.display = power || "on";
  const text = power ? `display ${power}` : "";
  if (lightNode.textContent !== text) lightNode.textContent = text;
}
onDevice(["states", "registry"], showLight);

// ---- sounds ----------------------------------------------------------------------

// The newest sound the device played, from its journal, beside the phone;
// a call that rings shows its ring tone there while it rings.
let soundSeq = 0;
let soundPlayed = null;  // { file, path, time }
const soundNode = el("p", "sound");
soundNode.id = "sound";
soundNode.setAttribute("aria-live", "polite");
$("zoom").after(soundNode);

async function readSounds() {
  const got = await api(`/api/journal?since=${soundSeq}&limit=1&call=PlaySound`);
  soundSeq = Math.max(soundSeq, got.last || 0);
  const entry = got.entries?.at(-1);
  if (entry) {
    const path = entry.line.replace(/^PlaySound /, "").replace(/ 0x[0-9A-Fa-f]+$/, "");
    soundPlayed = { file: path.split("\\").pop(), path, time: entry.time };
  }
  showSound();
}
onDevice("journal", readSounds);

let ringing = null;  // { tone, type, since } while a call rings
async function readRinging(radio) {
  if (radio.call !== "incoming") {
    ringing = null;
  } else if (!ringing) {
    const [ring, clock] = await Promise.all([api("/api/ring"), api("/api/clock")]);
    ringing = { tone: (ring.ringTone || "").trim(), type: ring.ringType || "", since: clock.now };
  }
  showSound();
  return ringing;
}

function showSound() {
  const lines = [];
  if (ringing && ringing.tone) {
    lines.push(`\u266A ring tone ${ringing.tone.split("\\").pop()} since ` +
               `${ringing.since.slice(11)} (${ringing.type})`);
  }
  if (soundPlayed) {
    lines.push(`\u266A ${soundPlayed.file} played at ${soundPlayed.time}`);
  }
  const text = lines.join("\n");
  if (soundNode.textContent !== text) {
    soundNode.textContent = text;
    soundNode.title = soundPlayed ? soundPlayed.path : "";
  }
  soundNode.hidden = !text;
}

// Ring types that vibrate, by the settings editor's names.
const vibrates = (type) => /vibrate/i.test(type || "");

// ---- a picture of the phone ------------------------------------------------------

// The screen as drawn, its pictures and styles inlined into an SVG image,
// painted on a canvas at the pixels it covers and saved as a PNG.
async function phonePicture() {
  const screen = $("screen");
  const box = $("screen-box").getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  const clone = screen.cloneNode(true);
  const canvases = screen.querySelectorAll("canvas");
  clone.querySelectorAll("canvas").forEach((copy, i) => {
    const img = document.createElement("img");
    img.src = canvases[i].toDataURL();
    img.className = copy.className;
    img.setAttribute("style", copy.getAttribute("style") || "");
    copy.replaceWith(img);
  });
  clone.style.left = clone.style.top = "0";
  const light = lightNode.cloneNode(true);
  const css = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
      .map((rule) => rule.cssText).join("\n");
  const wrap = document.createElement("div");
  wrap.setAttribute("xmlns", "http://www.w3.org/1999/xhtml");
  wrap.id = "screen-box";
  wrap.style.cssText = `position:relative;overflow:hidden;width:${box.width}px;` +
                       `height:${box.height}px`;
  wrap.append(clone, light);
  const html = new XMLSerializer().serializeToString(wrap);
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${box.width}" ` +
              `height="${box.height}"><foreignObject width="100%" height="100%">` +
              `<style>${css.replace(/</g, "\\3C ")}</style>${html}</foreignObject></svg>`;
  const image = new Image();
  await new Promise((resolve, reject) => {
    image.onload = resolve;
    image.onerror = () => reject(new Error("the phone could not be drawn as a picture"));
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
  });
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(box.width * scale);
  canvas.height = Math.round(box.height * scale);
  const g = canvas.getContext("2d");
  g.scale(scale, scale);
  g.drawImage(image, 0, 0, box.width, box.height);
  return canvas;
}

async function savePhonePicture() {
  const result = $("screenshot-result");
  try {
    const canvas = await phonePicture();
    const link = el("a");
    const stamp = (clockBase ? new Date(deviceNow()).toISOString() : "now")
        .slice(0, 19).replace(/[:T]/g, "-");
    link.download = `phone-${stamp}.png`;
    link.href = canvas.toDataURL("image/png");
    link.click();
    result.textContent = `saved ${link.download} (${canvas.width} \u00D7 ${canvas.height})`;
    result.classList.remove("failed");
  } catch (e) {
    result.textContent = String(e.message || e);
    result.classList.add("failed");
  }
}

(function screenshotButton() {
  const button = el("button", "", "Screenshot");
  button.id = "screenshot";
  button.title = "save the phone as drawn, as a PNG";
  button.onclick = savePhonePicture;
  const result = el("span", "result");
  result.id = "screenshot-result";
  $("zoom").append(" ", button, result);
})();
