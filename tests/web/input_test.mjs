// The page's input in the system's chromium, headless: the PC's keys by the
// table every host shares (tests/keys/key_cases.txt), typed and pasted text.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

import { assertSamePicture, give, openPage, pointOf, settled, useSite } from './site.mjs';

let url, browser;
useSite((site) => ({ url, browser } = site));

// The table's cases: {presses: [{key, code, modifiers, gives, what}], texts: [{text, typed, what}]}.
function keyCases() {
  const file = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../keys/key_cases.txt');
  const unescape = (s) => s.replace(/\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|.)/g, (_, e) =>
    e.length > 1 ? String.fromCodePoint(parseInt(e.slice(1), 16)) : ({ t: '\t', r: '\r', n: '\n' }[e] ?? e));
  const cases = { presses: [], texts: [] };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const f = line.split('\t');
    if (f[0] === 'press') {
      cases.presses.push({ key: unescape(f[1]), code: f[2], modifiers: f[3].split('+'), gives: f[4], what: f[5] });
    } else if (f[0] === 'text') {
      cases.texts.push({ text: unescape(f[1]), typed: unescape(f[2]), what: f[3] });
    } else {
      throw new Error(`a line of ${file} that is no case: ${line}`);
    }
  }
  assert.ok(cases.presses.length > 40 && cases.texts.length > 10);
  return cases;
}

test('key presses give the PC keys of the table', async () => {
  const { page } = await openPage(browser, url);
  const { presses } = keyCases();
  const got = await page.evaluate((rows) => rows.map((r) => {
    const has = (m) => r.modifiers.includes(m);
    const g = Module.LumaHost.keyDown({
      key: r.key, code: r.code, shiftKey: has('shift'), ctrlKey: has('ctrl'), altKey: has('alt'),
      metaKey: has('meta'), repeat: has('repeat'), getModifierState: (m) => m === 'AltGraph' && has('altgr') });
    const words = g.keys.map((k) => `${k[0]}:${k[1]}`);
    for (const flag of ['screenshot', 'paste', 'copy', 'fullScreen', 'hostKey']) {
      if (g[flag]) words.push(flag === 'fullScreen' ? 'fullscreen' : flag === 'hostKey' ? 'host' : flag);
    }
    return words.length > 0 ? words.join(' ') : '-';
  }), presses);
  presses.forEach((p, i) => assert.equal(got[i], p.gives, `${p.key} (${p.code}, ${p.modifiers.join('+')}) ${p.what}`));
  await page.close();
});

