// The page: a game against Tessark on either board. The engine runs in a worker
// (worker.js) and is driven with its own protocol commands, in force mode: the page sends
// each of the person's moves, and "go" when the engine is to move; after every message the
// worker also sends what the board shows (the position, check, the legal moves and how
// the game stands), so the page itself knows no chess rule.
//
// "Move now" needs to reach a think under way inside the worker, which takes no message
// until the think ends. Where the page is cross-origin isolated (served with the headers
// Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp,
// as tools/dev/serve-web.py does), the page and the worker share a flag in a SharedArrayBuffer
// that the engine looks at on each clock check: the think ends there and plays its best
// move. Elsewhere the worker is stopped and started anew, the game is replayed into it and
// the first move of the engine's last thinking line (its best so far) is played; the new
// engine has lost only what its hash tables had learnt.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), board: $('board'), promotion: $('promotion'), choices: $('promotion-choices'),
    variant: $('variant'), side: $('side'), movetime: $('movetime'), newGame: $('new-game'), takeBack: $('take-back'),
    flip: $('flip'), moveNow: $('move-now'), fenForm: $('fen-form'), fen: $('fen'), fenError: $('fen-error'),
    thinking: $('thinking'), moves: $('moves'),
  };

  const shared = typeof SharedArrayBuffer !== 'undefined' && self.crossOriginIsolated;
  const moveNowFlag = shared ? new Int32Array(new SharedArrayBuffer(4)) : null;

  // ---- the engine in its worker
  // The worker's script (tessark.js, then worker.js) and the module's bytes, fetched once:
  // a worker started anew (for "move now" without the shared flag) needs no network.
  async function loadEngine() {
    const [engineScript, workerScript, wasm] = await Promise.all([
      fetch('tessark.js').then((r) => r.text()), fetch('worker.js').then((r) => r.text()),
      fetch('tessark.wasm').then((r) => r.arrayBuffer())]);
    const script = URL.createObjectURL(new Blob([engineScript, '\n', workerScript], { type: 'text/javascript' }));
    return { script, wasm };
  }

  class Engine {
    constructor(sources, onLine, onFailure) {
      this.sources = sources;
      this.onLine = onLine;
      this.onFailure = onFailure;
      this.start();
    }

    start() {
      this.worker = new Worker(this.sources.script);
      this.queue = [];  // requests not yet answered, oldest first
      this.lines = [];  // lines written for the oldest of them
      this.nextId = 1;
      this.worker.onmessage = (e) => this.receive(e.data);
      this.worker.onerror = (e) => this.onFailure(e.message || 'the engine failed');
      this.worker.postMessage({ wasm: this.sources.wasm.slice(0), flag: moveNowFlag ? moveNowFlag.buffer : null });
    }

    // Stops the worker whatever it is doing; unanswered requests are answered with no state.
    restart() {
      this.worker.terminate();
      for (const request of this.queue) request.resolve({ state: null, lines: [] });
      this.start();
    }

    receive(data) {
      if (data.line !== undefined) {
        this.lines.push(data.line);
        this.onLine(data.line);
        return;
      }
      const request = this.queue.shift();
      const lines = this.lines;
      this.lines = [];
      request.resolve({ state: data.state, lines });
    }

    // Sends command lines; resolves with {state, lines} once the engine has handled them.
    send(lines, capablanca) {
      return new Promise((resolve) => {
        const id = this.nextId++;
        this.queue.push({ id, resolve });
        this.worker.postMessage({ id, lines, capablanca });
      });
    }
  }

  // ---- the game
  const game = {
    variant: 'normal',
    human: 'w',
    fen: null,  // the set-up position, or null for the start position
    firstTurn: 'w',
    firstNumber: 1,
    moves: [],
    state: null,
    thinking: false,
    busy: 0,  // requests under way
    generation: 0,  // counts games and restarts: an answer for an older one is dropped
    bestSoFar: null,  // the first move of the last thinking line
    flipped: false,
  };

  let engine = null;

  const capablanca = () => game.variant === 'capablanca';

  async function request(lines) {
    ++game.busy;
    document.body.dataset.busy = '1';
    try {
      return await engine.send(lines, capablanca());
    } finally {
      if (--game.busy === 0) delete document.body.dataset.busy;
    }
  }

  function setupLines() {
    const lines = ['new'];
    if (capablanca()) lines.push('variant capablanca');
    lines.push('force');
    if (game.fen) lines.push('setboard ' + game.fen);
    return lines;
  }

  const otherSide = (side) => (side === 'w' ? 'b' : 'w');

  // The side to move after the first `plies` moves of the game.
  const turnAfter = (plies) => (plies % 2 === 0 ? game.firstTurn : otherSide(game.firstTurn));

  // "time N" that gives the chosen think budget: N centiseconds allow N * 10 / 25 - 100 ms.
  const timeCommand = () => 'time ' + Math.ceil((Number(ui.movetime.value) + 100) * 2.5);

  function applyState(state) {
    game.state = state;
    render();
  }

  async function startGame(fen) {
    game.generation++;
    if (game.thinking) abandonThink();
    game.fen = fen;
    game.moves = [];
    game.bestSoFar = null;
    delete ui.thinking.dataset.last;
    const fields = fen ? fen.trim().split(/\s+/) : [];
    game.firstTurn = fields[1] === 'b' ? 'b' : 'w';
    game.firstNumber = Math.max(1, parseInt(fields[5], 10) || 1);
    const reply = await request(setupLines());
    const refused = reply.lines.some((l) => l.startsWith('tellusererror'));
    return { reply, refused };
  }

  async function newGame() {
    ui.fenError.hidden = true;
    ui.fen.value = '';
    game.variant = ui.variant.value;
    game.human = ui.side.value;
    game.flipped = game.human === 'b';
    const { reply } = await startGame(null);
    applyState(reply.state);
    continueGame();
  }

  async function setUpPosition(fen) {
    fen = fen.trim();
    if (fen === '') return;
    const previous = { variant: game.variant, fen: game.fen, moves: game.moves.slice(), firstTurn: game.firstTurn,
      firstNumber: game.firstNumber };
    // The width of the first rank tells the game.
    let files = 0;
    for (const c of fen.split('/')[0]) files += /\d/.test(c) ? 0 : 1;
    for (const n of fen.split('/')[0].match(/\d+/g) || []) files += Number(n);
    game.variant = files === 10 ? 'capablanca' : 'normal';
    ui.variant.value = game.variant;
    const { reply, refused } = await startGame(fen);
    if (refused) {
      // Back to the game as it was.
      Object.assign(game, previous);
      ui.variant.value = game.variant;
      const again = await request([...setupLines(), ...game.moves]);
      ui.fenError.textContent = 'The engine refused this position (Illegal position).';
      ui.fenError.hidden = false;
      applyState(again.state);
      return;
    }
    ui.fenError.hidden = true;
    applyState(reply.state);
    continueGame();
  }

  // The engine moves when it is its turn and the game goes on.
  function continueGame() {
    const s = game.state;
    if (s.result === '' && s.turn !== game.human && !game.thinking) engineMove();
  }

  async function engineMove() {
    const generation = game.generation;
    game.thinking = true;
    game.bestSoFar = null;
    ui.thinking.innerHTML = '<span class="idle">Thinking…</span>';
    if (moveNowFlag) Atomics.store(moveNowFlag, 0, 0);
    render();
    const reply = await request([timeCommand(), 'go']);
    if (generation !== game.generation) return;
    finishThink(reply);
  }

  function finishThink(reply) {
    game.thinking = false;
    const played = reply.lines.find((l) => l.startsWith('move '));
    if (played) game.moves.push(played.slice(5));
    applyState(reply.state);
    // The person may have changed sides during the think.
    continueGame();
  }

  // Ends the think under way at once with the best move found so far.
  async function moveNow() {
    if (!game.thinking) return;
    if (moveNowFlag) {
      Atomics.store(moveNowFlag, 0, 1);
      return;
    }
    if (!game.bestSoFar) return;
    const best = game.bestSoFar;
    game.generation++;
    engine.restart();
    const generation = game.generation;
    const reply = await request([...setupLines(), ...game.moves, best]);
    if (generation !== game.generation) return;
    reply.lines.push('move ' + best);
    finishThink(reply);
  }

  // For a new game or position: the think under way is not wanted any more. With the shared
  // flag it ends at its next clock check (its answer is dropped); without it, the worker
  // is started anew.
  function abandonThink() {
    game.thinking = false;
    if (moveNowFlag) {
      Atomics.store(moveNowFlag, 0, 1);
    } else {
      engine.restart();
    }
  }

  async function takeBack() {
    if (game.thinking) {
      if (moveNowFlag) {
        // Let the think end with its move, then take that back too.
        const generation = game.generation;
        Atomics.store(moveNowFlag, 0, 1);
        while (game.thinking && generation === game.generation) await new Promise((r) => setTimeout(r, 10));
      } else {
        game.generation++;
        game.thinking = false;
        engine.restart();
        await request([...setupLines(), ...game.moves]);
      }
    }
    const plies = takeBackPlies();
    if (plies === 0) return;
    game.generation++;
    game.moves.splice(game.moves.length - plies, plies);
    const reply = await request([plies === 2 ? 'remove' : 'undo']);
    applyState(reply.state);
    continueGame();
  }

  // How many moves to take back to reach the person's previous turn (0: none).
  function takeBackPlies() {
    for (let k = 1; k <= Math.min(2, game.moves.length); ++k)
      if (turnAfter(game.moves.length - k) === game.human) return k;
    return 0;
  }

  async function personMoves(from, to) {
    const s = game.state;
    if (!s || s.result !== '' || s.turn !== game.human || game.thinking) return;
    const candidates = s.moves.filter((m) => m.slice(0, 4) === from + to);
    if (candidates.length === 0) return;
    let text = candidates[0];
    if (candidates.length > 1 || text.length > 4) {
      text = await choosePromotion(candidates, s.turn);
      if (!text) return;
    }
    const reply = await request([text]);
    if (reply.lines.some((l) => l.startsWith('Illegal move'))) {
      applyState(reply.state);
      return;
    }
    game.moves.push(text);
    applyState(reply.state);
    continueGame();
  }

  // Shows the pieces a pawn can become (those the legal moves name) and resolves with the
  // chosen move, or null when the chooser is closed with Escape.
  function choosePromotion(candidates, turn) {
    const order = 'qcarbn';
    const sorted = candidates.slice().sort((a, b) => order.indexOf(a[4]) - order.indexOf(b[4]));
    return new Promise((resolve) => {
      ui.choices.innerHTML = '';
      const done = (value) => {
        ui.promotion.hidden = true;
        document.removeEventListener('keydown', onKey);
        resolve(value);
      };
      const onKey = (e) => {
        if (e.key === 'Escape') done(null);
      };
      for (const move of sorted) {
        const letter = move[4];
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.piece = letter;
        button.title = Pieces.names[letter.toUpperCase()];
        button.setAttribute('aria-label', button.title);
        button.appendChild(Pieces.element(turn === 'w' ? letter.toUpperCase() : letter));
        button.addEventListener('click', () => done(move));
        ui.choices.appendChild(button);
      }
      document.addEventListener('keydown', onKey);
      ui.promotion.hidden = false;
    });
  }

  // ---- what the page shows
  const board = new Board(ui.board, personMoves);

  const sideName = (side) => (side === 'w' ? 'White' : 'Black');

  function statusText() {
    const s = game.state;
    if (!s) return 'Starting the engine…';
    switch (s.result) {
      case 'checkmate': return `Checkmate: ${sideName(otherSide(s.turn))} wins`;
      case 'stalemate': return 'Stalemate: a draw';
      case 'insufficient material': return 'Draw: insufficient material';
      case 'fifty-move rule': return 'Draw: the fifty-move rule';
      case 'repetition': return 'Draw: threefold repetition';
    }
    const check = s.check ? 'Check! ' : '';
    if (game.thinking) return `${check}${sideName(s.turn)} to move: Tessark is thinking…`;
    if (s.turn === game.human) return `${check}${sideName(s.turn)} to move: your move`;
    return `${check}${sideName(s.turn)} to move`;
  }

  function render() {
    const s = game.state;
    if (s) {
      const last = game.moves.length > 0 ? game.moves[game.moves.length - 1] : null;
      const movable = s.result === '' && s.turn === game.human && !game.thinking;
      board.flipped = game.flipped;
      board.show(s, movable ? s.moves : [], movable, last ? [last.slice(0, 2), last.slice(2, 4)] : null, s.check,
                 s.turn);
    }
    ui.status.textContent = statusText();
    ui.status.classList.toggle('over', !!s && s.result !== '');
    renderMoves();
    ui.takeBack.disabled = !s || takeBackPlies() === 0 && !game.thinking;
    ui.moveNow.disabled = !game.thinking || (!moveNowFlag && !game.bestSoFar);
    ui.moveNow.title = moveNowFlag ? 'Play the best move found so far'
                                   : 'Play the best move found so far (the engine is restarted to stop its think)';
    if (!game.thinking && s) ui.thinking.innerHTML = ui.thinking.dataset.last || '<span class="idle">Not thinking.</span>';
  }

  function renderMoves() {
    ui.moves.innerHTML = '';
    let number = game.firstNumber;
    let li = null;
    game.moves.forEach((move, i) => {
      const turn = turnAfter(i);
      if (turn === 'w' || li === null) {
        li = document.createElement('li');
        li.value = number;
        ui.moves.appendChild(li);
        if (turn === 'b') li.appendChild(Object.assign(document.createElement('span'), { textContent: '…' }));
      }
      const span = document.createElement('span');
      span.className = 'move';
      span.textContent = move;
      li.appendChild(span);
      if (turn === 'b') {
        ++number;
        li = null;
      }
    });
    const s = game.state;
    if (s && s.result !== '') {
      const end = document.createElement('li');
      end.className = 'result';
      end.textContent = s.result === 'checkmate' ? (s.turn === 'w' ? '0-1' : '1-0') : '½-½';
      ui.moves.appendChild(end);
    }
    ui.moves.scrollTop = ui.moves.scrollHeight;
  }

  // A thinking line: depth, fail-high mark, score, centiseconds, nodes, principal variation.
  function showEngineLine(line) {
    const m = line.match(/^\s+(\d+)(\+\+|\s\s)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+(.*)$/);
    if (!m || !game.thinking) return;
    const [, depth, mark, score, centiseconds, nodes, pv] = m;
    const moves = pv.trim().split(/\s+/).filter((x) => x !== '');
    if (moves.length > 0) game.bestSoFar = moves[0];
    const side = sideName(game.state ? game.state.turn : otherSide(game.human));
    const html = `<div class="figures">depth ${depth} · ${scoreText(Number(score))}${mark === '++' ? ' or more' : ''}` +
                 ` for ${side}` +
                 ` · ${(Number(centiseconds) / 100).toFixed(2)} s · ${Number(nodes).toLocaleString('en')} nodes</div>` +
                 `<div class="pv">${moves.join(' ')}</div>`;
    ui.thinking.innerHTML = html;
    ui.thinking.dataset.last = html;
    ui.moveNow.disabled = false;
  }

  // The score is in centipawns from the view of the side to move (the engine's); a mate
  // score shows the number of moves to mate.
  function scoreText(score) {
    const MATE = 32767;
    if (Math.abs(score) >= 31767) {
      const moves = Math.ceil((MATE - Math.abs(score)) / 2);
      return (score > 0 ? 'mate in ' : 'mated in ') + moves;
    }
    return (score >= 0 ? '+' : '−') + (Math.abs(score) / 100).toFixed(2);
  }

  // ---- controls
  ui.newGame.addEventListener('click', newGame);
  ui.variant.addEventListener('change', newGame);
  ui.side.addEventListener('change', () => {
    game.human = ui.side.value;
    game.flipped = game.human === 'b';
    render();
    if (game.state) continueGame();
  });
  ui.flip.addEventListener('click', () => {
    game.flipped = !game.flipped;
    render();
  });
  ui.takeBack.addEventListener('click', takeBack);
  ui.moveNow.addEventListener('click', moveNow);
  ui.fenForm.addEventListener('submit', (e) => {
    e.preventDefault();
    setUpPosition(ui.fen.value);
  });

  loadEngine().then((sources) => {
    engine = new Engine(sources, showEngineLine, (message) => {
      ui.status.textContent = 'The engine failed: ' + message;
    });
    newGame();
  }, (error) => {
    ui.status.textContent = 'The engine could not be loaded: ' + error.message;
  });
})();
