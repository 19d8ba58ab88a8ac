// The browser build end to end, in Debian's chromium (headless, driven by playwright-core): the game
// played with real key presses, a corpus recording replayed in the page's game to its end, runs
// verified on the page's panel, and a run played on the page verified by the native simulator. The
// page's figures (transfer, first frame, frames a second beside a plain WebGL page) are printed,
// never asserted: a busy machine must not fail a test.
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
import zlib from 'node:zlib';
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

// The loudest sample the game's mixer hands the page's audio graph over a second, read by an
// analyser tapped onto SDL's audio node.
const soundPeak = (page) => page.evaluate(async () => {
  const ctx = Module.SDL2 && Module.SDL2.audioContext;
  const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
  if (!ctx || !node) return -1;
  const analyser = ctx.createAnalyser();
  const samples = new Float32Array(analyser.fftSize);
  node.connect(analyser);
  let peak = 0;
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, 50));
    analyser.getFloatTimeDomainData(samples);
    for (const v of samples) peak = Math.max(peak, Math.abs(v));
  }
  node.disconnect(analyser);
  return peak;
});

test('the game plays with keys and sounds: the picture moves, the Ogg music and cues are heard, P holds it, Escape ends the run with 0', async () => {
  const { context, page, said } = await openPage();
  await page.locator('#canvas').click();
  await page.keyboard.down('ArrowLeft');
  await page.keyboard.down('Space');
  await page.waitForTimeout(4000);
  // the sounds are embedded as Ogg Vorbis: silence here means the browser's mixer did not decode them
  const peak = await soundPeak(page);
  assert.ok(peak > 0.01, `the game's sound peaks at ${peak} on the page's audio graph (-1: no audio device)`);
  const a = await shot(page, 'game-flying');
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.up('Space');
  await page.waitForTimeout(500);
  const b = await shot(page, 'game-later');
  assert.notDeepEqual(a, b, 'the picture does not change while playing');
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

// A page that does what the game's present does, and nothing else: each animation frame uploads a
// picture the size of the back buffer into a texture and draws it over a canvas of the given size.
const plainPage = (width, height, cssWidth, cssHeight) => `<!doctype html>
<body style="margin:0"><canvas id="c" width="${width}" height="${height}" style="width:${cssWidth}px;height:${cssHeight}px"></canvas>
<script>
const gl = document.getElementById('c').getContext('webgl');
const vs = gl.createShader(gl.VERTEX_SHADER), fs = gl.createShader(gl.FRAGMENT_SHADER), prog = gl.createProgram();
gl.shaderSource(vs, 'attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }');
gl.shaderSource(fs, 'precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }');
gl.compileShader(vs); gl.compileShader(fs); gl.attachShader(prog, vs); gl.attachShader(prog, fs); gl.linkProgram(prog); gl.useProgram(prog);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE); gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, ${width}, ${height}, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
const pixels = new Uint8Array(${width} * ${height} * 4);
window.plainFrames = 0;
(function frame() {
  pixels.fill(window.plainFrames & 255, 0, 4096);
  gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, ${width}, ${height}, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  window.plainFrames++;
  requestAnimationFrame(frame);
})();
</script>`;

// Pictures a second over a stretch of seconds, counted by the page itself on its own clock.
async function framesPerSecond(page, counter, seconds) {
  const read = () => page.evaluate((c) => [eval(c), performance.now()], counter);
  const [f0, t0] = await read();
  await page.waitForTimeout(seconds * 1000);
  const [f1, t1] = await read();
  return (f1 - f0) / ((t1 - t0) / 1000);
}

test('the page\'s figures: its transfer gzipped, the first frame from the navigation, frames a second beside a plain WebGL page', async () => {
  // gzipped at zlib's default level, as a web server compresses what it sends
  const parts = { game: /^talverines\.(js|wasm)$/, verifier: /^(talverines-verify\.(js|wasm)|verify-worker\.js)$/ };
  const sizes = { game: 0, verifier: 0, page: 0 };
  for (const name of fs.readdirSync(site)) {
    const file = path.join(site, name);
    if (!fs.statSync(file).isFile()) continue;
    const part = Object.keys(parts).find((p) => parts[p].test(name)) || 'page';
    sizes[part] += zlib.gzipSync(fs.readFileSync(file)).length;
  }
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  const total = sizes.game + sizes.verifier + sizes.page;
  console.log(`transfer gzipped: ${mb(total)} (game ${mb(sizes.game)}, verifier ${mb(sizes.verifier)}, page ${mb(sizes.page)})`);

  const { context, page, said } = await openPage();
  console.log(`first frame ${(await page.evaluate(() => window.talvFigures.firstFrame)).toFixed(0)} ms after the navigation`);
  const size = await page.evaluate(() => {
    const c = document.querySelector('#canvas'), r = c.getBoundingClientRect();
    return [c.width, c.height, r.width, r.height];
  });
  await page.locator('#canvas').click();
  await page.keyboard.down('ArrowLeft');
  await page.keyboard.down('Space');
  const game = await framesPerSecond(page, 'window.talvFigures.frames', 20);
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.up('Space');
  assert.equal(await quit(page), 0, said.join('\n'));
  await context.close();

  extra.set('/plain.html', Buffer.from(plainPage(...size)));
  const plainContext = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const plain = await plainContext.newPage();
  await plain.goto(base + 'plain.html');
  await plain.waitForFunction(() => window.plainFrames > 0);
  const plainFps = await framesPerSecond(plain, 'window.plainFrames', 20);
  await plainContext.close();
  console.log(`frames a second over 20 s: the game ${game.toFixed(1)} while flying and firing, ` +
              `a plain WebGL page ${plainFps.toFixed(1)} (canvas ${size[0]}x${size[1]} shown at ${size[2]}x${size[3]})`);
  assert.ok(game > 0 && plainFps > 0, 'a page showed no frame');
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
