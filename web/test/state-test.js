// What the WebAssembly front end tells the page about a position (tessark_state), under
// node: the board text, whose turn it is, check, the legal moves, and the end of the game
// by mate, stalemate and the draws (insufficient material, the fifty-move rule, threefold
// repetition). Also that asking leaves the engine as it was: a think after the question
// prints what it prints without it.
//   node --no-experimental-fetch web/test/state-test.js build-web/site/tessark.js
'use strict';
const path = require('path');
const assert = require('assert');

const script = path.resolve(process.argv[2] || 'build-web/site/tessark.js');

async function startEngine() {
  let output = [];
  const engine = await require(script)({
    locateFile: (name) => path.join(path.dirname(script), name),
    stdout(byte) {
      if (byte !== null) output.push(byte);
    },
  });
  engine._tessark_start();
  const buffer = engine._tessark_line_buffer();
  return {
    send(...lines) {
      for (const line of lines) {
        const bytes = Buffer.from(line);
        engine.HEAPU8.set(bytes, buffer);
        engine._tessark_line(bytes.length);
      }
      const text = Buffer.from(output).toString('latin1');
      output = [];
      return text;
    },
    state(capablanca) { return JSON.parse(engine.UTF8ToString(engine._tessark_state(capablanca ? 1 : 0))); },
  };
}

// Each case: the set-up commands, then what the state must show.
const cases = [
  { name: 'orthodox start', lines: ['new'], width: 8, turn: 'w', check: false, count: 20, result: '',
    board: 'rnbqkbnrpppppppp................................PPPPPPPPRNBQKBNR' },
  { name: 'Capablanca start', capablanca: true, lines: ['new', 'variant capablanca'], width: 10, turn: 'w',
    check: false, count: 28, result: '',
    board: 'rnabqkbcnr' + 'p'.repeat(10) + '.'.repeat(40) + 'P'.repeat(10) + 'RNABQKBCNR' },
  { name: 'after e2e4 Black is to move', lines: ['new', 'force', 'e2e4'], turn: 'b', count: 20, result: '' },
  { name: 'check: the king steps aside or the checker is taken', lines: ['setboard 4k3/8/8/8/8/8/7R/4K2r w - - 0 1'],
    turn: 'w', check: true, count: 4, includes: ['h2h1', 'e1d2', 'e1e2', 'e1f2'], excludes: ['e1f1', 'e1d1'] },
  { name: 'checkmate', lines: ['setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1'], turn: 'b', check: true, count: 0,
    result: 'checkmate' },
  { name: 'stalemate', lines: ['setboard k7/2Q5/8/8/8/8/8/7K b - - 0 1'], check: false, count: 0,
    result: 'stalemate' },
  { name: 'mate on the last move of the fifty is mate', lines: ['setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80',
    'force', 'a1a8'], result: 'checkmate' },
  { name: 'fifty moves without a capture or pawn move', lines: ['setboard k7/8/8/8/8/8/8/KR6 w - - 99 80', 'force',
    'b1b2'], result: 'fifty-move rule' },
  { name: 'one ply short of the fifty', lines: ['setboard k7/8/8/8/8/8/8/KR6 w - - 98 80', 'force', 'b1b2'],
    result: '' },
  { name: 'king and bishop against king', lines: ['setboard k7/8/8/8/8/8/1r6/KB6 w - - 0 1', 'force', 'a1b2'],
    result: 'insufficient material' },
  { name: 'king and knight against king', lines: ['setboard k7/8/8/8/8/8/8/KN6 w - - 0 1'],
    result: 'insufficient material' },
  { name: 'bishops on squares of one colour', lines: ['setboard kb6/8/8/8/8/8/8/K1B5 w - - 0 1'],
    result: 'insufficient material' },
  { name: 'bishops on both colours can still mate', lines: ['setboard kb6/8/8/8/8/8/8/KB6 w - - 0 1'], result: '' },
  { name: 'two knights can still mate', lines: ['setboard k7/8/8/8/8/8/8/KNN5 w - - 0 1'], result: '' },
  { name: 'a pawn can still mate', lines: ['setboard k7/8/8/8/8/8/P7/K7 w - - 0 1'], result: '' },
  { name: 'an archbishop mates alone', capablanca: true,
    lines: ['variant capablanca', 'setboard k9/10/10/10/10/10/10/KA8 w - - 0 1'], result: '' },
  { name: 'the position twice is no draw', lines: ['new', 'force', 'g1f3', 'g8f6', 'f3g1', 'f6g8'], result: '' },
  { name: 'threefold repetition', lines: ['new', 'force', 'g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1',
    'f6g8'], result: 'repetition' },
  { name: 'a double push that no pawn can take on repeats on time', lines: ['new', 'force', 'e2e4', 'g8f6', 'g1f3',
    'f6g8', 'f3g1', 'g8f6', 'g1f3', 'f6g8', 'f3g1'], result: 'repetition' },
  { name: 'the same squares with the other side to move do not repeat', lines: ['new', 'force', 'g1f3', 'g8f6',
    'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8', 'undo'], result: '' },
  { name: 'promotions on the 10-wide board', capablanca: true,
    lines: ['variant capablanca', 'setboard 4k5/1P8/10/10/10/10/10/4K5 w - - 0 1'],
    includes: ['b7b8q', 'b7b8c', 'b7b8a', 'b7b8r', 'b7b8b', 'b7b8n'] },
  { name: 'promotions on the 8-wide board', lines: ['variant normal', 'setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1'],
    includes: ['b7b8q', 'b7b8r', 'b7b8b', 'b7b8n'], excludes: ['b7b8a', 'b7b8c'] },
];

