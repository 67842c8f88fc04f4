// The page's input in the system's chromium, headless: the PC's keys by the
// table every host shares (tests/keys/key_cases.txt), typed and pasted text.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

import { assertSamePicture, give, openPage, settled, useSite } from './site.mjs';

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
