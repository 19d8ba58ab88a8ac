// Replays one run with the game's verifier (talverines-verify, the simulator's replay check built
// for the browser) and posts its progress and verdict to the page.
'use strict';
importScripts('talverines-verify.js');

self.onmessage = async (e) => {
  const { name, bytes } = e.data;
  const lines = [];
  let last = null;
  const text = (t) => {
    const m = /^progress (\d+) (\d+)$/.exec(t);
    if (m) {
      self.postMessage({ type: 'progress', tick: Number(m[1]), ticks: Number(m[2]) });
      return;
    }
    if (t.startsWith('verdict ')) last = t;
    else lines.push(t);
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
  const v = { type: 'verdict', status: -1, ticks: 0, frags: 0, cut: false, program: '', tick: null, lines };
  const m = last && /^verdict (-?\d+) (\d+) (-?\d+) ([01]) (.*)$/.exec(last);
  if (m) {
    Object.assign(v, { status: Number(m[1]), ticks: Number(m[2]), frags: Number(m[3]), cut: m[4] === '1', program: m[5] });
  }
  const said = lines.join('\n');
  const tick = /tick (\d+)/.exec(said);
  v.tick = tick ? Number(tick[1]) : null;
  v.text = said.replace(/^talverines-(sim|verify): /gm, '') || 'the verifier said nothing';
  self.postMessage(v);
};
