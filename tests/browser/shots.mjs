// Pictures of the page for a person to look at, taken only when asked:
//   KIV_SHOTS=DIR [KIV_SHOT_SCALE=2] [KIV_SHOT_WIDTH=800] node --test tests/browser/FILE
// saves each as DIR/NAME-WIDTHw-SCALEx.png. A test never compares them.
import { mkdirSync } from "node:fs";
import path from "node:path";

export const shotScale = Number(process.env.KIV_SHOT_SCALE || 1);
export const shotWidth = Number(process.env.KIV_SHOT_WIDTH || 0);

// The page's size and scale for a test that asked for `viewport`.
export function shotPage(viewport) {
  const wanted = { ...(viewport || { width: 1280, height: 720 }) };
  if (shotWidth) wanted.width = shotWidth;
  return { viewport: wanted, deviceScaleFactor: shotScale };
}

export async function shoot(page, name, selector) {
  const folder = process.env.KIV_SHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  const width = page.viewportSize().width;
  const file = path.join(folder, `${name}-${width}w-${shotScale}x.png`);
  const options = { path: file, animations: "disabled" };
  await page.screenshot(options);
  if (selector) {
    await page.locator(selector).screenshot({ ...options,
                                              path: file.replace(/\.png$/, "-part.png") });
  }
}
