// Static server for the browser build.
//
//   node web/serve.mjs [--root build/wasm] [--port 8080] [--host 127.0.0.1] [--verbose]
//
// The game runs its engine on threads, which need SharedArrayBuffer, which the browser only
// gives a cross-origin isolated page: hence the three isolation headers on every response.
// Also a module: `serve({root, port, host})` resolves to `{url, port, close}`.

import fs from 'node:fs';
import fsp from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs, promisify } from 'node:util';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
export const defaultRoot = path.resolve(here, '..', 'build', 'wasm');

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon',
};

// PNGs are deflated already; gzip would only cost time.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.css', '.svg', '.txt']);

const commonHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
  'Cache-Control': 'no-cache',
  'X-Content-Type-Options': 'nosniff',
};

const gzip = promisify(zlib.gzip);

function acceptsGzip(header) {
  if (!header) return false;
  for (const part of header.split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    if (coding.trim() !== 'gzip' && coding.trim() !== '*') continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  }
  return false;
}

function formatUrl(host, port) {
  const h = host.includes(':') ? `[${host}]` : host;
  return `http://${h}:${port}/`;
}

export async function serve({ root = defaultRoot, port = 8080, host = '127.0.0.1', verbose = false } = {}) {
  let realRoot;
  try {
    realRoot = await fsp.realpath(path.resolve(root));
    if (!(await fsp.stat(realRoot)).isDirectory()) throw new Error('not a directory');
  } catch (e) {
    throw new Error(`cannot serve ${path.resolve(root)}: ${e.code === 'ENOENT' ? 'no such directory' : e.message}`);
  }

  // path -> { key: "size-mtime", bytes: Promise<Buffer|null> }; a changed file is compressed again.
  const gzipCache = new Map();
  function gzipped(file, stat) {
    const key = `${stat.size}-${stat.mtimeMs}`;
    const hit = gzipCache.get(file);
    if (hit && hit.key === key) return hit.bytes;
    // null: gzip would not be smaller (random or packed bytes), send the file as it is.
    const bytes = fsp.readFile(file).then(async (raw) => {
      const packed = await gzip(raw);
      return packed.length < raw.length ? packed : null;
    });
    bytes.catch(() => gzipCache.delete(file));
    gzipCache.set(file, { key, bytes });
    return bytes;
  }

  // Resolves a request path to a file inside the root, or null. Symbolic links are followed and
  // must land inside the root too.
  async function resolveFile(pathname) {
    let decoded;
    try {
      decoded = decodeURIComponent(pathname);
    } catch {
      return null;
    }
    // A ".." segment is refused, not normalised away: such a request is never a page asset.
    if (!decoded.startsWith('/') || decoded.includes('\0') || decoded.includes('\\')) return null;
    if (decoded.split('/').includes('..')) return null;
    const normal = path.posix.normalize(decoded);
    let file = path.join(realRoot, normal);
    try {
      file = await fsp.realpath(file);
      if (file !== realRoot && !file.startsWith(realRoot + path.sep)) return null;
      let stat = await fsp.stat(file);
      if (stat.isDirectory()) {
        if (!decoded.endsWith('/')) return { redirect: encodeURI(`${normal}/`) };
        file = path.join(file, 'index.html');
        stat = await fsp.stat(file);
      }
      return stat.isFile() ? { file, stat } : null;
    } catch {
      return null;
    }
  }

  // Headers go through setHeader so that the verbose log can read them back.
  function start(res, status, headers) {
    for (const [name, value] of Object.entries({ ...commonHeaders, ...headers })) res.setHeader(name, value);
    res.writeHead(status);
  }
  function send(res, status, headers, body) {
    start(res, status, headers);
    res.end(body);
  }

  async function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      return send(res, 405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain; charset=utf-8' }, 'method not allowed\n');
    }
    const head = req.method === 'HEAD';
    const pathname = (req.url ?? '/').split('?')[0].split('#')[0];
    const found = await resolveFile(pathname);
    if (!found) {
      return send(res, 404, { 'Content-Type': 'text/plain; charset=utf-8' }, head ? undefined : 'not found\n');
    }
    if (found.redirect) return send(res, 301, { Location: found.redirect }, undefined);

    const { file, stat } = found;
    const ext = path.extname(file).toLowerCase();
    const packed = compressible.has(ext) && acceptsGzip(req.headers['accept-encoding']) ? await gzipped(file, stat) : null;
    const useGzip = packed !== null;
    const etag = `W/"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${useGzip ? '-gz' : ''}"`;
    const headers = {
      'Content-Type': mimeTypes[ext] ?? 'application/octet-stream',
      'Last-Modified': stat.mtime.toUTCString(),
      ETag: etag,
      Vary: 'Accept-Encoding',
    };
    if (req.headers['if-none-match']?.split(',').some((t) => t.trim() === etag)) {
      return send(res, 304, headers, undefined);
    }
    if (useGzip) {
      return send(res, 200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': packed.length }, head ? undefined : packed);
    }
    start(res, 200, { ...headers, 'Content-Length': stat.size });
    if (head) return res.end();
    const stream = fs.createReadStream(file);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  }

  const server = http.createServer((req, res) => {
    if (verbose) {
      res.on('finish', () => {
        const enc = res.getHeader('Content-Encoding') ? ' gzip' : '';
        console.log(`${req.method} ${req.url} ${res.statusCode} ${res.getHeader('Content-Length') ?? '-'}${enc}`);
      });
    }
    handle(req, res).catch((e) => {
      if (verbose) console.error(`${req.method} ${req.url}: ${e.message}`);
      if (!res.headersSent) send(res, 500, { 'Content-Type': 'text/plain; charset=utf-8' }, 'internal error\n');
      else res.destroy();
    });
  });

  await new Promise((resolve, reject) => {
    server.once('error', (e) => {
      reject(e.code === 'EADDRINUSE' ? new Error(`port ${port} on ${host} is in use (try --port 0)`) : e);
    });
    server.listen(port, host, resolve);
  });
  const actualPort = server.address().port;

  let closing;
  function close() {
    closing ??= new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    });
    return closing;
  }
  return { url: formatUrl(host, actualPort), port: actualPort, close };
}

async function main() {
  let values;
  try {
    ({ values } = parseArgs({
      options: {
        root: { type: 'string', default: defaultRoot },
        port: { type: 'string', default: '8080' },
        host: { type: 'string', default: '127.0.0.1' },
        verbose: { type: 'boolean', default: false },
        help: { type: 'boolean', short: 'h', default: false },
      },
    }));
  } catch (e) {
    console.error(`serve.mjs: ${e.message}`);
    process.exit(2);
  }
  if (values.help) {
    console.log('usage: node web/serve.mjs [--root DIR] [--port N] [--host ADDR] [--verbose]');
    return;
  }
  const port = Number(values.port);
  if (!/^\d+$/.test(values.port) || port > 65535) {
    console.error(`serve.mjs: --port must be a whole number from 0 to 65535, not "${values.port}"`);
    process.exit(2);
  }
  let server;
  try {
    server = await serve({ root: values.root, port, host: values.host, verbose: values.verbose });
  } catch (e) {
    console.error(`serve.mjs: ${e.message}`);
    process.exit(1);
  }
  console.log(`Propstorm is served at ${server.url}`);
  const stop = () => server.close().then(() => process.exit(0));
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  await main();
}
