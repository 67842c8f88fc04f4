// The web page's figures, measured in headless chromium, on one core as a
// modest phone has it:
//   taskset -c 2 node tests/web/measure.mjs
// the weight of the page and of the page in one file, the first frame after
// load, a function drawn from a link, the renderer's processor time while the
// main menu waits, and the time of a full redraw of sin(3*x)*x with its first
// and third derivatives (3 curves x 1001 samples); beside it the same redraw on
// the native headless plotter (the same program and machine), in the same run.
// Chromium runs the program built for JSPI; the figures of the program built
// with asyncify, which browsers without JSPI run, follow (chromium with its
// JSPI hidden). The last lines give each goal and whether it is met.
//
// What the two redraws do differs: the native headless run takes its 500
// redraws back to back (its clock is virtual, so the program's pause of 250 ms
// after a pick costs nothing) and presents nothing. The page redraws after the
// program's real pause, on a core that has idled for 250 ms, waits for it and
// for the key through the browser (the program suspended and resumed twice),
// then compares the rows the redraw wrote with those shown (all of the graph,
// which a redraw of the same picture leaves as it was). Its link and formulas
// are made again only when what they are made of changed, which a redraw does
// not change. So the page's redraw is also measured warm: the program's pause
// cut to a timer of 0 ms, the rest as it is. That figure is the one to set
// beside the native one as like with like; the goal is judged on both.
//
// A core's speed changes with its neighbours' load, so the native redraw is
// measured right before and right after each of the page's, and each page
// figure is set against the mean of those two.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { buildDir, openPage, pointOf, settled, singleFile, siteDir, startBrowser, startServer } from './site.mjs';

const goals = [];
function goal(what, figure, limit, unit) {
  goals.push(`${figure <= limit ? 'met   ' : 'MISSED'}  ${what}: ${figure.toFixed(unit === 'KB' ? 1 : 2)} ${unit} ` +
             `(goal: at most ${limit} ${unit})`);
}

// Weight: what a first visit loads (the page, its script and the program, of
// either build), all of the site, and the page in one file.
const kb = (file) => fs.statSync(file).size / 1024;
const Builds = [['JSPI', 'lumaplot-jspi', true], ['asyncify', 'lumaplot', false]];
const site = fs.readdirSync(siteDir).reduce((sum, f) => sum + kb(path.join(siteDir, f)), 0);
for (const [build, name] of Builds) {
  const loaded = ['index.html', `${name}.js`, `${name}.wasm`].reduce((sum, f) => sum + kb(path.join(siteDir, f)), 0);
  console.log(`weight (${build}): page, script and program ${loaded.toFixed(1)} KB`);
  goal(`page, script and program (${build})`, loaded, 512, 'KB');
}
console.log(`weight: the whole site ${site.toFixed(1)} KB; the page in one file ${kb(singleFile).toFixed(1)} KB`);
goal('the page in one file', kb(singleFile), 600, 'KB');

const Redraws = 80;
const NativeRedraws = 500;  // enough that they, not the start of the process, make the difference
const { server, url } = await startServer();
// The redraws are timed on a page isolated from other origins, whose clock has
// steps of microseconds (0.1 ms otherwise).
const isolated = await startServer({ isolated: true });
const browser = await startBrowser();

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

// The mouse picks "Set Scale" and "Set Samples=" (both on the row at y 148).
const Row = 'mouse:545,148 mouse:545,148,1 mouse:545,148';
const setup = `'g' 'y' 'sin(3*x)*x' ret ret ret 'e' ${Row} ${Row} esc '1000' ret 'e' 'f' 's' 't'`;
// The native headless plotter's redraw: the run with the redraws less the run
// without, the two alternated, medians.
function nativeRun(script) {
  const t0 = process.hrtime.bigint();
  spawnSync(path.join(buildDir, 'lumaplot-headless'), ['--script', script], { cwd: buildDir });
  return Number(process.hrtime.bigint() - t0) / 1e6;
}
function nativeRedraw() {
  const withRedraws = [], without = [];
  for (let i = 0; i < 7; ++i) {
    without.push(nativeRun(setup));
    withRedraws.push(nativeRun(setup + " 'r'".repeat(NativeRedraws)));
  }
  const ms = (median(withRedraws) - median(without)) / NativeRedraws;
  console.log(`native redraw: ${ms.toFixed(3)} ms (runs: ${median(without).toFixed(1)} ms without, ` +
              `${median(withRedraws).toFixed(1)} ms with ${NativeRedraws} redraws)`);
  return ms;
}