describe('a paste types the clipboard\'s text', () => {
  test('as the keys of its characters, by the table', async () => {
    const { page } = await openPage(browser, url);
    const { texts } = keyCases();
    const got = await page.evaluate((ts) => ts.map((t) => Module.LumaHost.typedKeys(t, 1024)
      .map((k) => { if (k[0] === 0) throw new Error('an extended key'); return String.fromCharCode(k[0]); }).join('')),
      texts.map((c) => c.text));
    texts.forEach((c, i) => assert.equal(got[i], c.typed, `${JSON.stringify(c.text)} ${c.what}`));
    assert.equal(await page.evaluate(() => Module.LumaHost.typedKeys('x'.repeat(3000), 1024).length), 1024);
    await page.close();
  });

  test('with Ctrl-V into the entry line, where a foreign character is refused', async () => {
    const { page, errors } = await openPage(browser, url, { permissions: ['clipboard-read', 'clipboard-write'] });
    await page.evaluate(() => navigator.clipboard.writeText('x\u00b2+1'));
    await give(page, ['g', 'y', ['Escape'], ['Control+v']]);
    await settled(page);
    await give(page, [['Enter']]);
    await settled(page);
    await assertSamePicture(page, 'paste-foreign', "'g' 'y' esc 'x?+1' ret");
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// A phone held upright: a touch screen and no keyboard of its own.
const Phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Rows of the menus (the middle of their texts, in screen pixels).
const Rows = { secondDer: [545, 102], thirdDer: [545, 125], setScale: [545, 148] };
// A click of the headless script at a row: moved there, pressed, let go.
const click = ([x, y]) => `mouse:${x},${y} mouse:${x},${y},1 mouse:${x},${y}`;
const tap = ([x, y]) => `touch:${x},${y},1 touch:${x},${y}`;

describe('fingers, pens and the mouse land where they point', () => {
  test('25 taps on one row of a phone\'s screen, then a tap on another picks that row', async () => {
    const { page, errors } = await openPage(browser, url + 'index.html#f=x*x', Phone);
    const cdp = await page.context().newCDPSession(page);
    // A tap that the program answers before the finger is lifted, as the headless script's.
    const at = async (row) => {
      const p = await pointOf(page, row[0], row[1]);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y }] });
      await settled(page);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await settled(page);
    };
    for (let i = 0; i < 25; ++i) await at(Rows.thirdDer);
    await at(Rows.setScale);
    await assertSamePicture(page, 'taps', ["'g' 'y' 'x*x' ret ret ret 'e'",
                                           ...Array(25).fill(tap(Rows.thirdDer)), tap(Rows.setScale)].join(' '));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('12 clicks between two rows do not drift', async () => {
    const { page, errors } = await openPage(browser, url);
    const rows = [];
    for (let i = 0; i < 12; ++i) {
      const row = i % 2 === 0 ? Rows.secondDer : Rows.thirdDer;
      const p = await pointOf(page, row[0], row[1]);
      await page.mouse.move(p.x, p.y, { steps: 4 });
      await settled(page);
      await page.mouse.down();
      await page.mouse.up();
      await settled(page);
      rows.push(click(row));
    }
    // Each pick leaves the arrow at the pointer: the picture is the headless one, the arrow where the pointer is.
    await assertSamePicture(page, 'clicks-between-rows', rows.join(' '));
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('typing without a keyboard of the PC', () => {
  // The system's keyboard of a phone: text into the focused field, as an input method gives it.
  const insertText = async (cdp, text) => cdp.send('Input.insertText', { text });

  test('a function typed through the on-screen field and the key buttons', async () => {
    const { page, errors } = await openPage(browser, url, Phone);
    assert.equal(await page.isVisible('#typing'), true, 'a phone shows the text field');
    const button = async (name) => {
      const box = await page.locator(`#pckeys button:text-is("${name}"), #pckeys button[aria-label="${name}"]`).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await settled(page);
    };
    await button('Keyboard');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the field has the focus');
    const cdp = await page.context().newCDPSession(page);
    // The system keyboard's Backspace, which sends no key code: it deletes in the field.
    const deleted = async () => page.evaluate(() => document.getElementById('typing').dispatchEvent(
      new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true })));
    for (const [what, how] of [['gy', 'text'], ['Esc', 'button'], ['sin(x)*x+1', 'text'], ['Backspace', 'button'],
                                ['2', 'text'], ['Left', 'button'], ['Left', 'button'], ['Right', 'button'],
                                ['Right', 'button'], ['x', 'text'], ['', 'deleted'], ['Return', 'button']]) {
      if (how === 'text') await insertText(cdp, what);
      else if (how === 'deleted') await deleted();
      else await button(what);
      await settled(page);
    }
    assert.equal((await page.inputValue('#typing')).replace('\u200b', ''), '', 'what the field took went to the program');
    // A system keyboard that sends no key codes: its Return and Backspace come as editing of the field.
    for (const inputType of ['insertLineBreak', 'insertLineBreak']) {
      await page.evaluate((t) => document.getElementById('typing').dispatchEvent(
        new InputEvent('beforeinput', { inputType: t, cancelable: true, bubbles: true })), inputType);
      await settled(page);
    }
    await button('Up');  // the arrow of the menu
    await button('Up');
    await button('Down');
    await assertSamePicture(page, 'typed-on-a-phone',
                            "'g' 'y' esc 'sin(x)*x+1' bs '2' left left right right 'x' bs ret ret ret up up down");
    await button('Alt-Q');
    await page.waitForFunction(() => window.lumaplotEnded !== undefined);
    assert.equal(await page.evaluate(() => window.lumaplotEnded), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a dead key composes: ^ then 2 gives ^2', async () => {
    const { page, errors } = await openPage(browser, url);
    const cdp = await page.context().newCDPSession(page);
    await give(page, ['gy', ['Escape'], 'x']);
    // The layout's ^ is a dead key: the input method shows it, composing, and the program gets nothing yet.
    await cdp.send('Input.imeSetComposition', { text: '^', selectionStart: 1, selectionEnd: 1 });
    await settled(page);
    await assertSamePicture(page, 'composing', "'g' 'y' esc 'x'");
    await cdp.send('Input.insertText', { text: '^2' });  // the 2 completes it
    await settled(page);
    await give(page, [['Enter']]);
    await settled(page);
    await assertSamePicture(page, 'dead-key', "'g' 'y' esc 'x^2' ret");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a composed character the PC lacks arrives as ?, so the text is refused', async () => {
    const { page } = await openPage(browser, url);
    const cdp = await page.context().newCDPSession(page);
    await give(page, ['gy', ['Escape'], 'x']);
    await cdp.send('Input.imeSetComposition', { text: '\u00b2', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: '\u00b2' });
    await give(page, ['+1', ['Enter']]);
    await settled(page);
    await assertSamePicture(page, 'composed-foreign', "'g' 'y' esc 'x?+1' ret");
    await page.close();
  });
});

describe('the page behaves like a page', () => {
  test('keys reach the program only while it has the focus; Tab moves on', async () => {
    const { page } = await openPage(browser, url);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Keyboard');
    await page.keyboard.type('h');  // on a button: not the program's
    await settled(page);
    await assertSamePicture(page, 'main-menu-kept', '');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await page.keyboard.type('h');
    await settled(page);
    await assertSamePicture(page, 'help-after-focus', "'h'");
    await page.close();
  });

  test('F5, Ctrl-R and Tab are left to the browser, the PC\'s keys are not', async () => {
    const { page } = await openPage(browser, url);
    await page.evaluate(() => {
      window.keyLog = [];
      window.addEventListener('keydown', (e) => window.keyLog.push([e.key, e.defaultPrevented]));
    });
    for (const k of ['F5', 'Control+r', 'Tab']) {
      await page.focus('#typing');
      await page.keyboard.press(k);
    }
    await page.focus('#typing');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await page.evaluate(() => window.keyLog.filter((k) => k[0] !== 'Control')),
                     [['F5', false], ['r', false], ['Tab', false], ['ArrowUp', true]]);
    await page.close();
  });

  test('Enter on a button presses that button', async () => {
    const { page } = await openPage(browser, url);
    assert.equal(await page.isVisible('#pckeys button[data-key="q"]'), false, 'a desktop shows the PC keys on asking');
    await page.click('#pckeys button[data-keyboard]');
    assert.equal(await page.isVisible('#typing'), true);
    await page.focus('#pckeys button[data-key="q"]');  // Alt-Q
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.lumaplotEnded !== undefined);
    assert.equal(await page.evaluate(() => window.lumaplotEnded), 0);
    await page.close();
  });

  test('the screen has an accessible name and a description', async () => {
    const { page } = await openPage(browser, url);
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const screen = nodes.find((n) => n.role?.value === 'image' && n.name?.value === 'Lumaplot\'s screen');
    assert.ok(screen, 'an image named Lumaplot\'s screen');
    const description = screen.properties?.find((p) => p.name === 'describedby') ??
                        screen.description;
    assert.ok(screen.description?.value?.includes('graph window') || description, JSON.stringify(screen));
    assert.match(screen.description?.value ?? '', /graph window/);
    await page.close();
  });
});
