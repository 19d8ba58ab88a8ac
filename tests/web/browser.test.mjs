// The browser build end to end, in Debian's chromium (headless, driven by playwright-core): the game
// played with real key presses, a corpus recording replayed in the page's game to its end, runs
// verified on the page's panel, and a run played on the page verified by the native simulator.
//
//   node --test tests/web/            (after tools/web-build web-site and a native talverines-sim)
// TALV_SITE (default build-web/site), TALV_SIM (default build-check/talverines-sim), TALV_SHOTS: a
// folder for the screenshots (default: a temporary one, named in the output).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(root, process.env.TALV_SITE || 'build-web/site');
const sim = path.resolve(root, process.env.TALV_SIM || 'build-check/talverines-sim');
const shots = process.env.TALV_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'talv-web-shots-'));
fs.mkdirSync(shots, { recursive: true });
const corpus = (name) => path.join(root, 'tests/corpus', name);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css', '.rec': 'text/plain' };
let server, base, browser;
const extra = new Map();  // more files to serve: url path -> bytes

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'talverines.wasm')), `no game in ${site}: run tools/web-build web-site`);
  server = createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = url === '/' ? '/index.html' : url;
    const file = path.join(site, name);
    const body = extra.get(url) ?? (file.startsWith(site) && fs.existsSync(file) && fs.statSync(file).isFile() ? fs.readFileSync(file) : null);
    if (!body) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(name)] || 'application/octet-stream', 'cache-control': 'no-store' });
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.TALV_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  console.log(`screenshots in ${shots}`);
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(query = '') {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  page.on('pageerror', (e) => said.push('page error: ' + e.message));
  await page.goto(base + query);
  await page.waitForFunction(() => window.talvFigures && window.talvFigures.firstFrame !== null, null, { timeout: 60000 });
  return { context, page, said };
}
const shot = async (page, name) => {
  const file = path.join(shots, name + '.png');
  await page.locator('#canvas').screenshot({ path: file });
  return fs.readFileSync(file);
};
async function quit(page) {
  await page.locator('#canvas').focus();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.talvExit !== undefined, null, { timeout: 30000 });
  return page.evaluate(() => window.talvExit);
}

test('the game plays with keys: the picture moves, P holds it, Escape ends the run with 0', async () => {
  const { context, page, said } = await openPage();
  const figures = await page.evaluate(() => window.talvFigures);
  console.log(`first frame ${figures.firstFrame.toFixed(0)} ms after the page started`);
  await page.locator('#canvas').click();
  await page.keyboard.down('ArrowLeft');
  await page.keyboard.down('Space');
  const frames0 = await page.evaluate(() => window.talvFigures.frames);
  const t0 = Date.now();
  await page.waitForTimeout(4000);
  const fps = ((await page.evaluate(() => window.talvFigures.frames)) - frames0) / ((Date.now() - t0) / 1000);
  console.log(`${fps.toFixed(1)} frames a second while flying and firing`);
  const a = await shot(page, 'game-flying');
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.up('Space');
  await page.waitForTimeout(500);
  const b = await shot(page, 'game-later');
  assert.notDeepEqual(a, b, 'the picture does not change while playing');
  assert.ok(fps > 20, `the game shows ${fps.toFixed(1)} frames a second`);
  await page.keyboard.press('p');
  await page.waitForTimeout(500);
  const p1 = await shot(page, 'game-paused');
  await page.waitForTimeout(1000);
  const p2 = await shot(page, 'game-paused-later');
  assert.deepEqual(p1, p2, 'the paused picture moves');
  await page.keyboard.press('p');
  assert.equal(await quit(page), 0, said.join('\n'));
  await context.close();
});

