// Measures the browser build in headless Chromium (SwiftShader): the first frame after
// navigation and the median frame time while the built-in pilot plays, at a given size.
// A measurement, not a test: it prints its figures next to their goals and always exits 0
// unless the page fails.
//
//   node web/frame-bench.mjs [--root build/wasm] [--width 540] [--height 960] [--frames 1200]
//
// The game is opened as index.html?autoplay&seed=1&frames=N&report-timing: it plays N frames,
// each timed from its start to glFinish (update and render, the GPU's share included), and
// reports the median on the console as it ends.

import os from 'node:os';
import path from 'node:path';
import fs from 'node:fs';
import { parseArgs } from 'node:util';

import { launchChromium, loadPuppeteer } from './browser.mjs';
import { defaultRoot, serve } from './serve.mjs';

const { values } = parseArgs({
  options: {
    root: { type: 'string', default: defaultRoot },
    width: { type: 'string', default: '540' },
    height: { type: 'string', default: '960' },
    frames: { type: 'string', default: '1200' },
  },
});
const width = Number(values.width), height = Number(values.height), frames = Number(values.frames);
for (const [name, v] of [['width', width], ['height', height], ['frames', frames]])
  if (!Number.isInteger(v) || v < 1 || v > 100000) throw new Error(`--${name} must be a whole number from 1 to 100000`);

const puppeteer = await loadPuppeteer();
const server = await serve({ root: path.resolve(values.root), port: 0 });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'propstorm-bench-'));
const browser = await launchChromium(puppeteer, {
  userDataDir, viewport: { width, height, deviceScaleFactor: 1 }, protocolTimeout: 300_000 });
let exitCode = 0;
try {
  const page = await browser.newPage();
  let timing = null;
  const ended = new Promise((resolve, reject) => {
    page.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('timing:')) {
        timing = text;
        resolve();
      }
      if (text.startsWith('Aborted') || text.includes('RuntimeError')) reject(new Error(text));
    });
    page.on('pageerror', (e) => reject(e));
  });
  await page.goto(`${server.url}index.html?autoplay&seed=1&frames=${frames}&report-timing`);
  await Promise.race([ended, new Promise((_, reject) => setTimeout(() => reject(new Error('no timing report within 5 minutes')), 300_000))]);
  const firstFrame = await page.evaluate(() => window.propstormFirstFrameMs);
  const median = Number(/frame median ([0-9.]+) ms/.exec(timing)?.[1]);
  console.log(`first frame ${Math.round(firstFrame)} ms after navigation at ${width}x${height} (goal: at most 1500 ms)`);
  console.log(`${timing.replace(/, peak RSS.*$/, '')} (goal: median at most 16.7 ms)`);
  if (!Number.isFinite(median)) exitCode = 1;
} catch (e) {
  console.log(`frame-bench: ${e.message ?? e}`);
  exitCode = 1;
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
process.exit(exitCode);
