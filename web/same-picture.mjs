// Checks that the browser draws what the desktop draws: the same seeded frame, rendered by the
// desktop program (OpenGL 3.3 on Mesa's llvmpipe, under Xvfb) and by the page (WebGL2 on
// SwiftShader), compared pixel by pixel within a small tolerance, since two software
// rasterisers round edges, shadow-map samples and blending a little differently.
//
//   node web/same-picture.mjs --desktop FRAME.png [--root build/wasm] [--frames 300] [--seed 1]
//
// FRAME.png comes from `propstorm --autoplay --seed 1 --screenshot FRAME.png --frames 300` on a
// fresh data folder (scripts/test makes it); the page plays the same frames at the same size.
// Writes the browser's frame and a difference image under build/wasm-smoke/.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { launchChromium, loadPuppeteer } from './browser.mjs';
import { decodePng } from './png.mjs';
import { defaultRoot, serve } from './serve.mjs';

// A pixel differs when a channel is more than kNear apart; at most kMaxDiffering of them may.
const kNear = 48;
const kMaxDiffering = 0.02;
const kMaxMeanError = 4.0;  // mean absolute difference per channel, 0-255

const { values } = parseArgs({
  options: {
    desktop: { type: 'string' },
    root: { type: 'string', default: defaultRoot },
    frames: { type: 'string', default: '300' },
    seed: { type: 'string', default: '1' },
  },
});
if (!values.desktop) throw new Error('--desktop FRAME.png is needed (the desktop program\'s screenshot)');
const frames = Number(values.frames), seed = values.seed;
if (!Number.isInteger(frames) || frames < 1) throw new Error('--frames must be a whole number above 0');
if (!/^[0-9]+$/.test(seed)) throw new Error('--seed must be a whole number');
const desktop = decodePng(fs.readFileSync(values.desktop));
const outDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'build', 'wasm-smoke');
fs.mkdirSync(outDir, { recursive: true });

const puppeteer = await loadPuppeteer();
const server = await serve({ root: path.resolve(values.root), port: 0 });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'propstorm-picture-'));
const browser = await launchChromium(puppeteer, {
  userDataDir, viewport: { width: desktop.width, height: desktop.height, deviceScaleFactor: 1 } });
let exitCode = 1;
try {
  const page = await browser.newPage();
  // As on the desktop, --screenshot writes the last frame as a PNG, here into the page's own
  // file system, read back from there.
  let failure = null;
  page.on('console', (m) => { if (m.text().startsWith('Aborted')) failure = m.text(); });
  page.on('pageerror', (e) => { failure = e.message; });
  await page.goto(`${server.url}index.html?autoplay&seed=${seed}&frames=${frames}&screenshot=/frame.png`);
  const started = Date.now();
  let bytes = null;
  while (!bytes) {
    if (failure) throw new Error(failure);
    if (Date.now() - started > 120_000) throw new Error(`the page did not finish ${frames} frames within 120 s`);
    await new Promise((resolve) => setTimeout(resolve, 250));
    bytes = await page.evaluate(() => {
      try {
        return FS.analyzePath('/frame.png').exists ? Array.from(FS.readFile('/frame.png')) : null;
      } catch {
        return null;
      }
    });
  }
  const shot = Buffer.from(bytes);
  fs.writeFileSync(path.join(outDir, 'same-frame-browser.png'), shot);
  const web = decodePng(shot);
  if (web.width !== desktop.width || web.height !== desktop.height)
    throw new Error(`the browser drew ${web.width}x${web.height}, the desktop ${desktop.width}x${desktop.height}`);

  let differing = 0, errorSum = 0;
  const pixels = desktop.width * desktop.height;
  for (let i = 0; i < pixels; i++) {
    let worst = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(desktop.pixels[i * desktop.channels + c] - web.pixels[i * web.channels + c]);
      errorSum += d;
      worst = Math.max(worst, d);
    }
    if (worst > kNear) differing++;
  }
  const share = differing / pixels, mean = errorSum / (pixels * 3);
  const verdict = share <= kMaxDiffering && mean <= kMaxMeanError;
  console.log(`${verdict ? 'ok' : 'FAIL'} - same picture as the desktop at frame ${frames} ` +
              `(${(share * 100).toFixed(2)} % of pixels differ by more than ${kNear}, at most ${kMaxDiffering * 100} %; ` +
              `mean difference ${mean.toFixed(2)} of 255, at most ${kMaxMeanError})`);
  exitCode = verdict ? 0 : 1;
} catch (e) {
  console.log(`FAIL - same picture as the desktop: ${e.message ?? e}`);
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
process.exit(exitCode);