const pageRedraw = new Map();
const nativeBeside = new Map();
for (const [build, name, jspi] of Builds) {
  // First frame: from the start of navigation to the program's first picture.
  const firsts = [];
  for (let i = 0; i < 7; ++i) {
    const { page } = await openPage(browser, url, { jspi });
    const ran = await page.evaluate(() => window.LumaplotBuild);
    if (ran !== name) throw new Error(`the page ran ${ran}, not ${name}`);
    firsts.push(await page.evaluate(() => window.lumaplotFirstFrameMs));
    await page.close();
  }
  console.log(`first frame (${build}): median ${median(firsts).toFixed(0)} ms, all ${firsts.map((v) => v.toFixed(0)).join(' ')}`);
  goal(`first frame after load (${build})`, median(firsts), 300, 'ms');

  // From a link: from the start of navigation to the first picture of its
  // function (two picks of the menus, each followed by the program's own pause
  // of 250 ms while the mouse is in use).
  const drawn = [];
  for (let i = 0; i < 7; ++i) {
    const { page } = await openPage(browser, url + 'index.html#f=sin(3*x)*x', { jspi });
    drawn.push(await page.evaluate(() => window.lumaplotDrawnMs));
    await page.close();
  }
  console.log(`a link's function drawn (${build}): median ${median(drawn).toFixed(0)} ms, all ${drawn.map((v) => v.toFixed(0)).join(' ')}`);
  goal(`a link's function drawn after load (${build})`, median(drawn), 1000, 'ms');

  // Idle: the renderers' processor time over 10 s while the main menu waits, after
  // 5 s for the start (the engine compiles the program's code again, optimised, in
  // the background). The page's renderer is the one that has worked most.
  if (jspi) {
    const { page } = await openPage(browser, url);
    const cdp = await browser.newBrowserCDPSession();
    const renderers = async () => new Map((await cdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const before = await renderers();
    const t0 = Date.now();
    await new Promise((resolve) => setTimeout(resolve, 10000));
    const seconds = (Date.now() - t0) / 1000;
    const after = await renderers();
    const pageId = [...after].sort((a, b) => b[1] - a[1])[0][0];
    const share = (id) => (100 * (after.get(id) - (before.get(id) || 0)) / seconds).toFixed(2);
    console.log(`idle renderer: the page's ${share(pageId)} % of one core over ${seconds.toFixed(1)} s; ` +
                `every renderer: ${[...after.keys()].map((id) => `${share(id)} %`).join(', ')}`);
    await page.close();
  }

  // Redraw: sin(3*x)*x and its three derivatives, 1000 samples (1001 points each).
  {
    const { page } = await openPage(browser, isolated.url + 'index.html#f=sin(3*x)*x', { jspi });
    if (!(await page.evaluate(() => window.crossOriginIsolated))) throw new Error('the page is not isolated: its clock is coarse');
    const row = await pointOf(page, 545, 148);
    for (let i = 0; i < 2; ++i) {
      await page.mouse.click(row.x, row.y);
      await settled(page);
    }
    await page.keyboard.press('Escape');
    await page.keyboard.type('1000');
    await page.keyboard.press('Enter');
    await page.keyboard.type('efst');
    await settled(page);
    // From the key to the program's next wait for input, less the program's own
    // pause after a pick while the mouse is in use (a timer of 250 ms; 0 ms when
    // warm, see above).
    for (const warm of [false, true]) {
      const nativeBefore = nativeRedraw();
      const times = await page.evaluate(async ([n, warmCore]) => {
        const host = Module.LumaHost;
        const waiting = host.waitForInput;
        const realSetTimeout = window.setTimeout;
        let paused = 0;
        window.setTimeout = (fn, ms, ...rest) => {
          if (ms < 200) return realSetTimeout(fn, ms, ...rest);
          const t = performance.now();
          return realSetTimeout(() => { paused += performance.now() - t; fn(...rest); }, warmCore ? 0 : ms);
        };
        const result = [];
        for (let i = 0; i < n; ++i) {
          paused = 0;
          const t0 = performance.now();
          const done = new Promise((resolve) => {
            host.waitForInput = (ms) => {
              host.waitForInput = waiting;
              resolve({ total: performance.now() - t0, paused });
              return waiting(ms);
            };
          });
          host.push([1, 114, 0]);  // 'r', Redraw
          result.push(await done);
        }
        window.setTimeout = realSetTimeout;
        return result;
      }, [Redraws, warm]);
      // The median, as a neighbour's burst of work on the core makes a few
      // redraws many times slower; the mean beside it.
      const work = times.map((t) => t.total - t.paused);
      const key = warm ? `${build}, warm` : build;
      pageRedraw.set(key, median(work));
      nativeBeside.set(key, (nativeBefore + nativeRedraw()) / 2);
      console.log(`page redraw (${key}): median ${median(work).toFixed(3)} ms, mean ${(work.reduce((a, b) => a + b, 0) / work.length).toFixed(3)} ms over ${Redraws}` +
                  (warm ? '' : ` (with the pause after the pick ${median(times.map((t) => t.total)).toFixed(1)} ms)`));
    }
    await page.close();
  }
}

for (const key of pageRedraw.keys()) {
  const ratio = pageRedraw.get(key) / nativeBeside.get(key);
  console.log(`page (${key}) / native beside it (${nativeBeside.get(key).toFixed(3)} ms): ${ratio.toFixed(2)}`);
  goal(`full redraw, page (${key}) / native`, ratio, 2.0, 'x');
}
console.log(goals.join('\n'));

await browser.close();
server.close();
isolated.server.close();
