// The page around the game: the game's canvas, the run verifier (the game's own, in a Web Worker),
// and the runs this browser keeps (IndexedDB, through Emscripten's file system), which enter the
// hall of fame only once they have verified.
'use strict';

const KEPT = '/kept';            // IndexedDB-backed folder
const RUNS = KEPT + '/runs';     // the page's runs, one recording per visit
const TICKS_PER_SECOND = 60;

const $ = (id) => document.getElementById(id);
const statusLine = $('status');

// --- figures a test or a curious player can read: when the first picture was uploaded, in
// milliseconds from the navigation (the page's clock starts there), and the pictures since (each
// frame uploads the back buffer once)
const figures = { firstFrame: null, frames: 0 };
window.talvFigures = figures;
for (const proto of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
  if (!proto) continue;
  const upload = proto.prototype.texSubImage2D;
  proto.prototype.texSubImage2D = function (...args) {
    figures.frames++;
    if (figures.firstFrame === null) figures.firstFrame = performance.now();
    return upload.apply(this, args);
  };
}

// --- the verifier: one worker a run, so no state of one replay can reach the next
function verifyRun(name, bytes, onProgress) {
  return new Promise((resolve) => {
    const worker = new Worker('verify-worker.js');
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'progress') {
        if (onProgress) onProgress(m.tick, m.ticks);
      } else if (m.type === 'verdict') {
        worker.terminate();
        resolve(m);
      }
    };
    worker.onerror = (e) => {
      worker.terminate();
      resolve({ type: 'verdict', status: -1, text: 'the verifier failed: ' + (e.message || 'no reason given'), lines: [] });
    };
    worker.postMessage({ name, bytes });
  });
}

function minutes(ticks) {
  const s = Math.floor(ticks / TICKS_PER_SECOND);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// What the verifier said, in its own words (the verdict, then a line for each game of the run),
// starting with the file's name.
function describe(v, name) {
  return v.text.startsWith(name + ':') ? v.text : `${name}: ${v.text}`;
}

// --- the panel: a dropped or chosen file
const drop = $('drop'), progress = $('progress'), verdict = $('verdict');
async function verifyFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  verdict.textContent = `verifying ${file.name}…`;
  verdict.className = '';
  progress.hidden = false;
  progress.max = 1;  // the worker's first progress report gives the run's length
  progress.value = 0;
  const v = await verifyRun(file.name, bytes, (tick, ticks) => { progress.max = ticks; progress.value = tick; });
  progress.value = progress.max;
  verdict.textContent = describe(v, file.name);
  verdict.className = v.status === 0 ? 'good' : 'bad';
  verdict.dataset.status = v.status;
}
$('pick').addEventListener('change', (e) => { if (e.target.files[0]) verifyFile(e.target.files[0]); });
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  if (e.dataTransfer.files[0]) verifyFile(e.dataTransfer.files[0]);
});

