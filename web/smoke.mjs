// Browser smoke test of the wasm build: serves it, opens it in headless Chromium as a phone
// would (360x640, pixel ratio 2, touch), and checks that it draws, that the stick moves the
// player and that the purse survives a reload. First it checks that the server sends the
// headers the threads need and nothing from outside the build.
//
//   node web/smoke.mjs [--root build/wasm]
//
// Needs `npm ci --prefix web` and Chromium's headless shell (`chromium-headless-shell` on PATH,
// or the binary in $CHROMIUM). Prints a line per step; exits 1 naming the first failed step.

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';

import * as browserTools from './browser.mjs';
import { decodePng } from './png.mjs';
import { defaultRoot, serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const outDir = path.resolve(here, '..', 'build', 'wasm-smoke');
const overallTimeoutMs = 5 * 60 * 1000;
const viewport = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

class StepFailure extends Error {}

let currentStep = 'setup';
function ok(step, figure) {
  console.log(`ok - ${step}${figure === undefined ? '' : ` (${figure})`}`);
}
function fail(why) {
  throw new StepFailure(why);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function distinctColours({ pixels, channels }) {
  const seen = new Set();
  for (let i = 0; i < pixels.length; i += channels) {
    seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
  }
  return seen.size;
}

// --- the server, as a browser and a prying client see it

// A raw request: the path goes out exactly as written (fetch would resolve the dots first).
function request(url, rawPath, headers = {}) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    const req = http.request({ hostname, port, path: rawPath, method: 'GET', headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

async function checkServer(url, root) {
  const isolation = {
    'cross-origin-opener-policy': 'same-origin',
    'cross-origin-embedder-policy': 'require-corp',
    'cross-origin-resource-policy': 'same-origin',
  };
  const wasm = await request(url, '/propstorm.wasm', { 'Accept-Encoding': 'gzip' });
  if (wasm.status !== 200) fail(`propstorm.wasm: HTTP ${wasm.status}`);
  if (wasm.headers['content-type'] !== 'application/wasm') fail(`propstorm.wasm is sent as ${wasm.headers['content-type']}`);
  const size = fs.statSync(path.join(root, 'propstorm.wasm')).size;
  const unpacked = wasm.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(wasm.body) : wasm.body;
  if (unpacked.length !== size) fail(`propstorm.wasm: ${unpacked.length} bytes arrive, the file has ${size}`);
  // Isolation must hold on every answer, errors included, or a failed request breaks the page.
  const missing = await request(url, '/no-such-file.js');
  for (const [name, value] of Object.entries(isolation)) {
    for (const [what, r] of [['propstorm.wasm', wasm], ['a 404', missing]]) {
      if (r.headers[name] !== value) fail(`${what} is sent with ${name}: ${r.headers[name] ?? '(none)'}`);
    }
  }
  // This very file lies outside the root (unless the root holds it): it must stay out of reach.
  const outside = path.relative(root, fileURLToPath(import.meta.url)).split(path.sep).join('/');
  const tries = outside.startsWith('../')
    ? [`/${outside}`, `/./${outside}`, `/${outside.replaceAll('..', '%2e%2e')}`, `/${outside.replaceAll('/', '%2f')}`,
       `/sub/../${outside}`]
    : [];
  for (const p of tries) {
    const r = await request(url, p);
    if (r.status !== 404) fail(`${p} answers HTTP ${r.status}, want 404`);
  }
  const sent = wasm.headers['content-encoding'] === 'gzip' ? `, ${(wasm.body.length / 1e6).toFixed(2)} MB gzipped` : '';
  return `propstorm.wasm ${(size / 1e6).toFixed(2)} MB${sent}`;
}

// --- the browser

function findChromium() {
  try {
    return browserTools.findChromium();
  } catch (e) {
    fail(e.message);
  }
}

async function loadPuppeteer() {
  try {
    return await browserTools.loadPuppeteer();
  } catch (e) {
    fail(e.message);
  }
}

// Watches the page for what must never happen: an uncaught error or an abort of the runtime.
function watchPage(page) {
  const problems = [];
  const recent = [];
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message ?? e}`));
  page.on('error', (e) => problems.push(`page crashed: ${e.message ?? e}`));
  page.on('console', (msg) => {
    const text = msg.text();
    recent.push(text);
    if (recent.length > 15) recent.shift();
    if (text.startsWith('Aborted') || text.includes('RuntimeError')) problems.push(`console: ${text}`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) recent.push(`HTTP ${r.status()} ${r.url()}`);
  });
  return {
    check() {
      if (problems.length) fail(problems.join('; '));
    },
    recent,
  };
}

// Polls fn in the page until it returns something truthy; page errors end the wait at once.
async function waitFor(page, watch, fn, timeoutMs, what, arg) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    watch.check();
    try {
      const value = await page.evaluate(fn, arg);
      if (value) return value;
    } catch (e) {
      // A navigation in progress destroys the context; anything else is worth seeing.
      if (!/context was destroyed|Cannot find context|Execution context/.test(e.message)) throw e;
    }
    if (Date.now() > deadline) fail(`${what} within ${timeoutMs / 1000} s`);
    await sleep(50);
  }
}

const firstFrame = () => typeof window.propstormFirstFrameMs === 'number' && { ms: window.propstormFirstFrameMs };
const firstFrameAndStatus = () =>
  typeof window.propstormFirstFrameMs === 'number' &&
  typeof window.propstormStatus === 'function' && { firstFrameMs: window.propstormFirstFrameMs, status: window.propstormStatus() };

const status = async (page) => (await page.evaluate(() => window.propstormStatus?.())) ?? fail('window.propstormStatus() returned nothing');

// One finger down at `from`, slid to `to` in a few steps, held, and lifted.
async function drag(cdp, from, to, holdMs) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  const steps = 8;
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await sleep(25);
  }
  for (let held = 0; held < holdMs; held += 100) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(to) });
    await sleep(100);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function tap(cdp, p) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 2 }] });
  await sleep(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function run(root, cleanup) {
  currentStep = 'setup';
  for (const file of ['index.html', 'propstorm.js', 'propstorm.wasm']) {
    if (!fs.existsSync(path.join(root, file))) fail(`${path.join(root, file)} is missing: build the browser build first`);
  }
  const executablePath = findChromium();
  const puppeteer = await loadPuppeteer();

  const server = await serve({ root, port: 0 });
  cleanup.push(() => server.close());
  currentStep = 'server';
  ok(currentStep, await checkServer(server.url, root));
  currentStep = 'setup';
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'propstorm-smoke-'));
  const removeProfile = () => fs.rmSync(userDataDir, { recursive: true, force: true });
  cleanup.push(removeProfile);
  process.once('exit', removeProfile);  // also when interrupted

  const args = browserTools.chromiumArgs();
  const browser = await puppeteer.launch({
    executablePath,
    headless: 'shell',
    userDataDir,
    args,
    defaultViewport: viewport,
    protocolTimeout: 120_000,
    // An interrupt goes through the cleanup below, which waits for the browser to be gone.
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  cleanup.push(async () => {
    try {
      await Promise.race([browser.close(), sleep(10_000)]);
    } finally {
      browser.process()?.kill('SIGKILL');  // no-op once it has exited
    }
  });

  const page = await browser.newPage();
  const watch = watchPage(page);
  cleanup.diagnose = () => watch.recent;
  const cdp = await page.createCDPSession();

  // Bytes on the wire for the first load, as the browser counts them.
  let downloaded = 0;
  let counting = true;
  await cdp.send('Network.enable');
  cdp.on('Network.loadingFinished', (e) => {
    if (counting) downloaded += e.encodedDataLength;
  });

  // a. The page loads and draws a first frame.
  currentStep = 'first frame';
  await page.goto(`${server.url}index.html`, { waitUntil: 'load', timeout: 60_000 });
  const first = await waitFor(page, watch, firstFrame, 60_000, 'no first frame (window.propstormFirstFrameMs)');
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  if (!isolated) fail('the page is not cross-origin isolated, so it has no SharedArrayBuffer for threads');
  ok(currentStep, `${Math.round(first.ms)} ms`);

  // b. What is on the screen is a picture, not a cleared canvas.
  currentStep = 'screenshot is not one colour';
  await sleep(500);
  fs.mkdirSync(outDir, { recursive: true });
  const shotPath = path.join(outDir, 'first.png');
  const shot = Buffer.from(await page.screenshot({ type: 'png' }));
  fs.writeFileSync(shotPath, shot);
  const image = decodePng(shot);
  const colours = distinctColours(image);
  if (colours < 16) fail(`${colours} distinct colours in ${shotPath}, want at least 16`);
  watch.check();
  const canvas = await page.evaluate(() => {
    const c = document.querySelector('#canvas');
    return c ? `canvas ${c.width}x${c.height}` : 'no #canvas';
  });
  ok(currentStep, `${colours} colours, ${canvas} at pixel ratio ${viewport.deviceScaleFactor}, ${path.relative(process.cwd(), shotPath)}`);
  // The first load is over once the network has been quiet for a moment.
  await page.waitForNetworkIdle({ idleTime: 500, timeout: 30_000 }).catch(() => {});
  counting = false;

  // c. A drag on the stick zone moves the player, once the round is under way (after the
  // countdown). A full-screen ad, if one is up, pauses the round and takes every touch until
  // its close button (top right) is tapped; it also closes by itself after a few seconds.
  currentStep = 'touch drag moves the player';
  const adClose = { x: 330, y: 30 };
  const roundDeadline = Date.now() + 20_000;
  let lastTap = Date.now();
  for (;;) {
    watch.check();
    const s = await page.evaluate(() => window.propstormStatus());
    // Older pages tell no round state; then the drags below find out.
    if (s?.player && (s.round === undefined || s.round === 'go')) break;
    if (Date.now() > roundDeadline) {
      fail(s?.player ? `the round did not start within 20 s (round "${s.round}")` : 'no player in the status within 20 s');
    }
    if (Date.now() - lastTap > 4000) {
      await tap(cdp, adClose);
      lastTap = Date.now();
    }
    await sleep(100);
  }
  const stickAt = { x: 180, y: 560 };
  const directions = [{ x: 0, y: -80 }, { x: -80, y: 0 }, { x: 80, y: 0 }, { x: 0, y: 70 }];
  const deadline = Date.now() + 20_000;
  let moved = 0;
  let drags = 0;
  for (;;) {
    watch.check();
    const before = (await status(page)).player;
    const d = directions[drags++ % directions.length];
    await drag(cdp, stickAt, { x: stickAt.x + d.x, y: stickAt.y + d.y }, 1000);
    await sleep(100);
    const after = (await status(page)).player;
    if (before && after) moved = Math.hypot(after.x - before.x, after.z - before.z);
    if (moved > 0.5) break;
    if (Date.now() > deadline) fail(`the player moved ${moved.toFixed(2)} m on the last of ${drags} drags, want more than 0.5 m`);
    await tap(cdp, adClose);
    await sleep(400);
  }
  ok(currentStep, `${moved.toFixed(2)} m${drags > 1 ? `, on drag ${drags}` : ''}`);
  fs.writeFileSync(path.join(outDir, 'game.png'), await page.screenshot({ type: 'png' }));

  // c2. A hidden page (another tab, the phone's home screen) stands the game still, as
  // minimising does, and showing it again goes on. The page is told it is hidden the way a
  // browser tells it: document.hidden and a visibilitychange event.
  currentStep = 'a hidden page pauses the game';
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await status(page);
  await sleep(1000);
  const stillHidden = await status(page);
  if (hiddenAt.shown !== false) fail(`the status says shown ${hiddenAt.shown} after the page was hidden`);
  if (stillHidden.time !== hiddenAt.time) fail(`game time went on while hidden (${hiddenAt.time} s, then ${stillHidden.time} s)`);
  await setHidden(false);
  await sleep(500);
  const shownAgain = await status(page);
  if (shownAgain.shown !== true || !(shownAgain.time > stillHidden.time)) {
    fail(`shown again: shown ${shownAgain.shown}, game time ${stillHidden.time} s, then ${shownAgain.time} s`);
  }
  ok(currentStep, `game time held at ${hiddenAt.time.toFixed(2)} s for 1 s, then went on`);

  // d. Coins earned by the pilot are saved (IndexedDB) and read back after a reload.
  currentStep = 'coins survive a reload';
  await page.goto(`${server.url}index.html?autoplay&seed=3`, { waitUntil: 'load', timeout: 60_000 });
  await waitFor(page, watch, firstFrame, 60_000, 'no first frame on the autoplay page');
  const earned = await waitFor(page, watch, () => window.propstormStatus()?.coins > 0 && window.propstormStatus().coins,
                               120_000, 'the pilot earned no coins');
  // Reload in a quiet second: a coin picked up just before the reload may still be on its way
  // to the database, and that is not what this step is about.
  let coins = earned;
  let since = Date.now();
  const quietBy = Date.now() + 30_000;
  while (Date.now() - since < 1000 && Date.now() < quietBy) {
    await sleep(100);
    const now = (await status(page)).coins;
    if (now !== coins) {
      coins = now;
      since = Date.now();
    }
  }
  await page.reload({ waitUntil: 'load', timeout: 60_000 });
  const again = await waitFor(page, watch, firstFrameAndStatus, 60_000, 'no first frame after the reload');
  if (again.status.coins !== coins) fail(`${again.status.coins} coins after the reload, ${coins} before`);
  ok(currentStep, `${coins} coin${coins === 1 ? "" : "s"}, first frame after the reload ${Math.round(again.firstFrameMs)} ms`);

  // e. Figures only: nothing is judged on them.
  currentStep = 'figures';
  console.log(`figure - download ${(downloaded / 1e6).toFixed(2)} MB (gzip), first frame ${Math.round(first.ms)} ms`);
}

// Size and time of the build's files, to tell a failure that a rebuild during the run explains.
function buildStamp(root) {
  return ['propstorm.js', 'propstorm.wasm', 'propstorm.worker.js', 'propstorm.data']
    .map((f) => {
      try {
        const st = fs.statSync(path.join(root, f));
        return `${f}:${st.size}:${st.mtimeMs}`;
      } catch {
        return `${f}:-`;
      }
    })
    .join(' ');
}

async function main() {
  const { values } = parseArgs({ options: { root: { type: 'string', default: defaultRoot } } });
  const root = path.resolve(values.root);
  const stamp = buildStamp(root);
  const cleanup = [];
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new StepFailure('the whole test ran past 5 minutes')), overallTimeoutMs);
  });
  let exitCode = 0;
  const interrupted = new Promise((_, reject) => {
    for (const [signal, code] of [['SIGINT', 130], ['SIGTERM', 143], ['SIGHUP', 129]]) {
      process.once(signal, () => {
        exitCode = code;
        reject(new StepFailure(`interrupted (${signal})`));
      });
    }
  });
  let failed = false;
  try {
    await Promise.race([run(root, cleanup), timeout, interrupted]);
  } catch (e) {
    failed = true;
    console.log(`FAIL - ${currentStep}: ${e instanceof StepFailure ? e.message : e.stack ?? e}`);
    const recent = cleanup.diagnose?.() ?? [];
    if (recent.length) console.log(`last page messages:\n  ${recent.join('\n  ')}`);
    if (buildStamp(root) !== stamp) console.log(`note: the build in ${root} changed while the test ran`);
  } finally {
    clearTimeout(timer);
    for (const step of cleanup.reverse()) {
      try {
        await Promise.race([step(), sleep(10_000)]);
      } catch {}
    }
  }
  // A browser that would not close must not keep the process alive.
  process.exit(exitCode || (failed ? 1 : 0));
}

await main();
