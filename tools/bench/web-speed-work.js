// The work that tools/bench/web-speed.js times, and the runner that feeds it to the
// WebAssembly engine: shared by the node runs (required) and the Chromium runs (loaded with
// importScripts by web-speed-worker.js), so that both do exactly the same.
//
// A task is a list of steps; a step is a command line, timed when it has `timed` set. Each
// task starts on a fresh engine. Perft: the start positions (the orthodox one to depth 6,
// the tree that Stockfish's "go perft 6" counts) and a Capablanca middlegame. Think: the
// search benchmark's positions at its depths (bench/search_bench.cpp), each a "setboard",
// "sd" and "go" in force mode with the clock practically endless, one engine for all the
// positions of a variant (so the table carries over from one search to the next, the same
// in every build).
'use strict';
(function (exports) {
  const CAPABLANCA_MIDDLEGAME = 'rn1b1kbcnr/a3ppp1p1/2p1q2pBp/p2p6/1p2N5/4PN4/PPPP1PPPPP/R1A1QKBC1R w KQkq - 2 11';

  const THINK_NORMAL = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 11],
    ['r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', 10],
    ['r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4', 10],
    ['8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', 14],
    ['8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 1', 18],
  ];
  const THINK_CAPABLANCA = [
    ['rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1', 10],
    [CAPABLANCA_MIDDLEGAME, 11],
    ['10/10/5k4/6N3/1P5Q2/1K2P2Pp1/P5P1P1/10 w - - 3 78', 8],
    ['10/2p2k2p1/10/3a6/10/6C3/2P2K2P1/10 w - - 0 1', 12],
  ];

  const setup = (lines) => lines.map((line) => ({ line }));
  const timed = (line) => ({ line, timed: true });
  const thinks = (positions) =>
    positions.flatMap(([fen, depth]) => [{ line: `setboard ${fen}` }, { line: `sd ${depth}` }, timed('go')]);

  // key, what the table calls it, and its steps.
  const TASKS = [
    { key: 'perft8', title: 'perft 8x8 (start, depth 6)', steps: [...setup(['xboard', 'new']), timed('perft 6')] },
    {
      key: 'perft10',
      title: 'perft 10x8 (start and middlegame, depth 5)',
      steps: [
        ...setup(['xboard', 'new', 'variant capablanca']), timed('perft 5'),
        { line: `setboard ${CAPABLANCA_MIDDLEGAME}` }, timed('perft 5'),
      ],
    },
    {
      key: 'think8',
      title: `think 8x8 (${THINK_NORMAL.length} positions, fixed depth)`,
      steps: [...setup(['xboard', 'protover 2', 'post', 'new', 'force']), ...thinks(THINK_NORMAL)],
    },
    {
      key: 'think10',
      title: `think 10x8 (${THINK_CAPABLANCA.length} positions, fixed depth)`,
      steps: [...setup(['xboard', 'protover 2', 'post', 'new', 'variant capablanca', 'force']),
        ...thinks(THINK_CAPABLANCA)],
    },
  ];

  // The engine's output with the time column of thinking lines (the third field) and the
  // blanks that pad it taken out: what must be the same in every build.
  function comparable(text) {
    return text.split('\n').map((line) => {
      const m = line.match(/^(\s*\d+\S*\s+-?\d+\s+)\d+\s+(.*)$/);
      return m ? `${m[1]}T ${m[2]}` : line;
    }).join('\n');
  }

  // Options for TessarkEngine(): standard output collected byte by byte, as the page's
  // worker collects it, and the "move now" poll answered from a shared flag where there is
  // one, as the page's worker answers it (never set here).
  function engineOptions(extra) {
    const out = { bytes: [] };
    const flag = typeof SharedArrayBuffer !== 'undefined' ? new Int32Array(new SharedArrayBuffer(4)) : null;
    const options = Object.assign({
      stdout(byte) {
        if (byte !== null) out.bytes.push(byte & 255);
      },
      pollMoveNow() { return flag !== null && Atomics.exchange(flag, 0, 0) === 1; },
    }, extra);
    return { options, out };
  }

  // Runs a task on an engine instance; `now` reads a clock in milliseconds. Resolves with
  // {ms, output}: the time of the timed steps together, and everything the engine wrote.
  function runTask(engine, out, task, now) {
    engine._tessark_start();
    const buffer = engine._tessark_line_buffer();
    const encoder = new TextEncoder();
    let ms = 0;
    for (const step of task.steps) {
      const bytes = encoder.encode(step.line + '\n');
      engine.HEAPU8.set(bytes, buffer);
      const start = now();
      engine._tessark_line(bytes.length);
      if (step.timed) ms += now() - start;
    }
    return { ms, output: new TextDecoder().decode(new Uint8Array(out.bytes)) };
  }

  exports.TASKS = TASKS;
  exports.comparable = comparable;
  exports.engineOptions = engineOptions;
  exports.runTask = runTask;
})(typeof module !== 'undefined' ? module.exports : self);
