// Lumaplot's page in the system's chromium, headless: the canvas shows pixel for
// pixel what the headless host draws for the same input; links, the mouse, the
// keyboard table, the screenshot and the end of the program.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { assertSamePicture, buildDir, give, newPage, openPage, pointOf, settled, singleFile, siteDir, startBrowser,
         useSite } from './site.mjs';

let url, browser;
useSite((site) => ({ url, browser } = site));

describe('sessions typed in the page look as on the headless host', () => {
  const Return = ['Enter'];
  const cases = [
    { what: 'main-menu', steps: [], script: '' },
    { what: 'function-and-first-derivative-after-redraw',
      steps: ['gy', 'x^3-x', Return, Return, Return, 'e', 'f', 'r'],
      script: "'g' 'y' 'x^3-x' ret ret ret 'e' 'f' 'r'" },
    { what: 'parametric-curve',
      steps: ['gx', ['Escape'], 'cos(3*t)', Return, 'sin(2*t)', Return, Return, Return],
      script: "'g' 'x' esc 'cos(3*t)' ret 'sin(2*t)' ret ret ret" },
    { what: 'parse-error', steps: ['gy', 'sin(', Return], script: "'g' 'y' 'sin(' ret" },
    // A math fault abandons the curve and is reported: the program's C++ exception in the page.
    { what: 'math-error-in-a-curve', steps: ['gy', 'sqrt(x)/x', Return, Return, Return],
      script: "'g' 'y' 'sqrt(x)/x' ret ret ret" },
    { what: 'help-viewer', steps: ['h'], script: "'h'" },
    // Cursor keys move 1 pixel, digits 10, the keypad's digits whatever the num lock.
    { what: 'pointer-keys',
      steps: [['ArrowLeft'], ['ArrowLeft'], ['ArrowUp'], ['Numpad4'], ['Numpad8'], '3', ['ArrowDown']],
      script: "left left up '4' '8' '3' down" },
    { what: 'line-editor-keys',
      steps: ['gy', 'x+1', ['Home'], ['Delete'], ['End'], ['Backspace'], '2', ['ArrowLeft'], ['Insert'], '*'],
      script: "'g' 'y' 'x+1' home del end bs '2' left ins '*'" },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const { page, errors } = await openPage(browser, url);
      await give(page, c.steps);
      await settled(page);
      await assertSamePicture(page, c.what, c.script);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('a link carries the function', () => {
  // Every link ends in the main menu.
  const cases = [
    { what: 'link-function', hash: '#f=sin(3*x)*x', script: "'g' 'y' 'sin(3*x)*x' ret ret ret 'e'" },
    { what: 'link-escaped-function', hash: '#f=x%5E2%2B1', script: "'g' 'y' 'x^2+1' ret ret ret 'e'" },
    { what: 'link-parametric', hash: '#x=cos(3*t)&y=sin(2*t)',
      script: "'g' 'x' esc 'cos(3*t)' ret 'sin(2*t)' ret ret ret 'e'" },
    { what: 'link-names-in-capitals', hash: '#F=sin(3*x)*x', script: "'g' 'y' 'sin(3*x)*x' ret ret ret 'e'" },
    { what: 'link-empty', hash: '#', script: '' },
    // The curve stops at its math error; the function was entered all the same.
    { what: 'link-math-error', hash: '#f=sqrt(x)', script: "'g' 'y' 'sqrt(x)' ret ret ret 'e'",
      formulas: /^Y\(x\) = sqrt\(X\)\nY'\(x\) = /, address: /#f=sqrt\(x\)&a=-1&b=1&/ },
    // A whole picture: the interval, a derivative, and a Redraw that fits the scale.
    { what: 'link-fitted', hash: '#f=x%5E2-4&a=-3&b=3&d=1&fit',
      script: "'g' 'y' esc 'x^2-4' ret esc '-3' ret esc '3' ret 'e' 'f' 'r'" },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const { page, errors } = await openPage(browser, url + 'index.html' + c.hash);
      await assertSamePicture(page, c.what, c.script);
      assert.equal(await page.textContent('#state'), '');
      if (c.formulas) assert.match(await page.textContent('#formulas'), c.formulas);
      if (c.address) assert.match(page.url(), c.address);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // A derivative the program cannot form (whatever the reason) is told and
  // waits for Return: the link answers it as a user does, goes on, and the
  // page says what the program said once the link is typed.
  const answered = [
    { what: 'link-past-a-refused-derivative', hash: '#f=abs(x)', said: '"ABS function."',
      missing: "Y'(x), Y''(x), Y'''(x)",
      script: "'g' 'y' 'abs(x)' ret ret ret ret 'e'" },
    { what: 'link-past-a-refused-derivative-of-an-operator', hash: '#f=x%20min%201', said: '"MIN operator."',
      missing: "Y'(x), Y''(x), Y'''(x)",
      script: "'g' 'y' 'x' sp 'min' sp '1' ret ret ret ret 'e'", address: /#f=x%20min%201&/ },
    { what: 'link-past-a-curve\'s-refused-derivative', hash: '#x=abs(t)&y=t', said: '"No deriv - ABS"',
      missing: "X'(t), X''(t), X'''(t)",
      script: "'g' 'x' esc 'abs(t)' ret 't' ret ret ret ret 'e'" },
  ];
  for (const c of answered) {
    test(c.what, async () => {
      const { page, errors } = await openPage(browser, url + 'index.html' + c.hash);
      await assertSamePicture(page, c.what, c.script);
      assert.equal(await page.textContent('#state'),
                   `The link was opened, but ${c.missing} could not be formed: Lumaplot said ${c.said}.`);
      assert.match(await page.textContent('#formulas'), /^[XY]\((x|t)\) = /);
      if (c.address) assert.match(page.url(), c.address);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('the user\'s keys come after the link\'s', async () => {
    const page = await browser.newPage();
    await page.goto(url + 'index.html#f=x*x');
    await page.keyboard.type('e');  // at once, before the link's keys are all taken
    await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined);
    await settled(page);
    await assertSamePicture(page, 'link-then-key', "'g' 'y' 'x*x' ret ret ret 'e' 'e'");
    await page.close();
  });

  test('a click on an example link starts afresh with its function, without a reload', async () => {
    const { page, errors } = await openPage(browser, url);
    await page.keyboard.type('h');
    await settled(page);
    await page.evaluate(() => { window.samePage = true; });
    await restarted(page, () => page.click('a[href="#f=sin(3*x)*x"]'));
    await assertSamePicture(page, 'example-link', "'g' 'y' 'sin(3*x)*x' ret ret ret 'e'");
    // Again with the same link, and then with an address typed.
    await page.keyboard.type('e');
    await settled(page);
    await restarted(page, () => page.click('a[href="#f=sin(3*x)*x"]'));
    await assertSamePicture(page, 'example-link', "'g' 'y' 'sin(3*x)*x' ret ret ret 'e'");
    await restarted(page, () => page.evaluate(() => { location.hash = '#f=x*x'; }));
    await assertSamePicture(page, 'typed-address', "'g' 'y' 'x*x' ret ret ret 'e'");
    assert.equal(await page.evaluate(() => window.samePage), true, 'the page was not loaded again');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('on a phone a tap on an example link brings the picture into view', async () => {
    const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
    const { page, errors } = await openPage(browser, url, phone);
    await restarted(page, () => page.tap('a[href="#f=sin(3*x)*x"]'));
    const r = await page.evaluate(() => ({ box: document.getElementById('screen').getBoundingClientRect().toJSON(),
                                           innerHeight }));
    assert.ok(r.box.top >= 0 && r.box.bottom <= r.innerHeight, `the picture at ${JSON.stringify(r.box)} is out of view`);
    await assertSamePicture(page, 'example-link', "'g' 'y' 'sin(3*x)*x' ret ret ret 'e'");
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// A link opened while another is still being typed: the program of the first
// is stopped where it waits and never wakes again, so the address, the formulas
// and the state line are the last link's, and the copied address opens the
// same picture. The first link's derivatives are refused: typed on to its end,
// it would say so on the state line.
describe('a link opened while another is still typed: only the last one speaks to the page', () => {
  const first = '#f=abs(x)&d=13';
  const opened = [
    { what: 'by an example', how: 'click', link: /^#f=sin\(3\*x\)\*x&a=-1&b=1&scale=auto&ymax=[0-9.]+&n=100$/ },
    { what: 'by a new address', how: '#f=cos(x)&d=1', link: /^#f=cos\(x\)&a=-1&b=1&scale=auto&ymax=[0-9.]+&n=100&d=1$/ },
  ];
  for (const jspi of [true, false]) {
    for (const c of opened) {
      test(`${c.what}${jspi ? '' : ', without JSPI'}`, async () => {
        const options = { jspi, permissions: ['clipboard-read', 'clipboard-write'] };
        const { page, errors } = await newPage(browser, options);
        await page.goto(url + 'index.html' + first);
        await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined, null, { timeout: 10000 });
        // Once the second program has replaced the first, a call of the first
        // for its input means it woke.
        const typing = await page.evaluate(([first, how]) => {
          const old = Module, typing = location.hash === first && document.getElementById('formulas').textContent === '';
          const next = old.LumaHost.next;
          const watch = () => { old.LumaHost.next = (...a) => { window.stoppedWoke = true; return next(...a); }; };
          if (how === 'click') {
            document.querySelector('a[href="#f=sin(3*x)*x"]').click();
            watch();
          } else {
            window.addEventListener('hashchange', watch, { once: true });  // after the page's own listener
            location.hash = how;
          }
          return typing;
        }, [first, c.how]);
        assert.ok(typing, 'the first link was typed before the second was opened');
        await settled(page);
        await page.waitForTimeout(1000);  // the first program's waits run out
        await settled(page);
        assert.equal(await page.evaluate(() => window.stoppedWoke), undefined, 'the stopped program woke');
        assert.match(new URL(page.url()).hash, c.link);
        assert.equal(await page.textContent('#state'), '');
        await page.click('#copy-link');
        const link = await page.evaluate(() => navigator.clipboard.readText());
        assert.equal(link, page.url());
        const { page: fresh, errors: freshErrors } = await openPage(browser, link, { jspi });
        assert.equal(differing(await canvasPixels(page), await canvasPixels(fresh)), 0, 'the reopened picture differs');
        assert.equal(await page.textContent('#formulas'), await fresh.textContent('#formulas'));
        assert.equal(fresh.url(), link);
        assert.deepEqual([...errors, ...freshErrors], []);
        await fresh.close();
        await page.close();
      });
    }
  }
});

// Waits for the program started afresh by `act` (no page load) to settle.
async function restarted(page, act) {
  await page.evaluate(() => { window.lumaplotFirstFrameMs = undefined; });
  await act();
  await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined, null, { timeout: 10000 });
  await settled(page);
}

// The canvas's pixels, R, G, B, A each.
function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
}

function differing(a, b) {
  assert.equal(a.length, 640 * 350 * 4, 'the canvas has the adapter\'s resolution');
  return a.filter((v, i) => v !== b[i]).length;
}

describe('offline, installable, and from a file', () => {
  test('after the first visit the page starts and restarts with no network', async () => {
    const { page, errors } = await openPage(browser, url + 'index.html#f=x*x');
    // The service worker has kept the files.
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const kept = await (await caches.open((await caches.keys()).find((k) => k.startsWith('lumaplot-')))).keys();
      if (kept.length < 7) throw new Error(`only ${kept.length} files kept`);
    });
    await page.context().setOffline(true);
    await page.evaluate(() => { window.samePage = true; });
    await restarted(page, () => page.click('a[href="#f=sin(3*x)*x"]'));
    const restartedOffline = await canvasPixels(page);
    await page.keyboard.press('Alt+q');
    await page.waitForFunction(() => window.lumaplotEnded !== undefined);
    await restarted(page, () => page.click('#restart'));
    assert.equal(await page.evaluate(() => window.samePage), true, 'the page was not loaded again');
    // A new load of the page, with no network.
    await page.goto(url + 'index.html#f=x%5E3-x');
    await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined, null, { timeout: 10000 });
    await settled(page);
    const loadedOffline = await canvasPixels(page);
    await page.context().setOffline(false);
    for (const [hash, offline] of [['#f=sin(3*x)*x', restartedOffline], ['#f=x%5E3-x', loadedOffline]]) {
      const { page: online } = await openPage(browser, url + 'index.html' + hash);
      assert.equal(differing(offline, await canvasPixels(online)), 0, `${hash}: offline as online`);
      await online.close();
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the page has a manifest with the program\'s icon', async () => {
    const { page } = await openPage(browser, url);
    const found = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const icons = await Promise.all(manifest.icons.map(async (icon) => {
        const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
        return `${icon.sizes} ${bitmap.width}x${bitmap.height} ${icon.type}`;
      }));
      return { name: manifest.name, display: manifest.display, start: manifest.start_url, icons };
    });
    assert.deepEqual(found, { name: 'Lumaplot', display: 'standalone', start: './index.html',
                              icons: ['192x192 192x192 image/png', '512x512 512x512 image/png'] });
    await page.close();
  });

  test('the page in one file starts from a file:// address, with its link', async () => {
    const file = pathToFileURL(singleFile).href;
    for (const hash of ['', '#f=x%5E2-4&a=-3&b=3&d=1&fit']) {
      const { page, errors } = await openPage(browser, file + hash);
      const { page: served } = await openPage(browser, url + 'index.html' + hash);
      assert.equal(differing(await canvasPixels(page), await canvasPixels(served)), 0, `${hash}: as the served page`);
      assert.equal(await page.textContent('#formulas'), await served.textContent('#formulas'));
      assert.deepEqual(errors, []);
      await served.close();
      await page.close();
    }
  });
});

describe('a link that cannot be opened types nothing and says why', () => {
  // Each says so in a sentence with one full stop, also after a message of the program's that has its own.
  const cases = [
    ['#x=cos(&y=sin(t)', 'X(t): Param. expected.'],
    ['#x=*t&y=2', 'X(t): One operand only.'],
    ['#f=sin(', 'Y(x): Param. expected.'],
    ['#f=(x', 'Y(x): Mismatch paran.'],
    [`#f=${'sqrt('.repeat(49)}x${')'.repeat(49)}`, 'Y(x): Stack O.F.'],
    ['#f=%C3%A9x', 'Y(x): Undefined token.'],
    [`#f=${'x+'.repeat(550)}x`, 'Y(x) is longer than 1023 characters.'],
    ['#f=x%2', 'f= is not properly percent-encoded.'],
    ['#f=x%5E2&a=%E9', 'a= is not properly percent-encoded.'],
    ['#f=x&a=3&b=2', 'the interval a= to b= is empty or too wide.'],
    ['#g=x', 'its part g= is none of f=, x=, y=, a=, b=, scale=, ymax=, xmin=, xmax=, n=, d=, fit.'],
    ['#f=x&x=t', 'the link has f= and also x= or y=: a function or a curve, not both.'],
  ];
  for (const [hash, message] of cases) {
    test(hash.length > 40 ? `${hash.slice(0, 40)}...` : hash, async () => {
      const { page, errors } = await openPage(browser, url + 'index.html' + hash);
      assert.equal(await page.textContent('#state'), `The link was not opened: ${message}`);
      await assertSamePicture(page, 'main-menu', '');
      assert.equal(await page.textContent('#formulas'), '');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// The engine's walks recurse once per level of a tree, and a browser's stack
// is small: a product of as many factors as the line holds opens by link, a
// derivative too deep for the page refused as too complex (the link answers
// it and goes on), and the program answers the keys that follow.
describe('a function as deep as the line holds', () => {
  for (const factors of [256, 512]) {
    test(`${factors} factors by link`, async () => {
      const text = Array(factors).fill('x').join('*');
      const { page, errors } = await openPage(browser, url + 'index.html#f=' + text);
      assert.match(await page.textContent('#state'), /^The link was opened, but [XY'(x), ]+ could not be formed: Lumaplot said "Too complex\."\.$/,
                   'the page derives what it has no stack for');
      const lines = (await page.textContent('#formulas')).split('\n');
      // Its derivatives print as more than a megabyte, spawnSync's default buffer.
      const native = spawnSync(path.join(buildDir, 'lumaplot-expr'), ['derive', text],
                               { encoding: 'utf8', maxBuffer: 64 << 20 });
      assert.equal(native.status, 0, native.stderr);
      // The printed form; a tree deeper than the page's bound on the engine's
      // recursion is printed up to it, and cut with the printer's mark.
      const printed = 'Y(x) = ' + native.stdout.split('\n')[0];
      if (lines[0].endsWith('...>')) {
        assert.ok(factors > 256, 'a function the page prints whole was cut');
        assert.ok(printed.startsWith(lines[0].slice(0, -4)), lines[0]);
      } else {
        assert.equal(lines[0], printed);
      }
      const before = await canvasPixels(page);
      await give(page, ['h']);
      await settled(page);
      assert.ok(differing(before, await canvasPixels(page)) > 0, 'the help key changed nothing');
      assert.equal(await page.evaluate(() => window.lumaplotEnded), undefined);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
  // The build for JSPI has the stack for the derivatives of a product of 150
  // factors: it forms what lumaplot-expr derive forms, and refuses what it refuses.
  test('150 factors by link: the function and its derivatives as lumaplot-expr derives them', async () => {
    const text = Array(150).fill('x').join('*');
    const { page, errors } = await openPage(browser, url + 'index.html#f=' + text + '&d=123');
    assert.equal(await page.evaluate(() => LumaplotBuild), 'lumaplot-jspi');
    const lines = (await page.textContent('#formulas')).split('\n');
    const native = spawnSync(path.join(buildDir, 'lumaplot-expr'), ['derive', text],
                             { encoding: 'utf8', maxBuffer: 16 << 20 });
    assert.equal(native.status, 0, native.stderr);
    const derived = native.stdout.split('\n');
    assert.deepEqual(lines.slice(0, 2), ['Y(x) = ' + derived[0], "Y'(x) = " + derived[1]]);
    assert.ok(!derived[2].startsWith('No derivative') && lines[2].startsWith("Y''(x) = "), 'the second derivative');
    const Refused = 'No derivative: ';
    if (derived[3].startsWith(Refused)) {
      assert.equal(await page.textContent('#state'), "The link was opened, but Y'''(x) could not be formed: " +
                   `Lumaplot said "${derived[3].slice(Refused.length)}".`);
    } else {
      assert.equal(await page.textContent('#state'), '');
      assert.ok(lines[3].startsWith("Y'''(x) = "), 'the third derivative');
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
  // A sum as long as the line holds is derived whole, in either build.
  for (const jspi of [true, false]) {
    test(`x+x+...+x of 512 terms by link${jspi ? '' : ', without JSPI'}`, async () => {
      const text = Array(512).fill('x').join('+');
      const { page, errors } = await openPage(browser, url + 'index.html#f=' + text, { jspi });
      const native = spawnSync(path.join(buildDir, 'lumaplot-expr'), ['derive', text], { encoding: 'utf8' });
      assert.equal(native.status, 0, native.stderr);
      const names = ['Y(x) = ', "Y'(x) = ", "Y''(x) = ", "Y'''(x) = "];
      const expected = native.stdout.split('\n').slice(0, 4).map((line, i) => names[i] + line + '\n').join('');
      assert.equal(await page.textContent('#state'), '');
      assert.equal(await page.textContent('#formulas'), expected);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('the address and the formulas follow the picture', () => {
  const Clipboard = { permissions: ['clipboard-read', 'clipboard-write'] };

  test('the formulas are the lines lumaplot-expr derive prints; Copy formulas copies them', async () => {
    const { page, errors } = await openPage(browser, url + 'index.html#f=sin(3*x)*x', Clipboard);
    const derive = spawnSync(path.join(buildDir, 'lumaplot-expr'), ['derive', 'sin(3*x)*x'], { encoding: 'utf8' });
    assert.equal(derive.status, 0, derive.stderr);
    const names = ['Y(x) = ', "Y'(x) = ", "Y''(x) = ", "Y'''(x) = "];
    const lines = derive.stdout.split('\n').slice(0, 4);
    const expected = lines.map((line, i) => names[i] + line + '\n').join('');
    assert.equal(await page.textContent('#formulas'), expected);
    assert.equal(await page.getAttribute('#formulas', 'aria-live'), 'polite');
    await page.click('#copy-formulas');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
    assert.equal(await page.textContent('#note'), 'The formulas copied.');
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The link carries the texts as typed, also where the printed form reads
  // back as another function (six digits, exponents); a function made from a
  // derivative carries its printed form.
  const Enter = ['Enter'], Escape = ['Escape'];
  const links = [
    { what: 'an interval and the third derivative',
      steps: ['gy', 'x^3-3*x', Enter, Escape, '-2.5', Enter, Escape, '2.5', Enter, 'e', 't', 'r'],
      link: /#f=x%5E3-3\*x&a=-2\.5&b=2\.5&scale=auto&ymax=[0-9.]+&n=100&d=3$/ },
    { what: 'a small number', steps: ['gy', '0.00001*x', Enter, Enter, Enter, 'e', 'f', 'r'],
      link: /#f=0\.00001\*x&a=-1&b=1&scale=auto&ymax=[0-9.e-]+&n=100&d=1$/ },
    { what: 'digits beyond six and blanks', steps: ['gy', '1.23456789 * x^2', Enter, Enter, Enter, 'e', 't', 'r'],
      link: /#f=1\.23456789%20\*%20x%5E2&/ },
    { what: 'a curve of such numbers',
      steps: ['gx', Escape, 'cos(t)*1.0000001', Enter, 'sin(t)/3.14159265', Enter, Escape, '0', Enter,
              Escape, '6.2831853', Enter, 'e', 'f', 'r'],
      link: /#x=cos\(t\)\*1\.0000001&y=sin\(t\)\/3\.14159265&a=0&b=6\.2831853&/ },
    { what: 'a derivative made the function', steps: ['gy', 'x^3-x', Enter, Enter, Enter, 'd', 'e', 't', 'r'],
      link: /#f=\(X%5E2\*3-1\)&/ },
  ];
  for (const c of links) {
    test(`a copied link opens the same picture in a fresh page, pixel for pixel: ${c.what}`, async () => {
      const { page, errors } = await openPage(browser, url, Clipboard);
      await give(page, c.steps);
      await settled(page);
      await page.click('#copy-link');
      const link = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(link, page.url(), 'the address is the link');
      assert.match(link, c.link);
      const { page: fresh, errors: freshErrors } = await openPage(browser, link);
      assert.equal(differing(await canvasPixels(page), await canvasPixels(fresh)), 0, 'the reopened picture differs');
      assert.equal(fresh.url(), link, 'the reopened picture has the same link');
      assert.equal(await fresh.textContent('#formulas'), await page.textContent('#formulas'));
      assert.equal(await fresh.textContent('#state'), '');
      assert.deepEqual([...errors, ...freshErrors], []);
      await fresh.close();
      await page.close();
    });
  }

  test('a function made from a derivative whose printed form reads back as another has no link', async () => {
    const { page, errors } = await openPage(browser, url);
    await give(page, ['gy', '0.00001*x^2', Enter, Enter, Enter]);
    await settled(page);
    assert.match(page.url(), /#f=0\.00001\*x%5E2&/);
    await give(page, ['d']);
    await settled(page);
    assert.match(await page.textContent('#formulas'), /^Y\(x\) = X\*2e-05\n/);
    assert.equal(new URL(page.url()).hash, '', 'the address opens no other picture');
    assert.equal(await page.textContent('#state'), 'This picture has no link: its function was made from a derivative, ' +
                 'and its printed form does not read back as the same function.');
    await page.click('#copy-link');
    assert.equal(await page.textContent('#note'), 'There is no link to copy: the picture has none.');
    // A picture with a link again (Y=F(x) in the Get Function menu): the address has it, the notice is gone.
    await page.focus('#typing');
    await give(page, ['y', Escape, 'x', Enter, Enter, Enter]);
    await settled(page);
    assert.match(page.url(), /#f=x&a=-1&b=1&/);
    assert.equal(await page.textContent('#state'), '');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a picture without a link leaves none in the address, nor the one the page was opened with', async () => {
    const { page, errors } = await openPage(browser, url + 'index.html#f=sin(', Clipboard);
    assert.match(await page.textContent('#state'), /^The link was not opened: /);
    await give(page, ['r']);  // Redraw, with no function
    await settled(page);
    assert.equal(new URL(page.url()).hash, '');
    await page.click('#copy-link');
    assert.equal(await page.textContent('#note'), 'There is no link to copy: the picture has none.');
    await page.click('#copy-formulas');
    assert.equal(await page.textContent('#note'), 'There are no formulas to copy: no function yet.');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the mouse', () => {
  // The keys move the arrow and the program sets the driver's position there; the
  // pointer's next movement goes on from that position (the window moves the
  // system pointer there; a page cannot, so the host shifts the movement). The
  // driver's units round the set place by a pixel or so.
  test('a position the program sets is where the next movement starts', async () => {
    const { page } = await openPage(browser, url);
    // The top left corner of the white arrow in the graph window.
    const arrow = () => page.evaluate(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 440, 340).data;
      let x0 = Infinity, y0 = Infinity;
      for (let i = 0; i < d.length; i += 4) {
        if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255) {
          x0 = Math.min(x0, (i / 4) % 440);
          y0 = Math.min(y0, Math.floor(i / 4 / 440));
        }
      }
      return [x0, y0];
    });
    const start = await pointOf(page, 100, 200);
    await page.mouse.move(start.x, start.y);
    await settled(page);
    const [x0, y0] = await arrow();
    await give(page, [['ArrowRight'], ['ArrowRight'], ['ArrowRight'], ['ArrowDown'], '6']);  // 13 right, 1 down
    await settled(page);
    const to = await pointOf(page, 140, 190);  // the pointer 40 right, 10 up
    await page.mouse.move(to.x, to.y);
    await settled(page);
    const [x1, y1] = await arrow();
    assert.ok(Math.abs(x1 - x0 - 53) <= 2 && Math.abs(y1 - y0 + 9) <= 2,
              `the arrow moved by ${x1 - x0}, ${y1 - y0} (53, -9 from the set position; 40, -10 without it)`);
    await page.close();
  });

  test('a click on a menu row picks it', async () => {
    const { page } = await openPage(browser, url);
    const [x, y] = [545, 193];  // the main menu's "Help" row
    const p = await pointOf(page, x, y);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.mouse.up();
    await settled(page);
    await assertSamePicture(page, 'click-help', `mouse:${x},${y} mouse:${x},${y},1 mouse:${x},${y}`);
    await page.close();
  });

  test('a movement across the canvas moves the arrow to the pixel under the pointer', async () => {
    const { page } = await openPage(browser, url);
    const p = await pointOf(page, 100, 200);
    await page.mouse.move(p.x - 150, p.y + 40, { steps: 5 });
    await page.mouse.move(p.x, p.y, { steps: 7 });
    await settled(page);
    await assertSamePicture(page, 'mouse-move', 'mouse:100,200');
    await page.close();
  });
});

test('the speaker sounds through Web Audio as a square wave once the user has pressed a key', async () => {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    window.soundLog = [];
    const set = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function (value, time) {
      window.soundLog.push(value);
      return set.call(this, value, time);
    };
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (...args) {
      window.soundLog.push(this.type);
      return start.apply(this, args);
    };
  });
  await page.goto(url);
  await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined);
  await settled(page);
  await page.keyboard.type('s');  // "Second Der." and "Set Scale" both begin with S: two beeps
  await settled(page);
  assert.deepEqual(await page.evaluate(() => window.soundLog), ['square', 2000, 'square', 500]);
  assert.equal(await page.evaluate(() => Module.LumaHost.oscillator), null, 'the speaker is off again');
  await page.close();
});

test('F12 and the button save the screen as a PNG download', async () => {
  const { page } = await openPage(browser, url);
  for (const [act, name] of [[() => page.keyboard.press('F12'), 'lumaplot-001.png'],
                             [() => page.click('#save'), 'lumaplot-002.png']]) {
    const [download] = await Promise.all([page.waitForEvent('download'), act()]);
    assert.equal(download.suggestedFilename(), name);
    const bytes = await (await download.createReadStream()).toArray();
    const png = Buffer.concat(bytes);
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.equal(png.readUInt32BE(16), 640);  // width and height in the header
    assert.equal(png.readUInt32BE(20), 350);
  }
  await page.close();
});

describe('the end of the program', () => {
  const cases = [
    { what: 'Alt-Q', steps: [['Alt+q']] },
    { what: 'Exit, confirmed', steps: ['e', 'y'] },
  ];
  for (const c of cases) {
    test(`${c.what} ends the program; the page says so and starts it again`, async () => {
      const { page, errors } = await openPage(browser, url);
      await give(page, c.steps);
      await page.waitForFunction(() => window.lumaplotEnded !== undefined);
      assert.equal(await page.evaluate(() => window.lumaplotEnded), 0);
      await page.waitForTimeout(100);
      assert.deepEqual(errors, []);  // the program's end is no error of the page
      assert.match(await page.textContent('#state'), /Lumaplot has ended\./);
      assert.equal(await page.isVisible('#restart'), true);
      await page.evaluate(() => { window.samePage = true; });
      await restarted(page, () => page.click('#restart'));
      assert.equal(await page.isVisible('#restart'), false);
      assert.equal(await page.evaluate(() => window.samePage), true, 'the page was not loaded again');
      await assertSamePicture(page, 'restarted', '');
      await page.close();
    });
  }
});

// A browser with less stack than the page's bound on the engine's recursion
// allows for: a deep function overflows it, which stops the program for good
// (no C++ handler sees the browser's error). The page says so, stays usable,
// and "Start again" starts the program afresh in the main menu, without the
// link that stopped it. (The program built for JSPI runs on a stack of its
// own: both stacks are small.)
test('a program stopped by a real fault: the page says why and starts it again', async () => {
  const small = await startBrowser(['--js-flags=--stack-size=200 --wasm-stack-switching-stack-size=100']);
  try {
    const deep = url + 'index.html#f=' + Array(256).fill('x').join('*');
    const page = await small.newPage({ acceptDownloads: true, permissions: ['clipboard-read', 'clipboard-write'] });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(deep);
    await page.waitForFunction(() => window.lumaplotEnded !== undefined, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.lumaplotEnded), -1);
    assert.equal(await page.textContent('#state'), 'Lumaplot has stopped: Maximum call stack size exceeded.');
    assert.deepEqual(errors, ['Maximum call stack size exceeded'], 'the fault, and nothing after it');
    assert.equal(await page.isVisible('#restart'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    // The page's own buttons and keys go on working; the stopped program takes no keys.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(download.suggestedFilename(), 'lumaplot-001.png');
    await page.focus('#typing');
    await page.keyboard.type('gy');
    await page.keyboard.press('Enter');
    await page.click('#copy-link');
    await page.waitForFunction(() => document.getElementById('note').textContent !== '');
    assert.equal(await page.textContent('#note'), 'The link copied.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), deep);
    await page.waitForTimeout(100);
    assert.deepEqual(errors, ['Maximum call stack size exceeded'], 'the page after the fault');
    // Start again: the main menu, the program answering keys.
    await page.evaluate(() => { window.samePage = true; window.lumaplotFirstFrameMs = undefined; });
    await page.click('#restart');
    await page.waitForFunction(() => window.lumaplotFirstFrameMs !== undefined, null, { timeout: 10000 });
    await settled(page);
    assert.equal(await page.evaluate(() => window.samePage), true, 'the page was not loaded again');
    assert.equal(await page.isVisible('#restart'), false);
    assert.equal(await page.textContent('#state'), '');
    assert.equal(new URL(page.url()).hash, '', 'the address no longer holds the link that stopped it');
    await assertSamePicture(page, 'main-menu', '');
    await give(page, ['gy', 'x^3-x', ['Enter'], ['Enter'], ['Enter']]);
    await settled(page);
    await assertSamePicture(page, 'after-a-stop', "'g' 'y' 'x^3-x' ret ret ret");
    assert.deepEqual(errors, ['Maximum call stack size exceeded']);
  } finally {
    await small.close();
  }
});

test('the picture keeps the 4:3 shape of the screen in wide and narrow windows', async () => {
  const page = await browser.newPage();
  for (const [width, height] of [[1600, 700], [500, 1200], [1024, 768]]) {
    await page.setViewportSize({ width, height });
    await page.goto(url);
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return { w: b.width, h: b.height, right: b.right };
    });
    assert.ok(Math.abs(r.w * 3 - r.h * 4) <= 4, `${width}x${height}: ${r.w} by ${r.h}`);
    assert.ok(r.right <= width, `${width}x${height}: the picture fits the width`);
  }
  await page.close();
});

test('the bar with its buttons and the state line is in view without scrolling at common sizes', async () => {
  const sizes = [
    { width: 1366, height: 768 }, { width: 1280, height: 900 }, { width: 1024, height: 768 },
    { width: 800, height: 600 }, { width: 844, height: 390, phone: true },
  ];
  for (const size of sizes) {
    const what = `${size.width}x${size.height}`;
    const options = { viewport: { width: size.width, height: size.height }, isMobile: !!size.phone, hasTouch: !!size.phone };
    // A refused link, so that the state line has its message.
    const { page } = await openPage(browser, url + 'index.html#f=sin(', options);
    const r = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect();
      const shown = [...document.querySelectorAll('#bar button, #bar #state')].filter((e) => box(e).width > 0);
      return { shown: shown.map((e) => ({ name: e.textContent, box: box(e).toJSON() })), canvas: box(document.getElementById('screen')).toJSON(),
               scrollWidth: document.documentElement.scrollWidth, innerWidth, innerHeight };
    });
    const names = r.shown.map((e) => e.name);
    for (const name of ['Save PNG', 'Copy link', 'Copy formulas']) assert.ok(names.includes(name), `${what}: ${name} shown`);
    assert.ok(names.some((n) => n.startsWith('The link was not opened')), `${what}: the state line shown`);
    for (const e of r.shown) {
      assert.ok(e.box.top >= 0 && e.box.bottom <= r.innerHeight && e.box.left >= 0 && e.box.right <= r.innerWidth,
                `${what}: "${e.name}" at ${JSON.stringify(e.box)} is out of view`);
    }
    assert.ok(r.scrollWidth <= r.innerWidth, `${what}: nothing is wider than the window`);
    const c = r.canvas;
    assert.ok(Math.abs(c.width * 3 - c.height * 4) <= 4, `${what}: the picture is ${c.width} by ${c.height}`);
    assert.ok(c.width >= Math.min(size.width, size.height) / 2, `${what}: the picture is ${c.width} wide`);
    await page.close();
  }
});

test('a page opened as a file, which cannot load the program, says why and where the page in one file is', async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  const said = await page.textContent('#state');
  assert.match(said, /^Lumaplot cannot start from a file: open the page through a web server/);
  assert.match(said, /open lumaplot\.html, the page in one file, from the folder above this page's \(build-web\/lumaplot\.html\)\.$/);
  const named = path.join(siteDir, '..', 'lumaplot.html');
  assert.ok(fs.existsSync(named), `${named} is not there`);
  await page.close();
});

test('the configuration and help files are found in the page\'s file system', async () => {
  const { page } = await openPage(browser, url);
  const files = await page.evaluate(() => ['/lumaplot.CFG', '/Lumaplot.hlp'].map((f) => {
    try { return Module.FS.stat(f).size > 0; } catch (e) { return false; }
  }));
  assert.deepEqual(files, [true, true]);
  assert.equal(await page.textContent('#messages'), '', 'no start-up message');
  await page.close();
});

test('a page whose program cannot be loaded says so', async () => {
  const page = await browser.newPage();
  await page.route('**/lumaplot*.wasm', (route) => route.fulfill({ status: 404, body: '' }));
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('state').textContent !== '');
  assert.match(await page.textContent('#state'), /^Lumaplot could not start: .*wasm/);
  await page.close();
});

// Chromium runs the program built for JSPI; a browser without JSPI gets the one
// built with asyncify, which draws the same pictures, a math fault's C++
// exception included.
test('a browser without JSPI runs the program built with asyncify, to the same pictures', async () => {
  for (const hash of ['#f=sin(3*x)*x&d=123', '#f=sqrt(x)/x']) {
    const { page, errors } = await openPage(browser, url + 'index.html' + hash, { jspi: false });
    const { page: usual } = await openPage(browser, url + 'index.html' + hash);
    assert.deepEqual([await page.evaluate(() => LumaplotBuild), await usual.evaluate(() => LumaplotBuild)],
                     ['lumaplot', 'lumaplot-jspi']);
    assert.notEqual(await page.textContent('#formulas'), '', `${hash}: no function drawn`);
    assert.equal(await page.textContent('#formulas'), await usual.textContent('#formulas'));
    assert.equal(differing(await canvasPixels(page), await canvasPixels(usual)), 0, `${hash}: pixels differ`);
    assert.deepEqual(errors, []);
    await usual.close();
    await page.close();
  }
});
