// The clock panel: the device time with its weekday and date, frozen at or
// set to a time, advanced by a span, to a moment of a date-time field or to
// the next mode change; a running clock is frozen only when the person says so.
"use strict";

let lastClock = null;
async function refreshClock() {
  const [clock, wakeups] = await Promise.all([api("/api/clock"), api("/api/wakeups")]);
  lastClock = clock;
  $("clock").textContent = `Device time ${clock.now}, ` +
                           (clock.frozen ? "frozen" : "running") + `; ${longDate(clock.now)}`;
  if (!$("clock-at").value) $("clock-at").value = clock.now;
  if (!$("clock-moment").value) $("clock-moment").value = clock.now.replace(" ", "T");
  drawIfChanged($("wakeups"), wakeups, () => table(
      $("wakeups"), ["Program", "Time"], wakeups.map((w) => [w.path, w.time])));
}

// A device time typed as "YYYY-MM-DD HH:MM" or with seconds; the field
// says what is wrong otherwise.
function timeField(input) {
  const text = input.value.trim();
  const match = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d)(?::(\d\d))?$/.exec(text);
  const valid = match && !Number.isNaN(Date.parse(`${match[1]}-${match[2]}-${match[3]}T` +
                                                   `${match[4]}:${match[5]}:${match[6] || "00"}Z`));
  fieldError(input, valid ? "" : "a date and time such as 2026-12-16 08:00:00");
  return valid ? `${match[1]}-${match[2]}-${match[3]} ${match[4]}:${match[5]}:${match[6] || "00"}`
               : null;
}

function deviceMs(text) { return Date.parse(text.replace(" ", "T") + "Z"); }

$("clock-freeze").onclick = async () => {
  const at = timeField($("clock-at"));
  if (!at) return;
  commandResult($("clock-result"), await run("clock", "set", at), `The clock stands at ${at}.`);
  refreshPanel();
};
$("clock-set").onclick = async () => {
  const at = timeField($("clock-at"));
  if (!at) return;
  // A running clock is the host's time plus an offset: the offset that
  // makes it show this time now.
  if (lastClock.frozen) await run("clock", "real");
  const clock = await api("/api/clock");
  const offset = clock.offsetMs + deviceMs(at) - deviceMs(clock.now);
  commandResult($("clock-result"), await run("clock", "offset", String(offset)),
                `The clock runs from ${at}.`);
  refreshPanel();
};
$("clock-run").onclick = async () => {
  commandResult($("clock-result"), await run("clock", "real"), "The clock runs with the real time.");
  refreshPanel();
};

// "Monday 14 December 2026" of a device time.
const weekdayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                      "Saturday"];
const monthNames = ["January", "February", "March", "April", "May", "June", "July", "August",
                    "September", "October", "November", "December"];
function longDate(text) {
  const day = new Date(deviceMs(text));
  return `${weekdayNames[day.getUTCDay()]} ${day.getUTCDate()} ` +
         `${monthNames[day.getUTCMonth()]} ${day.getUTCFullYear()}`;
}

// A step of the frozen clock: { what: "by 1h", start: the work, done(result) }.
let pendingAdvance = null;
async function advance(step) {
  $("clock-result").textContent = `advancing ${step.what} ...`;
  $("clock-result").classList.remove("failed");
  const result = await step.start();
  commandResult($("clock-result"), result, step.done(result));
  refreshPanel();
}
async function advanceFrozen(step) {
  const clock = await api("/api/clock");
  if (clock.frozen) return advance(step);
  // Advancing needs a frozen clock; offered, never done behind the back.
  pendingAdvance = step;
  $("clock-offer-text").textContent = `The clock runs. To advance it ${step.what} ` +
                                      `it is first frozen at ${clock.now}.`;
  $("clock-offer").hidden = false;
}
for (const button of document.querySelectorAll("[data-advance]")) {
  const span = button.dataset.advance;
  button.onclick = () => advanceFrozen({ what: `by ${span}`,
                                         start: () => run("clock", "advance", span),
                                         done: () => `Advanced by ${span}.` });
}

// The moment of the date-time field, as the device writes times.
function momentField() {
  const input = $("clock-moment");
  const match = /^(\d{4}-\d\d-\d\d)T(\d\d:\d\d)(:\d\d)?/.exec(input.value);
  fieldError(input, match ? "" : "a date and a time");
  return match ? `${match[1]} ${match[2]}${match[3] || ":00"}` : null;
}
$("clock-moment").oninput = () => fieldError($("clock-moment"), "");
$("clock-moment-set").onclick = async () => {
  const at = momentField();
  if (!at) return;
  commandResult($("clock-result"), await run("clock", "set", at), `The clock stands at ${at}.`);
  refreshPanel();
};
$("clock-moment-advance").onclick = () => {
  const at = momentField();
  if (!at) return;
  advanceFrozen({ what: `to ${at}`, start: () => run("clock", "advance", "--to", at),
                  done: () => `Advanced to ${at}.` });
};
// The next mode change the preview finds; it says which.
$("clock-next").onclick = () => advanceFrozen({
  what: "to the next mode change",
  start: () => post("/api/clock/next"),
  done: (result) => result.out.trim().split("\n")[0] || "Advanced to the next mode change.",
});
$("clock-offer-yes").onclick = async () => {
  $("clock-offer").hidden = true;
  const clock = await api("/api/clock");
  if (!commandResult($("clock-result"), await run("clock", "set", clock.now), "")) return;
  advance(pendingAdvance);
};
$("clock-offer-no").onclick = () => { $("clock-offer").hidden = true; };
refreshers.clock = refreshClock;
