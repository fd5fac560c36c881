// The device's processes (program, words, state) and its top-level windows,
// as `kivdevice processes` prints them.
"use strict";

async function refreshProcesses() {
  const got = await api("/api/processes");
  const processes = got.processes || [], windows = got.windows || [];
  drawIfChanged($("processes"), processes, () => table(
      $("processes"), ["Id", "Program", "Words", "State", "Windows"],
      processes.map((p) => [p.pid, p.program, p.commandLine, p.state,
                            p.windows.map((w) => w.title || `(${w.class})`).join(", ")])));
  drawIfChanged($("top-windows"), windows, () => table(
      $("top-windows"), ["Handle", "Title", "Class", "Program", "Place", "Shown"],
      windows.map((w) => [w.handle, w.title, w.class, w.program, w.rect.join(", "),
                          w.visible ? "visible" : "hidden"])));
}
refreshers.processes = refreshProcesses;