test('a corpus recording replays in the page\'s game to its last digest without diverging', async () => {
  // without its end line the recording plays to its last digest, and the game says it got there
  const text = fs.readFileSync(corpus('switches.rec'), 'utf8').replace(/^end \d+\n$/m, '');
  const last = Math.max(...[...text.matchAll(/^digest (\d+) /gm)].map((m) => Number(m[1])));
  extra.set('/replay.rec', Buffer.from(text));
  const { context, page, said } = await openPage('?replay=replay.rec');
  const line = `verified ${last} ticks of a recording cut short`;
  // the game says it when it quits, so it quits once the replay is past its end: a tick a frame,
  // frames counted by the page's picture uploads, with a margin, at whatever speed the machine holds
  await page.waitForFunction((frames) => window.talvFigures.frames >= frames, Math.ceil(last * 1.1) + 120,
    { timeout: (last / 60) * 1000 * 4 + 60000, polling: 500 });
  await shot(page, 'replay-end');
  const status = await quit(page);
  assert.equal(status, 0, said.join('\n'));
  assert.ok(said.includes(line), `the game did not say "${line}":\n${said.join('\n')}`);
  await context.close();
});

test('runs verify on the page\'s panel: native, cut short, diverged, another version, not a run', async () => {
  const switches = fs.readFileSync(corpus('switches.rec'), 'utf8');
  const bumpDigest = (t) => t.replace(/^digest (\d+) (.*)0$/m, 'digest $1 $21');
  const cases = [
    // the verifier's own sentences, each game of the run with its own figures
    ['switches.rec', Buffer.from(switches), 'good',
      /^switches\.rec: replay verified: 2931 ticks\ngame 1: 8 frags, 2698 ticks \(0:44\), ended at tick 2698\ngame 2: 1 frags, 137 ticks \(0:02\), going on at the end, tick 2931$/],
    ['cut.rec', Buffer.from(switches.replace(/^end \d+\n$/m, '')), 'good', /^cut\.rec: verified \d+ ticks of a recording cut short\n/],
    ['damaged.rec', Buffer.from(bumpDigest(switches)), 'bad', /^damaged\.rec: tick \d+: the state digest differs/],
    ['older.rec', Buffer.from(bumpDigest(switches.replace(/^program talverines .*$/m, 'program talverines 0.9.0'))), 'bad',
      /^older\.rec: recorded by talverines 0\.9\.0, replayed by talverines [\d.]+: the games part at tick \d+$/],
    ['notes.rec', Buffer.from('a shopping list\n'), 'bad', /^notes\.rec:1: not a recorded game/],
  ];
  const { context, page } = await openPage();
  for (const [name, bytes, kind, expected] of cases) {
    await page.locator('#pick').setInputFiles({ name, mimeType: 'text/plain', buffer: bytes });
    await page.waitForFunction((n) => document.querySelector('#verdict').textContent.startsWith(n + ':'), name, { timeout: 120000 });
    const verdict = await page.locator('#verdict').textContent();
    assert.match(verdict, expected);
    assert.equal(await page.locator('#verdict').getAttribute('class'), kind, verdict);
    if (name === 'switches.rec') {
      const [value, max] = await page.evaluate(() => [document.querySelector('#progress').value, document.querySelector('#progress').max]);
      assert.ok(max > 1 && value === max, `the progress bar stands at ${value} of ${max}`);
      await page.screenshot({ path: path.join(shots, 'panel-verified.png') });
    }
  }
  await context.close();
});

test('a run played on the page is kept, enters the hall of fame once verified, and verifies with talverines-sim', async () => {
  assert.ok(fs.existsSync(sim), `no native simulator at ${sim}`);
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.talvFigures.firstFrame !== null, null, { timeout: 60000 });
  await page.locator('#canvas').click();
  await page.keyboard.down('ArrowRight');
  await page.keyboard.down('Space');
  await page.waitForTimeout(3000);
  await page.keyboard.up('Space');
  await page.keyboard.up('ArrowRight');
  assert.equal(await quit(page), 0);
  const row = page.locator('#hall-table tr.verified');
  await row.first().waitFor({ timeout: 120000 });
  const name = await row.first().getAttribute('data-run');
  // downloaded as a player downloads it
  const [download] = await Promise.all([page.waitForEvent('download'), row.first().locator('button').click()]);
  const file = path.join(shots, name);
  await download.saveAs(file);
  const run = spawnSync(sim, ['--replay', file], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /^replay verified: \d+ ticks\n$/);
  // kept in the browser: a new visit finds it, verified again
  await page.reload();
  await page.locator(`#hall-table tr.verified[data-run="${name}"]`).waitFor({ timeout: 120000 });
  await page.screenshot({ path: path.join(shots, 'page-hall.png') });
  await context.close();
});
