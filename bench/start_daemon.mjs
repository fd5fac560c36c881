// Starts a device's daemon with its web screen on a free port, for the
// benches: the daemon's process and the page's address it printed.
import { spawn } from "node:child_process";

export async function startDaemon(kivdevice, root) {
  const daemon = spawn(kivdevice, ["--root", root, "start", "--http", "127.0.0.1:0"]);
  const url = await new Promise((resolve) => {
    let out = "";
    daemon.stdout.on("data", (chunk) => {
      out += chunk;
      const found = out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      if (found) resolve(found[0]);
    });
  });
  return { daemon, url };
}