// --- kept runs and the hall of fame
let currentRun = null;      // the file this visit records into
const verdicts = new Map(); // run name -> verdict, for this visit
function keptRuns() {
  try {
    return FS.readdir(RUNS).filter((n) => n.endsWith('.rec')).sort();
  } catch (e) {
    return [];
  }
}
function download(name) {
  const blob = new Blob([FS.readFile(RUNS + '/' + name)], { type: 'text/plain' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}
// The hall ranks games, not runs, by the desktop's rule: a game counts where it ended (its ship
// gone, or the run's end while it went on; not the cut of a recording cut short), ten places by
// frags, then ticks, then the earlier run (a run's name is its date).
const HALL_PLACES = 10;
function renderHall() {
  const games = [], others = [];
  for (const name of keptRuns()) {
    const v = verdicts.get(name);
    const counted = v && v.status === 0
      ? v.games.filter((g) => g.shipGone || v.outcome === 'verified') : [];
    for (const g of counted) games.push({ name, g });
    if (!counted.length) others.push({ name, v });
  }
  games.sort((a, b) => b.g.frags - a.g.frags || b.g.ticks - a.g.ticks || (a.name < b.name ? -1 : a.name > b.name ? 1 : a.g.n - b.g.n));
  const body = $('hall-table').tBodies[0];
  body.textContent = '';
  const row = (name, cells, className) => {
    const tr = body.insertRow();
    tr.className = className;
    tr.dataset.run = name;
    for (const c of cells) tr.insertCell().textContent = c;
    const b = document.createElement('button');
    b.textContent = 'download';
    b.onclick = () => download(name);
    tr.insertCell().append(b);
    return tr;
  };
  games.slice(0, HALL_PLACES).forEach(({ name, g }, i) => {
    row(name, [String(i + 1), name, g.frags, minutes(g.ticks), g.sentence], 'verified').dataset.game = g.n;
  });
  for (const { name, v } of others)
    row(name, ['', name, '', '', name === currentRun ? 'being played' : v ? describe(v, name) : 'to verify'], 'unverified');
}
// Each kept run not verified yet, in turn; a run that ends meanwhile is taken in the same pass.
let checking = null;
async function verifyPending() {
  for (;;) {
    const todo = keptRuns().filter((n) => n !== currentRun && !verdicts.has(n));
    if (!todo.length) return;
    verdicts.set(todo[0], await verifyRun(todo[0], FS.readFile(RUNS + '/' + todo[0])));
    renderHall();
  }
}
function verifyKeptRuns() {
  // cleared once the pass has ended, never from inside it: a pass with nothing to do ends before
  // its promise is even kept here, and would otherwise leave it set for good
  if (!checking) checking = verifyPending().finally(() => { checking = null; });
  return checking;
}
function persist() {
  return new Promise((resolve) => FS.syncfs(false, (err) => {
    if (err) console.warn('the runs could not be kept in this browser:', err);
    resolve();
  }));
}

// --- the game
function stamp() {
  const d = new Date(), p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}_${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}`;
}
const canvas = $('canvas');
currentRun = `page-${stamp()}.rec`;
var Module = {
  canvas,
  noInitialRun: true,  // main is started below, through ccall, whose promise says when it has returned
  print: (t) => console.log(t),
  printErr: (t) => console.warn(t),
  preRun: [() => {
    // keys go to the game only while its picture has the focus, not to the page's other controls
    ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
    FS.mkdir(KEPT);
    FS.mount(IDBFS, {}, KEPT);
    Module.addRunDependency('kept-runs');
    FS.syncfs(true, (err) => {
      if (err) console.warn('no runs kept in this browser:', err);
      try { FS.mkdir(RUNS); } catch (e) { /* there already */ }
      Module.removeRunDependency('kept-runs');
    });
  }],
  onRuntimeInitialized: () => {
    statusLine.textContent = 'playing: click the picture, then use the keys below';
    renderHall();
    verifyKeptRuns();
    setInterval(persist, 2000);  // the recording is flushed twice a second
    startGame();
  },
};
// ?replay=FILE plays a recording back (the page's own address is where FILE is fetched from);
// otherwise a new run, recorded into this browser's kept runs
const replayUrl = new URLSearchParams(location.search).get('replay');
if (replayUrl) currentRun = null;
async function startGame() {
  if (!replayUrl) return runGame(['talverines', '--window', '--record', RUNS + '/' + currentRun]).then(gameEnded);
  const answer = await fetch(replayUrl);
  if (!answer.ok) {
    statusLine.textContent = `the recording ${replayUrl} could not be fetched (${answer.status})`;
    return;
  }
  FS.writeFile('/replay.rec', new Uint8Array(await answer.arrayBuffer()));
  statusLine.textContent = 'playing back ' + replayUrl + ': Escape ends it';
  return runGame(['talverines', '--window', '--replay', '/replay.rec']).then(gameEnded);
}
// main(argc, argv); resolves with its exit status once the game has quit
function runGame(args) {
  const argv = Module._malloc(4 * (args.length + 1));
  args.forEach((a, i) => Module.HEAP32[(argv >> 2) + i] = Module.allocateUTF8(a));
  Module.HEAP32[(argv >> 2) + args.length] = 0;
  return Module.ccall('main', 'number', ['number', 'number'], [args.length, argv], { async: true });
}
async function gameEnded(status) {
  statusLine.textContent = `the run has ended (exit ${status}): reload the page to play again`;
  window.talvExit = status;
  const ended = currentRun;
  currentRun = null;
  await persist();
  if (ended) verdicts.delete(ended);
  renderHall();
  verifyKeptRuns();
}
window.Module = Module;
addEventListener('pagehide', () => { if (window.FS) FS.syncfs(false, () => {}); });

// Browsers start sound only after a key or a click on the page
function wakeSound() {
  const ctx = Module.SDL2 && Module.SDL2.audioContext;
  if (ctx && ctx.state === 'suspended') ctx.resume();
  $('start-hint').hidden = true;
}
for (const type of ['keydown', 'mousedown', 'touchstart']) addEventListener(type, wakeSound, { capture: true });
canvas.addEventListener('mousedown', () => canvas.focus());
$('fullscreen').addEventListener('click', () => {
  canvas.focus();
  $('screen').requestFullscreen().catch((e) => console.warn('full screen refused:', e));
});

const script = document.createElement('script');
script.src = 'talverines.js';
script.onerror = () => { statusLine.textContent = 'the game could not be loaded'; };
document.body.append(script);
window.talvPage = { verifyRun, describe, renderHall, verifyKeptRuns, persist, keptRuns, RUNS };
