// Chromium for the browser checks (web/smoke.mjs, web/frame-bench.mjs): Debian's headless shell
// with software WebGL (SwiftShader), no network chatter, and the sandbox kept on except as root.

import fs from 'node:fs';
import path from 'node:path';

// The headless Chromium to drive: $CHROMIUM, else chromium-headless-shell on PATH. Throws with
// what to install when there is none.
export function findChromium() {
  const fromEnv = process.env.CHROMIUM;
  if (fromEnv) {
    if (!fs.existsSync(fromEnv)) throw new Error(`$CHROMIUM is ${fromEnv}, which does not exist`);
    return fromEnv;
  }
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir || '.', 'chromium-headless-shell');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error('chromium-headless-shell is not on PATH (Debian: apt-get install chromium-headless-shell), ' +
                  'or set CHROMIUM to a headless Chromium binary');
}

export function chromiumArgs() {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
  ];
  // Chromium refuses to start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

export async function loadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch (e) {
    if (e.code !== 'ERR_MODULE_NOT_FOUND') throw e;
    throw new Error('puppeteer-core is not installed: run npm ci --prefix web');
  }
}

// A fresh headless browser on `viewport`, its profile in `userDataDir`.
export async function launchChromium(puppeteer, { userDataDir, viewport, protocolTimeout = 120_000 }) {
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: 'shell',
    userDataDir,
    args: chromiumArgs(),
    defaultViewport: viewport,
    protocolTimeout,
  });
}
