// The daemon's event stream on a device with its background program
// running: no read of any route makes it tell of a change, and a change
// then made is told of as what it changed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { BrowserDevice } from "./browser_device.mjs";

let phone, base, token, stream;

const device = (...args) => phone.run(...args);

// The events of one stream as they come: `next()` is the next one, waited
// for; none is skipped.
class EventStream {
  constructor(body) {
    this.reader = body.getReader();
    this.buffer = "";
    this.decoder = new TextDecoder();
  }

  async next() {
    for (;;) {
      const end = this.buffer.indexOf("\n\n");
      if (end >= 0) {
        const block = this.buffer.slice(0, end);
        this.buffer = this.buffer.slice(end + 2);
        const name = block.match(/^event: (.*)$/m)?.[1];
        const data = block.match(/^data: (.*)$/m)?.[1];
        if (name) return { name, data: JSON.parse(data) };
        continue;  // the retry line
      }
      const { value, done } = await this.reader.read();
      assert.ok(!done, "the stream ended");
      this.buffer += this.decoder.decode(value, { stream: true });
    }
  }
}

// The events up to the first that is not the journal's: a change's journal
// rows may come in more than one commit before what else it changed.
async function eventsUntilChange() {
  const events = [];
  do events.push(await stream.next()); while (events.at(-1).name === "journal");
  return events;
}

const get = async (path) => {
  const response = await fetch(base + path, { headers: { "X-Kiv-Token": token } });
  await response.arrayBuffer();
  assert.equal(response.status, 200, path);
};

// Every route that reads, as the page asks them (the look ahead in a
// process of its own, a picture, a data file).
const reads = [
  "/", "/app.js", "/controls.js", "/screen.js", "/panels.js", "/style.css", "/favicon.ico",
  "/api/screen", "/api/states", "/api/wakeups", "/api/radio", "/api/calendar",
  "/api/occurrences", "/api/contacts", "/api/clock", "/api/registry", "/api/journal",
  "/api/preview?days=2", "/api/why?days=0", "/api/why?days=7", "/api/why?days=3&timeline=1",
  "/api/mode", "/api/ring", "/api/calls", "/api/limits", "/api/image?id=res:120", "/api/files",
  "/api/file?path=KivModes%2FKivMode1.txt",
];

async function readEverything() {
  for (const path of reads) await get(path);
  // Twice over, also side by side.
  await Promise.all(reads.map(get));
}

before(async () => {
  phone = new BrowserDevice("kivevents-");
  device("init");
  device("exec", "KivTools");  // the background window, as on a start
  // Its mode indicator closes itself: the device is still once it has.
  await phone.waitFor(() => !device("windows").includes("KivGraph"), "the mode indicator gone");
  device("wait-idle");
  const url = await phone.startDaemon();
  [, base, token] = url.match(/^(http:\/\/[^/]+)\/\?token=(\w+)$/);
  const response = await fetch(base + "/api/events", { headers: { "X-Kiv-Token": token } });
  stream = new EventStream(response.body);
  assert.equal((await stream.next()).name, "hello");
});

after(async () => {
  await stream?.reader.cancel();
  await phone?.close();
});

test("after a read of every route, the next event is the registry value then set", async () => {
  const last = JSON.parse(device("journal", "--json")).entries.at(-1).seq;
  await readEverything();
  device("reg", "set", "HKCU", "\\Test", "Probe", "REG_DWORD", "1");
  const events = await eventsUntilChange();
  assert.ok(events.length > 1, "the change's journal row");
  for (const journal of events.slice(0, -1)) {
    assert.ok(journal.data.last > last, JSON.stringify(journal));
  }
  assert.deepEqual(events.at(-1), { name: "device", data: { changed: ["registry"] } });
});

test("after a read of every route, the next event is the data file then written", async () => {
  await readEverything();
  const file = device("path", "\\Program Files\\Kivanta\\KivModes\\Probe.txt").trim();
  writeFileSync(file, "<Name : Probe>\r\n");
  assert.deepEqual(await stream.next(),
                   { name: "files", data: { changed: ["KivModes/Probe.txt"] } });
});

test("after a read of every route, the next event is the appointment then added", async () => {
  await readEverything();
  device("calendar", "add", "--start", "2030-01-02 10:00", "--end", "2030-01-02 11:00");
  // The operator's own change is not journaled; the background program's
  // answer to it may be.
  const next = (await eventsUntilChange()).at(-1);
  assert.equal(next.name, "device");
  assert.ok(next.data.changed.includes("calendar"), JSON.stringify(next.data));
});
