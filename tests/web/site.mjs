// What the browser tests and the measurements share: a static server for the
// built page, the system's chromium, and the headless plotter's pictures.
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import { after, before } from 'node:test';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = process.env.LUMAPLOT_SITE || path.join(root, 'build-web/site');
export const buildDir = process.env.LUMAPLOT_BUILD || path.join(root, 'build');
// The page in one file, built beside the site.
export const singleFile = process.env.LUMAPLOT_SINGLE || path.join(siteDir, '..', 'lumaplot.html');
const expectedDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumaplot-web-'));

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// Serves the page, and under /expected/ the headless host's pictures.
// `isolated`: the page is isolated from other origins (as a site may serve
// it), which gives its clock steps of microseconds rather than 0.1 ms.
export async function startServer({ isolated = false } = {}) {
  const isolation = isolated ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } : {};
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = name.startsWith('/expected/')
      ? path.join(expectedDir, path.basename(name))
      : path.join(siteDir, path.normalize(name === '/' ? '/index.html' : name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'content-type': Types[path.extname(file)] || 'application/octet-stream', ...isolation });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// For a test file: the server and the browser started before its tests (handed
// to `started` as {url, browser}) and stopped after them.
export function useSite(started) {
  let server, browser;
  before(async () => {
    let url;
    ({ server, url } = await startServer());
    browser = await startBrowser();
    started({ url, browser });
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
}

// `args`: more of chromium's switches.
export async function startBrowser(args = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    // Chromium's sandbox cannot run as root; every other user keeps it.
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', ...args],
  });
}

// The headless plotter's final screen for a script, served as /expected/NAME.png.
export function headlessPicture(name, script) {
  const png = path.join(expectedDir, `${name}.png`);
  const run = spawnSync(path.join(buildDir, 'lumaplot-headless'), ['--script', script, '--png', png],
                        { cwd: buildDir, encoding: 'utf8' });
  if (!fs.existsSync(png)) throw new Error(`lumaplot-headless wrote no picture for ${script}: ${run.stderr}`);
  return `/expected/${name}.png`;
}

// A page not loaded yet, with the options of openPage, and the errors it will raise.
export async function newPage(browser, { jspi = process.env.LUMAPLOT_JSPI !== '0', ...options } = {}) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1000 }, ...options });
  if (!jspi) await page.addInitScript(() => { delete WebAssembly.Suspending; });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { page, errors };
}

// Loads the page and waits for the program's first picture; `options` adds to
// those of the page's context (permissions, say); `jspi: false` hides the
// browser's JSPI, so that the page runs the program built with asyncify, as
// in a browser without it (LUMAPLOT_JSPI=0 makes that the default).
export async function openPage(browser, url, options = {}) {
  const { page, errors } = await newPage(browser, options);
  await page.goto(url);
  await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined, null, { timeout: 10000 });
  await settled(page);
  return { page, errors };
}

// Waits until the program waits for input with nothing queued (or has ended), twice in a row.
export async function settled(page) {
  for (let calm = 0; calm < 2;) {
    await page.waitForFunction(() => Module.LumaHost.idle() || window.lumaplotEnded !== undefined, null,
                               { timeout: 10000 });
    await page.waitForTimeout(30);
    calm = (await page.evaluate(() => Module.LumaHost.idle() || window.lumaplotEnded !== undefined)) ? calm + 1 : 0;
  }
}

// The canvas point over the middle of a screen pixel (a fraction of a CSS pixel
// where a screen pixel is smaller than one, as on a phone).
export async function pointOf(page, x, y) {
  return page.evaluate(([px, py]) => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { x: r.left + (px + 0.5) * r.width / c.width, y: r.top + (py + 0.5) * r.height / c.height };
  }, [x, y]);
}

// Compares the canvas with a picture served by the test server: the number of
// differing pixels and the first of them.
async function compareWith(page, expectedUrl) {
  return page.evaluate(async (src) => {
    const bitmap = await createImageBitmap(await (await fetch(src)).blob());
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const sctx = scratch.getContext('2d');
    sctx.drawImage(bitmap, 0, 0);
    const want = sctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const canvas = document.getElementById('screen');
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const result = { size: [canvas.width, canvas.height], expectedSize: [bitmap.width, bitmap.height], differing: 0 };
    if (want.length !== got.length) return result;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
        if (result.differing++ === 0) {
          result.first = { x: (i / 4) % canvas.width, y: Math.floor(i / 4 / canvas.width),
                           got: [...got.slice(i, i + 3)], want: [...want.slice(i, i + 3)] };
        }
      }
    }
    return result;
  }, expectedUrl);
}

export async function assertSamePicture(page, name, script) {
  const r = await compareWith(page, headlessPicture(name, script));
  assert.deepEqual(r.size, r.expectedSize, 'the canvas has the adapter\'s resolution');
  assert.equal(r.differing, 0, `pixels differ from the headless picture, first ${JSON.stringify(r.first)}`);
}

// Browser input: a string is typed key by key; [name] is a key pressed by name.
export async function give(page, steps) {
  for (const s of steps) {
    if (typeof s === 'string') await page.keyboard.type(s);
    else await page.keyboard.press(s[0]);
  }
}