(async () => {
  const engine = await startEngine();
  let passed = 0, failed = 0;
  const check = (name, f) => {
    try {
      f();
      ++passed;
      console.log(`ok: ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL: ${name}: ${e.message}`);
    }
  };
  for (const c of cases) {
    engine.send(...c.lines);
    const s = engine.state(!!c.capablanca);
    check(c.name, () => {
      if (c.width !== undefined) assert.strictEqual(s.width, c.width, 'width');
      if (c.board !== undefined) assert.strictEqual(s.board, c.board, 'board');
      if (c.turn !== undefined) assert.strictEqual(s.turn, c.turn, 'turn');
      if (c.check !== undefined) assert.strictEqual(s.check, c.check, 'check');
      if (c.count !== undefined) assert.strictEqual(s.moves.length, c.count, `move count (${s.moves.join(' ')})`);
      if (c.result !== undefined) assert.strictEqual(s.result, c.result, 'result');
      for (const m of c.includes || []) assert.ok(s.moves.includes(m), `${m} missing from ${s.moves.join(' ')}`);
      for (const m of c.excludes || []) assert.ok(!s.moves.includes(m), `${m} listed`);
    });
  }

  // Asking about the position (which makes and takes back every legal move) changes
  // nothing the engine prints afterwards: the same thinking lines (node counts, lines) as
  // an engine that was never asked, in the iterations both complete.
  const game = ['new', 'force', 'e2e4', 'c7c5', 'g1f3', 'b8c6', 'd2d4'];
  const asked = await startEngine();
  const plain = await startEngine();
  for (const line of game) {
    asked.send(line);
    asked.state(false);
    plain.send(line);
  }
  const early = (text) => text.split('\n').filter((l) => /^ +[1-4](\+\+|  ) /.test(l))
    .map((l) => l.replace(/^( +\d+(\+\+|  ) +-?\d+ +)\d+ +/, '$1# '));
  const linesAsked = early(asked.send('time 1000', 'go'));
  const linesPlain = early(plain.send('time 1000', 'go'));
  check('a question changes no later think', () => {
    assert.ok(linesPlain.length >= 4, `only ${linesPlain.length} thinking lines`);
    assert.deepStrictEqual(linesAsked, linesPlain);
  });
  console.log(`state: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
