// Replays one run with the game's verifier (talverines-verify, the simulator's replay check built
// for the browser) and posts its progress and verdict to the page.
'use strict';
importScripts('talverines-verify.js');

self.onmessage = async (e) => {
  const { name, bytes } = e.data;
  const lines = [];
  const games = [];  // each game of a run that verified, in the verifier's own line
  let last = null;
  const text = (t) => {
    const m = /^progress (\d+) (\d+)$/.exec(t);
    if (m) {
      self.postMessage({ type: 'progress', tick: Number(m[1]), ticks: Number(m[2]) });
      return;
    }
    if (t.startsWith('verdict ')) {
      last = t;
      return;
    }
    lines.push(t);
    const g = /^game (\d+): (\d+) frags, (\d+) ticks \([^)]*\), (ended at tick|going on at the end, tick) (\d+)$/.exec(t);
    if (g) {
      games.push({ n: Number(g[1]), frags: Number(g[2]), ticks: Number(g[3]), shipGone: g[4] === 'ended at tick',
        end: Number(g[5]), sentence: t });
    }
  };
  const module = await TalvVerify({ noInitialRun: true, print: text, printErr: text });
  // the file keeps its own name, so the verifier's messages name it as the player does
  const safe = name.replace(/[^A-Za-z0-9._-]/g, '_') || 'run.rec';
  module.FS.mkdir('/runs');
  module.FS.writeFile('/runs/' + safe, bytes);
  try {
    module.callMain(['/runs/' + safe]);
  } catch (err) {
    lines.push(String(err));
  }
  // "verdict STATUS OUTCOME TICK FRAGS RECORDED-BY", the verifier's last line
  const v = { type: 'verdict', status: -1, outcome: 'failed', tick: 0, frags: 0, program: '', lines, games };
  const m = last && /^verdict (-?\d+) (\S+) (\d+) (-?\d+) (.*)$/.exec(last);
  if (m) Object.assign(v, { status: Number(m[1]), outcome: m[2], tick: Number(m[3]), frags: Number(m[4]), program: m[5] });
  // the verifier's own words, naming the file as the player does
  v.text = lines.join('\n').replace(/^talverines-(sim|verify): /gm, '').split('/runs/' + safe).join(name) ||
    'the verifier said nothing';
  self.postMessage(v);
};
