// The page: a game against Tessark on either board, with clocks, levels, a game record and
// an analysis mode. The engine runs in a worker (worker.js) and is driven with its own
// protocol commands in force mode. Each request carries the whole game from its start
// ("new", the variant, the set-up position, the moves), so the engine is always where the
// page is, whatever happened before (a step back, an analysis, a restarted worker); after
// every request the worker also sends what the board shows (the position, check, the legal
// moves and how the game stands). The rules of play are the engine's: the page only writes
// them down (notation.js).
//
// A think or an analysis needs to be stopped from the page while the worker takes no
// message. Where the page is cross-origin isolated (served with the headers
// Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp,
// as tools/dev/serve-web.py does), the page and the worker share a flag in a SharedArrayBuffer
// that the engine looks at on each clock check: the search ends there. Elsewhere the
// worker is stopped and started anew (from the scripts fetched at load: no network), and
// for "Move now" the first move of the engine's last thinking line is played.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), board: $('board'), promotion: $('promotion'), choices: $('promotion-choices'),
    variant: $('variant'), side: $('side'), level: $('level'), timeControl: $('time-control'),
    customTime: $('custom-time'), customMinutes: $('custom-minutes'), customIncrement: $('custom-increment'),
    customApply: $('custom-apply'), levelNote: $('level-note'), newGame: $('new-game'), takeBack: $('take-back'),
    flip: $('flip'), moveNow: $('move-now'), resign: $('resign'), offerDraw: $('offer-draw'), analyse: $('analyse'),
    notice: $('notice'), thinking: $('thinking'), moves: $('moves'), moveForm: $('move-form'), moveText: $('move-text'),
    moveError: $('move-error'), stepFirst: $('step-first'), stepBack: $('step-back'), stepForward: $('step-forward'),
    stepLast: $('step-last'), copyPgn: $('copy-pgn'), savePgn: $('save-pgn'), copyFen: $('copy-fen'),
    copyLink: $('copy-link'), loadForm: $('load-form'), loadText: $('load-text'), loadFile: $('load-file'),
    loadError: $('load-error'), theme: $('theme'), evalBar: $('eval-bar'), clockTop: $('clock-top'),
    clockBottom: $('clock-bottom'), endDialog: $('end-dialog'), endTitle: $('end-title'), endReason: $('end-reason'),
  };

  const shared = typeof SharedArrayBuffer !== 'undefined' && self.crossOriginIsolated;
  const stopFlag = shared ? new Int32Array(new SharedArrayBuffer(4)) : null;

  // Levels: the engine's skill levels (0 to 20, 20 its full strength), which the worker
  // sets for its thinks; analysis is always at full strength. A level below 20 stops its
  // think at a node count (1,000 at skill 0, a third more a skill) and plays any of its
  // four best moves within a margin of the best (a pawn at skill 0, 5 centipawns less a
  // skill). `elo` is the level's rating as the ladder of docs/uci.md measures it, read off
  // the line through the measured skills (932 + 56.9 per skill), on a scale where Sjaak II
  // 1.4.1 at 0.1 s a move is 2000; search/skill.h holds the same figures.
  const LEVELS = [
    { name: 'beginner', skill: 0, elo: 932 }, { name: 'novice', skill: 3, elo: 1103 },
    { name: 'casual', skill: 6, elo: 1273 }, { name: 'improving', skill: 9, elo: 1444 },
    { name: 'club', skill: 12, elo: 1615 }, { name: 'strong club', skill: 15, elo: 1786 },
    { name: 'expert', skill: 18, elo: 1957 }, { name: 'full strength', skill: 20, elo: 2071 },
  ];
  const SCALE = 'Ratings from fast games against Sjaak II 1.4.1, on a scale where Sjaak II at 0.1 s a move is 2000: ' +
    'a scale of its own, not a FIDE or online rating.';
  const skillNodes = (skill) => {
    let nodes = 1000;
    for (let l = 0; l < skill; ++l) nodes = Math.floor(nodes * 4 / 3);
    return nodes;
  };
  const currentLevel = () => LEVELS[Number(ui.level.value) - 1];
  LEVELS.forEach((l, i) => ui.level.appendChild(new Option(`${i + 1}: ${l.name} · ${l.elo}`, String(i + 1))));
  ui.level.title = SCALE;

  // ---- settings, kept in the browser
  const SETTINGS_KEY = 'tessark.settings';
  const settings = { theme: 'system', level: '8', time: 'move:1000', side: 'w', variant: 'normal', minutes: 5,
    increment: 0 };
  try {
    Object.assign(settings, JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}'));
  } catch (e) { /* no storage, or nothing usable in it */ }
  function saveSettings() {
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
    } catch (e) { /* storage refused: the settings last as long as the page */ }
  }
  function applyTheme() {
    if (settings.theme === 'system') delete document.documentElement.dataset.theme;
    else document.documentElement.dataset.theme = settings.theme;
  }
  const pick = (select, value) => {
    if ([...select.options].some((o) => o.value === value)) select.value = value;
  };
  pick(ui.theme, settings.theme);
  pick(ui.level, settings.level);
  pick(ui.timeControl, settings.time);
  pick(ui.side, settings.side);
  pick(ui.variant, settings.variant);
  ui.customMinutes.value = settings.minutes;
  ui.customIncrement.value = settings.increment;
  applyTheme();

  // ---- the engine in its worker
  // The worker's script (tessark.js, then worker.js) and the module's bytes, fetched once:
  // a worker started anew needs no network.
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
      this.worker.postMessage({ wasm: this.sources.wasm.slice(0), flag: stopFlag ? stopFlag.buffer : null });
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
        if (this.queue.length > 0) this.onLine(data.line, this.queue[0].tag);
        return;
      }
      const request = this.queue.shift();
      const lines = this.lines;
      this.lines = [];
      request.resolve({ state: data.state, lines });
    }

    // Sends command lines, the engine's thinks at skill level `skill`; resolves with
    // {state, lines} once the engine has handled them.
    send(lines, capablanca, tag, skill) {
      return new Promise((resolve) => {
        const id = this.nextId++;
        this.queue.push({ id, resolve, tag });
        this.worker.postMessage({ id, lines, capablanca, skill });
      });
    }
  }

  // ---- the game
  const game = {
    variant: 'normal',
    human: 'w',
    setUp: null,  // the set-up FEN, or null for the variant's start position
    start: null,  // the starting position's FEN fields (Notation.parseFen)
    moves: [],  // the engine's move texts
    sans: [],  // the same in algebraic notation
    states: [],  // the engine's state of each position, states[0] the start
    positions: [],  // the FEN fields of each position
    view: 0,  // the number of moves the board shows
    over: null,  // {result, title, reason} once the game has ended
    thinking: false,
    analysing: false,
    busy: 0,  // requests under way, analyses aside
    generation: 0,  // counts games and restarts: an answer for an older one is dropped
    search: null,  // the request of the think or analysis under way
    bestSoFar: null,  // the first move of the last thinking line
    engineScore: null,  // the score of the engine's last think, for its own side
    flipped: false,
    failed: null,  // why the engine cannot run, when it cannot
  };

  let engine = null;
  const capablanca = () => game.variant === 'capablanca';
  const live = () => game.moves.length;
  const otherSide = (side) => (side === 'w' ? 'b' : 'w');
  const sideName = (side) => (side === 'w' ? 'White' : 'Black');
  const currentState = () => game.states[game.view] || null;
  const liveState = () => game.states[live()] || null;

  async function request(lines, tag = 'request') {
    if (!engine) return { state: null, lines: [] };
    const counted = tag !== 'analysis';
    if (counted) {
      ++game.busy;
      document.body.dataset.busy = '1';
    }
    try {
      return await engine.send(lines, capablanca(), tag, currentLevel().skill);
    } finally {
      if (counted && --game.busy === 0) delete document.body.dataset.busy;
    }
  }

  // The commands that bring the engine to the game after its first `plies` moves. "exit"
  // first: an analysis stopped by the flag is still the engine's mode until then.
  function replayLines(plies) {
    const lines = ['exit', 'new'];
    if (capablanca()) lines.push('variant capablanca');
    lines.push('force');
    if (game.setUp) lines.push('setboard ' + game.setUp);
    return lines.concat(game.moves.slice(0, plies));
  }

  // Ends the think or analysis under way and waits until the engine is free again.
  async function stopSearch() {
    const search = game.search;
    if (!search) return;
    if (stopFlag) Atomics.store(stopFlag, 0, 1);
    else engine.restart();
    await search;
    if (stopFlag) Atomics.store(stopFlag, 0, 0);
  }

  // Drops the think under way: its move never reaches the game.
  async function dropThink() {
    if (!game.thinking) return;
    game.generation++;
    game.thinking = false;
    await stopSearch();
  }

  // ---- the clocks
  const clock = {
    mode: 'move', perMove: 1000, base: 0, increment: 0, left: { w: 0, b: 0 }, running: null, since: 0,
    flagged: null, timer: null,
  };

  function readTimeControl() {
    const v = ui.timeControl.value;
    if (v.startsWith('move:')) return { mode: 'move', perMove: Number(v.slice(5)) };
    if (v === 'custom') {
      const minutes = Math.min(180, Math.max(0.05, Number(ui.customMinutes.value) || 5));
      const increment = Math.min(180, Math.max(0, Number(ui.customIncrement.value) || 0));
      return { mode: 'clock', base: minutes * 60000, increment: increment * 1000 };
    }
    const [, minutes, increment] = v.split(':').map(Number);
    return { mode: 'clock', base: minutes * 60000, increment: increment * 1000 };
  }

  function resetClocks() {
    const tc = readTimeControl();
    stopClock();
    Object.assign(clock, { mode: tc.mode, perMove: tc.perMove || 0, base: tc.base || 0, increment: tc.increment || 0,
      flagged: null });
    clock.left = { w: clock.base, b: clock.base };
  }

  const timeLeft = (side) => clock.left[side] - (clock.running === side ? performance.now() - clock.since : 0);

  function stopClock() {
    if (clock.running) clock.left[clock.running] = timeLeft(clock.running);
    clock.running = null;
  }

  // Runs the clock of the side to move, while the game is played (not over, no analysis).
  function runClock() {
    stopClock();
    const s = liveState();
    if (clock.mode !== 'clock' || !s || game.over || game.analysing || game.failed) return;
    clock.running = s.turn;
    clock.since = performance.now();
    if (!clock.timer) clock.timer = setInterval(tick, 100);
  }

  // The side that just moved gets its increment; the other side's clock starts.
  function moveMade(mover) {
    if (clock.mode !== 'clock') return;
    stopClock();
    clock.left[mover] += clock.increment;
  }

  function tick() {
    if (clock.running && timeLeft(clock.running) <= 0) flagFall(clock.running);
    renderClocks();
  }

  function flagFall(side) {
    clock.left[side] = 0;
    clock.running = null;
    clock.flagged = side;
    endGame(side === 'w' ? '0-1' : '1-0', `${sideName(otherSide(side))} wins on time`,
      `${sideName(side)}'s flag fell.`);
  }

  function formatClock(ms) {
    ms = Math.max(0, ms);
    if (ms < 10000) return (Math.floor(ms / 100) / 10).toFixed(1);
    const s = Math.ceil(ms / 1000);
    const h = Math.floor(s / 3600);
    const m = Math.floor((s % 3600) / 60);
    const pad = (n) => String(n).padStart(2, '0');
    return h > 0 ? `${h}:${pad(m)}:${pad(s % 60)}` : `${m}:${pad(s % 60)}`;
  }

  function renderClocks() {
    const on = clock.mode === 'clock';
    const bottomSide = game.flipped ? 'b' : 'w';
    for (const [el, side] of [[ui.clockBottom, bottomSide], [ui.clockTop, otherSide(bottomSide)]]) {
      el.hidden = !on;
      if (!on) continue;
      el.dataset.side = side;
      el.querySelector('.who').textContent = `${sideName(side)}${side === game.human ? ' (you)' : ' (Tessark)'}`;
      const left = timeLeft(side);
      el.querySelector('.time').textContent = formatClock(left);
      el.classList.toggle('running', clock.running === side);
      el.classList.toggle('low', left < 10000);
      el.classList.toggle('flagged', clock.flagged === side);
    }
  }

  // What tells the engine its time: its clock and the person's, or a budget a move as a
  // clock whose 1/25 (less 100 ms) is that budget.
  function timeLines() {
    if (clock.mode === 'clock') {
      const engineSide = liveState().turn;
      const cs = (side) => Math.max(0, Math.floor(timeLeft(side) / 10));
      return [`time ${cs(engineSide)}`, `otim ${cs(otherSide(engineSide))}`];
    }
    return ['time ' + Math.ceil((clock.perMove + 100) * 2.5)];
  }

  // ---- starting a game
  // Sets up a game from `fen` (null: the variant's start position) and `moves` (engine texts
  // or algebraic notation). Resolves with an error text, or null once the game is on the
  // board; a refused start leaves the game as it was.
  async function startGame(variant, fen, moves = []) {
    if (!engine || game.failed) return null;
    closePromotion();
    await dropThink();
    if (game.analysing) await pauseAnalysis();
    let start = Notation.parseFen(fen || Notation.STARTS[variant]);
    if (!start) return 'This is no FEN of an 8 × 8 or a 10 × 8 board.';
    if (fen) {
      variant = start.width === 10 ? 'capablanca' : 'normal';
      const problem = Notation.setupProblem(start);
      if (problem) return problem;
    }
    const previous = { variant: game.variant, setUp: game.setUp };
    game.generation++;
    game.variant = variant;
    game.setUp = fen ? fen.trim().replace(/\s+/g, ' ') : null;
    const reply = await request(replayLines(0));
    if (!reply.state || reply.lines.some((l) => l.startsWith('tellusererror'))) {
      Object.assign(game, previous);
      return 'The engine refused this position.';
    }
    ui.variant.value = variant;
    settings.variant = variant;
    saveSettings();
    Object.assign(game, { start, moves: [], sans: [], states: [reply.state], positions: [start], view: 0, over: null,
      bestSoFar: null, engineScore: null });
    resetClocks();
    clearAnalysis();
    ui.thinking.innerHTML = '<span class="idle">Not thinking.</span>';
    delete ui.thinking.dataset.last;
    let problem = null;
    for (const [i, text] of moves.entries()) {
      const s = liveState();
      const move = s.result === '' ? Notation.findMove(s, text) : null;
      if (!move) {
        const number = start.fullmove + Math.floor((i + (start.turn === 'b' ? 1 : 0)) / 2);
        problem = `Move ${number} (${text}) is not a legal move there: the game stops before it.`;
        break;
      }
      const r = await request([move]);
      if (!r.state) break;
      record(move, r.state);
    }
    game.view = live();
    if (game.analysing) analyse();
    checkEnd();
    render();
    updateAddress();
    return problem;
  }

  async function newGame(options = {}) {
    hideMessages();
    if (options.side) ui.side.value = options.side;
    game.human = ui.side.value;
    settings.side = game.human;
    saveSettings();
    game.flipped = game.human === 'b';
    const problem = await startGame(ui.variant.value, options.keepStart ? game.setUp : null);
    if (problem) showError(ui.loadError, problem);
    continueGame();
  }

  // Writes a move down: the engine's text, its algebraic notation, the state after it.
  function record(move, state) {
    const i = live();
    const before = game.states[i];
    game.sans.push(Notation.san(before, move, state));
    game.moves.push(move);
    game.states.push(state);
    game.positions.push(Notation.next(game.positions[i], move, state));
  }

  // The engine moves when it is its turn and the game goes on.
  function continueGame() {
    const s = liveState();
    if (!s || game.failed || game.analysing || game.over) {
      render();
      return;
    }
    runClock();
    if (s.turn !== game.human && !game.thinking) engineMove();
    render();
  }

  async function engineMove() {
    const generation = ++game.generation;
    game.thinking = true;
    game.bestSoFar = null;
    game.engineScore = null;
    ui.thinking.innerHTML = '<span class="idle">Thinking…</span>';
    render();
    const search = request([...replayLines(live()), ...timeLines(), 'go'], 'think');
    game.search = search;
    const reply = await search;
    if (game.search === search) game.search = null;
    if (generation !== game.generation) return;
    finishThink(reply);
  }

  function finishThink(reply) {
    game.thinking = false;
    const played = reply.lines.find((l) => l.startsWith('move '));
    if (!played || !reply.state) {
      render();
      return;
    }
    const mover = liveState().turn;
    moveMade(mover);
    const atLive = game.view === live();
    record(played.slice(5), reply.state);
    if (atLive) game.view = live();
    afterMove(true);
  }

  // After either side's move: the end of the game, the clocks, the engine's turn.
  function afterMove(animate) {
    checkEnd();
    updateAddress();
    render(animate);
    continueGame();
  }

  // Ends the think under way at once with the best move found so far.
  async function moveNow() {
    if (!game.thinking) return;
    if (stopFlag) {
      Atomics.store(stopFlag, 0, 1);
      return;
    }
    if (!game.bestSoFar) return;
    const best = game.bestSoFar;
    const generation = ++game.generation;
    engine.restart();
    const reply = await request([...replayLines(live()), best]);
    if (generation !== game.generation) return;
    reply.lines.push('move ' + best);
    finishThink(reply);
  }

  async function takeBack() {
    await dropThink();
    const plies = takeBackPlies();
    if (plies === 0) {
      render();
      return;
    }
    game.generation++;
    game.over = null;
    clock.flagged = null;
    for (const list of [game.moves, game.sans, game.states, game.positions]) list.splice(list.length - plies, plies);
    game.view = live();
    updateAddress();
    render();
    continueGame();
  }

  // How many moves to take back to reach the person's previous turn (0: none).
  function takeBackPlies() {
    for (let k = 1; k <= Math.min(2, live()); ++k)
      if (game.states[live() - k].turn === game.human) return k;
    return 0;
  }

  function canMove() {
    const s = currentState();
    if (!s || game.failed || s.result !== '') return false;
    if (game.analysing) return true;
    return !game.over && game.view === live() && s.turn === game.human && !game.thinking;
  }

  async function personMoves(from, to) {
    if (!canMove()) return;
    const s = currentState();
    const candidates = s.moves.filter((m) => m.slice(0, 4) === from + to);
    if (candidates.length === 0) return;
    let text = candidates[0];
    if (candidates.length > 1 || text.length > 4) {
      text = await choosePromotion(candidates, s.turn);
      if (!text || currentState() !== s) return;
    }
    await play(text);
  }

  // Plays a legal move of the position shown: in a game the person's move, in analysis a
  // move of either side (a new line from the position shown on). One at a time: a second
  // Enter or tap while the first is under way plays nothing.
  let playing = false;
  async function play(text) {
    if (!canMove() || playing) return;
    playing = true;
    try {
      await playMove(text);
    } finally {
      playing = false;
    }
  }

  async function playMove(text) {
    const s = currentState();
    const generation = game.generation;
    if (game.analysing) {
      await pauseAnalysis();
      if (generation !== game.generation) return;
      game.moves.splice(game.view);
      game.sans.splice(game.view);
      game.states.splice(game.view + 1);
      game.positions.splice(game.view + 1);
      game.over = null;
    }
    const reply = await request([...replayLines(live()), text]);
    if (generation !== game.generation || !reply.state) return;
    if (reply.lines.some((l) => l.startsWith('Illegal move'))) {
      render();
      return;
    }
    moveMade(s.turn);
    record(text, reply.state);
    game.view = live();
    if (game.analysing) analyse();
    afterMove(true);
  }

  // ---- the promotion chooser
  let promotionDone = null;
  function closePromotion() {
    if (promotionDone) promotionDone(null);
  }

  // Shows the pieces a pawn can become (those the legal moves name) and resolves with the
  // chosen move, or null when the chooser is closed (Escape, a new game or position).
  function choosePromotion(candidates, turn) {
    closePromotion();
    const order = 'qcarbn';
    const sorted = candidates.slice().sort((a, b) => order.indexOf(a[4]) - order.indexOf(b[4]));
    return new Promise((resolve) => {
      ui.choices.innerHTML = '';
      const onKey = (e) => {
        if (e.key === 'Escape') done(null);
      };
      const done = (value) => {
        promotionDone = null;
        ui.promotion.hidden = true;
        ui.choices.innerHTML = '';
        document.removeEventListener('keydown', onKey);
        resolve(value);
      };
      promotionDone = done;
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
      ui.choices.firstChild.focus();
    });
  }

  // ---- the end of a game
  const REASONS = {
    checkmate: (s) => [`${sideName(otherSide(s.turn))} wins`, 'Checkmate.'],
    stalemate: () => ['Draw', `Stalemate: the side to move has no legal move.`],
    repetition: () => ['Draw', 'The same position came up three times.'],
    'fifty-move rule': () => ['Draw', 'Fifty moves without a capture or a pawn move.'],
    'insufficient material': () => ['Draw', 'Neither side has the pieces left to mate.'],
  };

  function checkEnd() {
    const s = liveState();
    if (game.over || !s || s.result === '') return;
    const [title, reason] = REASONS[s.result](s);
    endGame(s.result === 'checkmate' ? (s.turn === 'w' ? '0-1' : '1-0') : '1/2-1/2', title, reason);
  }

  function endGame(result, title, reason) {
    if (game.over) return;
    // A move under way (the person's, sent as the flag fell) is not played any more.
    game.generation++;
    closePromotion();
    stopClock();
    game.over = { result, title, reason };
    if (game.thinking) dropThink();
    render();
    if (game.analysing) return;
    ui.endTitle.textContent = title;
    ui.endReason.textContent = reason;
    if (!ui.endDialog.open) ui.endDialog.showModal();
  }

  function resign() {
    if (game.over || game.analysing || !liveState()) return;
    endGame(game.human === 'w' ? '0-1' : '1-0', `${sideName(otherSide(game.human))} wins`, `${sideName(game.human)} resigned.`);
  }

  // The engine takes a draw when its last think found it worse off than a quarter pawn.
  function offerDraw() {
    if (game.over || game.analysing || !liveState()) return;
    if (game.engineScore !== null && game.engineScore <= -25) {
      endGame('1/2-1/2', 'Draw', 'Drawn by agreement: Tessark accepted the offer.');
    } else {
      notify('Tessark declines the draw.');
    }
  }

  ui.endDialog.addEventListener('close', () => {
    const choice = ui.endDialog.returnValue;
    ui.endDialog.returnValue = '';
    if (choice === 'rematch') newGame({ side: otherSide(game.human), keepStart: true });
    else if (choice === 'new') newGame();
  });

  // ---- analysis
  let analysisToken = 0;
  let analysisView = null;

  function clearAnalysis() {
    analysisView = null;
    board.arrow = null;
  }

  async function setAnalysis(on) {
    if (on === game.analysing) return;
    closePromotion();
    ++game.busy;
    document.body.dataset.busy = '1';
    try {
      if (on) {
        await dropThink();
        stopClock();
        game.analysing = true;
        analyse();
      } else {
        game.analysing = false;
        clearAnalysis();
        game.view = live();
        render();
        await pauseAnalysis();
        // A game that went on in analysis ends as its position says.
        if (!game.over) checkEnd();
        continueGame();
      }
    } finally {
      if (--game.busy === 0) delete document.body.dataset.busy;
    }
    render();
  }

  // Stops the analysis under way and any about to start, for a request of another kind.
  async function pauseAnalysis() {
    analysisToken++;
    await stopSearch();
  }

  // Analyses the position shown, from scratch: the analysis under way (of another position)
  // is stopped first.
  async function analyse() {
    const token = ++analysisToken;
    await stopSearch();
    if (token !== analysisToken || !game.analysing) return;
    const s = currentState();
    analysisView = { token, view: game.view, state: s, score: null, depth: 0, pv: [] };
    render();
    if (!s || s.result !== '') return;
    const search = request([...replayLines(game.view), 'analyze'], 'analysis');
    game.search = search;
    await search;
    if (game.search === search) game.search = null;
  }

  // A thinking line: depth, fail-high mark, score, centiseconds, nodes, principal variation.
  function parseThinkingLine(line) {
    const m = line.match(/^\s+(\d+)(\+\+|\s\s)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+(.*)$/);
    if (!m) return null;
    const [, depth, mark, score, centiseconds, nodes, pv] = m;
    return { depth: Number(depth), failHigh: mark === '++', score: Number(score), time: Number(centiseconds) / 100,
      nodes: Number(nodes), pv: pv.trim().split(/\s+/).filter((x) => x !== '') };
  }

  // The principal variation in algebraic notation, from the state it starts at.
  function pvSans(state, pv) {
    const out = [];
    let before = state;
    let number = game.positions[analysisView ? analysisView.view : live()]?.fullmove || 1;
    let turn = state.turn;
    for (const [i, m] of pv.entries()) {
      const move = Notation.parseMove(m, state.width);
      if (!move || before.board[move.from] === '.') break;
      const text = Notation.san(before, m, null);
      out.push((turn === 'w' ? `${number}. ` : i === 0 ? `${number}… ` : '') + text);
      if (turn === 'b') ++number;
      turn = otherSide(turn);
      before = { width: state.width, board: Notation.play(before.board, state.width, move), moves: null };
    }
    return out.join(' ');
  }

  function onEngineLine(line, tag) {
    const t = parseThinkingLine(line);
    if (!t) return;
    if (tag === 'analysis' && analysisView && game.analysing) {
      Object.assign(analysisView, { score: t.score, depth: t.depth, pv: t.pv, failHigh: t.failHigh, nodes: t.nodes,
        time: t.time });
      renderAnalysis();
    } else if (tag === 'think' && game.thinking) {
      if (t.pv.length > 0) game.bestSoFar = t.pv[0];
      game.engineScore = t.score;
      const side = sideName(liveState() ? liveState().turn : otherSide(game.human));
      const html = `<div class="figures">depth ${t.depth} · ${scoreText(t.score)}${t.failHigh ? ' or more' : ''}` +
        ` for ${side} · ${t.time.toFixed(2)} s · ${t.nodes.toLocaleString('en')} nodes</div>` +
        `<div class="pv">${escapeHtml(pvSans(liveState(), t.pv))}</div>`;
      ui.thinking.innerHTML = html;
      ui.thinking.dataset.last = html;
      ui.moveNow.disabled = false;
    }
  }

  const MATE = 32767;
  const isMate = (score) => Math.abs(score) >= 31767;
  // The score is in centipawns from the view of the side to move (the engine's); a mate
  // score shows the number of moves to mate.
  function scoreText(score) {
    if (isMate(score)) {
      const moves = Math.ceil((MATE - Math.abs(score)) / 2);
      return (score > 0 ? 'mate in ' : 'mated in ') + moves;
    }
    return (score >= 0 ? '+' : '−') + (Math.abs(score) / 100).toFixed(2);
  }

  function renderAnalysis() {
    const a = analysisView;
    const on = game.analysing;
    ui.evalBar.hidden = !on;
    ui.board.parentElement.classList.toggle('with-bar', on);
    if (!on || !a) return;
    const s = a.state;
    if (!s || s.result !== '') {
      ui.thinking.innerHTML = '<span class="idle">The game is over in this position.</span>';
      board.arrow = null;
      return;
    }
    if (a.score === null) {
      ui.thinking.innerHTML = '<span class="idle">Analysing…</span>';
      return;
    }
    // For White, whoever is to move.
    const white = s.turn === 'w' ? a.score : -a.score;
    let share;
    let label;
    if (isMate(white)) {
      share = white > 0 ? 1 : 0;
      label = (white > 0 ? '' : '−') + 'M' + Math.ceil((MATE - Math.abs(white)) / 2);
    } else {
      share = 0.5 + 0.5 * Math.tanh(white / 500);
      label = (white >= 0 ? '+' : '−') + (Math.abs(white) / 100).toFixed(1);
    }
    ui.evalBar.querySelector('.fill').style.height = (share * 100).toFixed(1) + '%';
    ui.evalBar.querySelector('.text').textContent = label;
    ui.evalBar.classList.toggle('flipped', game.flipped);
    ui.evalBar.classList.toggle('black-ahead', white < 0);
    ui.evalBar.dataset.score = String(white);
    const best = a.pv[0];
    board.arrow = best ? [best.slice(0, 2), best.slice(2, 4)] : null;
    board.drawArrow();
    ui.thinking.innerHTML = `<div class="figures">depth ${a.depth} · ${scoreText(white)} for White · ` +
      `${a.nodes.toLocaleString('en')} nodes</div><div class="pv best-line">${escapeHtml(pvSans(s, a.pv))}</div>`;
  }

  // ---- stepping through the game
  function setView(k) {
    k = Math.max(0, Math.min(live(), k));
    if (k === game.view) return;
    closePromotion();
    game.view = k;
    render(false);
    if (game.analysing) analyse();
  }

  // ---- what the page shows
  const board = new Board(ui.board, personMoves);

  function statusText() {
    if (game.failed) return game.failed;
    const s = currentState();
    if (!s) return 'Starting the engine…';
    const viewing = game.view < live() ? `After ${moveName(game.view - 1) || 'the start'} · ` : '';
    if (game.over && game.view === live()) return `${game.over.title}: ${game.over.reason}`;
    if (s.result !== '') return viewing + REASONS[s.result](s).join(': ');
    const check = s.check ? 'Check! ' : '';
    if (game.analysing) return `${viewing}${check}Analysis: ${sideName(s.turn)} to move`;
    if (viewing) return viewing + `${sideName(s.turn)} to move`;
    if (game.thinking) return `${check}${sideName(s.turn)} to move: Tessark is thinking…`;
    if (s.turn === game.human) return `${check}${sideName(s.turn)} to move: your move`;
    return `${check}${sideName(s.turn)} to move`;
  }

  // "12. Nf3" or "12… Nf6" for the i-th move.
  function moveName(i) {
    if (i < 0 || i >= live()) return '';
    const p = game.positions[i];
    return `${p.fullmove}${p.turn === 'w' ? '.' : '…'} ${game.sans[i]}`;
  }

  function render(animate = false) {
    const s = currentState();
    if (s) {
      const last = game.view > 0 ? game.moves[game.view - 1] : null;
      const movable = canMove();
      if (board.flipped !== game.flipped) board.flipped = game.flipped;
      if (!game.analysing || !analysisView || analysisView.view !== game.view) board.arrow = null;
      board.show({ width: s.width, board: s.board, moves: s.moves, movable, check: s.check, turn: s.turn,
        lastMove: last ? [last.slice(0, 2), last.slice(2, 4)] : null, arrow: board.arrow, animate });
    }
    ui.status.textContent = statusText();
    ui.status.classList.toggle('over', !!game.failed || (!!game.over && game.view === live()));
    renderMoves();
    renderClocks();
    const ready = !!s && !game.failed;
    for (const el of document.querySelectorAll('.panel button, .panel select, .panel input, .panel textarea, #move-form input, #move-form button'))
      el.disabled = !ready;
    if (!ready) return;
    const playing = !game.over && !game.analysing;
    ui.takeBack.disabled = game.analysing || (takeBackPlies() === 0 && !game.thinking);
    ui.moveNow.disabled = !game.thinking || (!stopFlag && !game.bestSoFar);
    ui.moveNow.title = stopFlag ? 'Play the best move found so far'
      : 'Play the best move found so far (the engine is restarted to stop its think)';
    ui.resign.disabled = !playing;
    ui.offerDraw.disabled = !playing;
    ui.analyse.setAttribute('aria-pressed', game.analysing ? 'true' : 'false');
    ui.analyse.textContent = game.analysing ? 'Stop analysis' : 'Analyse';
    ui.stepFirst.disabled = ui.stepBack.disabled = game.view === 0;
    ui.stepForward.disabled = ui.stepLast.disabled = game.view === live();
    ui.moveText.disabled = !canMove();
    ui.customTime.hidden = ui.timeControl.value !== 'custom';
    const level = currentLevel();
    ui.levelNote.textContent = `Level ${ui.level.value} is rated ${level.elo}${level.skill < 20 ? '' : ' at 0.1 s a move'} ` +
      '(Sjaak II at 0.1 s a move = 2000). ' + (level.skill < 20
      ? `It looks at ${skillNodes(level.skill).toLocaleString('en')} positions a move at most and may play a move up to ` +
        `${(0.05 * (20 - level.skill)).toFixed(2)} pawns worse than its best.`
      : 'It searches as deep as its time allows.');
    ui.levelNote.title = SCALE;
    if (game.analysing) {
      renderAnalysis();
    } else {
      ui.evalBar.hidden = true;
      ui.board.parentElement.classList.remove('with-bar');
      if (!game.thinking) ui.thinking.innerHTML = ui.thinking.dataset.last || '<span class="idle">Not thinking.</span>';
    }
  }

  function renderMoves() {
    const list = ui.moves;
    list.innerHTML = '';
    let li = null;
    game.sans.forEach((san, i) => {
      const p = game.positions[i];
      if (p.turn === 'w' || li === null) {
        li = document.createElement('li');
        li.value = p.fullmove;
        list.appendChild(li);
        if (p.turn === 'b') li.appendChild(Object.assign(document.createElement('span'), { className: 'ellipsis', textContent: '…' }));
      }
      const span = document.createElement('span');
      span.className = 'move' + (i === game.view - 1 ? ' current' : '');
      span.textContent = san;
      span.dataset.ply = String(i + 1);
      span.dataset.move = game.moves[i];
      li.appendChild(span);
      if (p.turn === 'b') li = null;
    });
    if (game.over) {
      const end = document.createElement('li');
      end.className = 'result';
      end.textContent = game.over.result === '1/2-1/2' ? '½-½' : game.over.result;
      list.appendChild(end);
    }
    const current = list.querySelector('.move.current');
    if (game.view === live()) list.scrollTop = list.scrollHeight;
    else if (current) current.scrollIntoView({ block: 'nearest' });
  }

  const escapeHtml = (t) => t.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

  function showError(el, text) {
    el.textContent = text;
    el.hidden = false;
  }
  function hideMessages() {
    for (const el of [ui.loadError, ui.moveError, ui.notice]) el.hidden = true;
  }
  let noticeTimer = null;
  function notify(text) {
    ui.notice.textContent = text;
    ui.notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { ui.notice.hidden = true; }, 6000);
  }

  // ---- the record: PGN, FEN, the link
  function pgn() {
    const today = new Date();
    const pad = (n) => String(n).padStart(2, '0');
    const tags = [['Event', 'Casual game'], ['Site', 'Tessark web page'],
      ['Date', `${today.getFullYear()}.${pad(today.getMonth() + 1)}.${pad(today.getDate())}`], ['Round', '-'],
      ['White', game.human === 'w' ? 'Player' : 'Tessark'], ['Black', game.human === 'b' ? 'Player' : 'Tessark'],
      ['Result', game.over ? game.over.result : '*']];
    if (capablanca()) tags.push(['Variant', 'Capablanca']);
    if (game.setUp) tags.push(['SetUp', '1'], ['FEN', Notation.fen(game.start)]);
    if (clock.mode === 'clock') tags.push(['TimeControl', `${Math.round(clock.base / 1000)}+${Math.round(clock.increment / 1000)}`]);
    if (game.over) tags.push(['Termination', /time/.test(game.over.title) ? 'time forfeit' : 'normal']);
    return Notation.writePgn(tags, game.sans, game.start.turn, game.start.fullmove, game.over ? game.over.result : '*');
  }

  const currentFen = () => Notation.fen(game.positions[game.view]);

  // To the clipboard; where the browser refuses, through a selected text, and failing that
  // the text is left in the load box to be copied by hand.
  async function copy(text, what) {
    try {
      await navigator.clipboard.writeText(text);
      notify(`${what} copied.`);
      return;
    } catch (e) { /* no clipboard access: the older way below */ }
    const box = Object.assign(document.createElement('textarea'), { value: text, readOnly: true });
    box.style.position = 'fixed';
    box.style.opacity = '0';
    document.body.appendChild(box);
    box.select();
    const done = document.execCommand && document.execCommand('copy');
    box.remove();
    if (done) {
      notify(`${what} copied.`);
    } else {
      ui.loadText.value = text;
      ui.loadText.select();
      notify(`The browser refused the clipboard: the ${what} is in the box below.`);
    }
  }

  function link() {
    const params = [];
    if (capablanca()) params.push('variant=capablanca');
    if (game.setUp) params.push('fen=' + encodeURIComponent(game.setUp));
    if (live() > 0) params.push('moves=' + game.moves.join(','));
    return location.href.replace(/#.*$/, '') + (params.length ? '#' + params.join('&') : '');
  }

  // The address shows the game, so that a reload or a bookmark brings it back.
  function updateAddress() {
    try {
      history.replaceState(null, '', link());
    } catch (e) { /* a file: page may not rewrite its address */ }
  }

  // A game from the address: #variant=capablanca&fen=...&moves=e2e4,e7e5
  function fromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (![...params.keys()].length) return null;
    const variant = params.get('variant') === 'capablanca' ? 'capablanca' : 'normal';
    const moves = (params.get('moves') || '').split(/[\s,]+/).filter((m) => m !== '');
    return { variant, fen: params.get('fen'), moves };
  }

  async function load(text) {
    hideMessages();
    text = text.trim();
    if (text === '') return;
    const looksLikeFen = !/[\[\]]/.test(text) && /^[^\s]*\/[^\s]*\/[^\s]*\/[^\s]*\/[^\s]*\/[^\s]*\/[^\s]*\/[^\s]*(\s|$)/.test(text);
    let problem;
    if (looksLikeFen) {
      problem = await startGame(game.variant, text);
    } else {
      const { tags, moves } = Notation.readPgn(text);
      const variant = /capablanca/i.test(tags.Variant || '') ? 'capablanca' : 'normal';
      if (tags.Variant && !/^(capablanca|standard|chess|normal)$/i.test(tags.Variant)) {
        problem = `The variant "${tags.Variant}" is not played here: only orthodox and Capablanca chess.`;
      } else if (moves.length === 0 && !tags.FEN) {
        problem = 'This text is neither a FEN nor a game in PGN.';
      } else {
        problem = await startGame(variant, tags.FEN || null, moves);
      }
    }
    if (problem) showError(ui.loadError, problem);
    else ui.loadText.value = '';
    continueGame();
  }

  // ---- controls
  ui.newGame.addEventListener('click', () => newGame());
  ui.variant.addEventListener('change', () => newGame());
  ui.side.addEventListener('change', () => {
    game.human = ui.side.value;
    settings.side = game.human;
    saveSettings();
    game.flipped = game.human === 'b';
    continueGame();
  });
  ui.level.addEventListener('change', () => {
    settings.level = ui.level.value;
    saveSettings();
    render();
  });
  // A new time a move counts from the next think on; clocks start a new game.
  ui.timeControl.addEventListener('change', () => {
    settings.time = ui.timeControl.value;
    saveSettings();
    render();
    if (ui.timeControl.value === 'custom') return;
    const tc = readTimeControl();
    if (tc.mode === 'move' && clock.mode === 'move') clock.perMove = tc.perMove;
    else newGame();
  });
  ui.customApply.addEventListener('click', () => {
    settings.minutes = Number(ui.customMinutes.value) || 5;
    settings.increment = Number(ui.customIncrement.value) || 0;
    saveSettings();
    newGame();
  });
  ui.theme.addEventListener('change', () => {
    settings.theme = ui.theme.value;
    saveSettings();
    applyTheme();
  });
  ui.flip.addEventListener('click', () => {
    game.flipped = !game.flipped;
    render();
  });
  ui.takeBack.addEventListener('click', takeBack);
  ui.moveNow.addEventListener('click', moveNow);
  ui.resign.addEventListener('click', resign);
  ui.offerDraw.addEventListener('click', offerDraw);
  ui.analyse.addEventListener('click', () => setAnalysis(!game.analysing));
  ui.stepFirst.addEventListener('click', () => setView(0));
  ui.stepBack.addEventListener('click', () => setView(game.view - 1));
  ui.stepForward.addEventListener('click', () => setView(game.view + 1));
  ui.stepLast.addEventListener('click', () => setView(live()));
  ui.moves.addEventListener('click', (e) => {
    const ply = e.target.dataset && e.target.dataset.ply;
    if (ply) setView(Number(ply));
  });
  document.addEventListener('keydown', (e) => {
    if (e.target.closest && e.target.closest('input, textarea, select, .board, dialog')) return;
    const steps = { ArrowLeft: () => setView(game.view - 1), ArrowRight: () => setView(game.view + 1),
      Home: () => setView(0), End: () => setView(live()) };
    if (steps[e.key] && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      steps[e.key]();
    }
  });
  ui.moveForm.addEventListener('submit', async (e) => {
    e.preventDefault();
    ui.moveError.hidden = true;
    const s = currentState();
    if (!canMove()) return;
    const text = ui.moveText.value;
    if (text.trim() === '') return;
    const move = Notation.findMove(s, text);
    if (!move) {
      showError(ui.moveError, `"${text.trim()}" is no legal move here.`);
      return;
    }
    ui.moveText.value = '';
    await play(move);
    ui.moveText.focus();
  });
  ui.copyPgn.addEventListener('click', () => copy(pgn(), 'PGN'));
  ui.savePgn.addEventListener('click', () => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([pgn()], { type: 'application/vnd.chess-pgn' }));
    a.download = `tessark-${new Date().toISOString().slice(0, 10)}.pgn`;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  });
  ui.copyFen.addEventListener('click', () => copy(currentFen(), 'FEN'));
  ui.copyLink.addEventListener('click', () => copy(link(), 'Link'));
  ui.loadForm.addEventListener('submit', (e) => {
    e.preventDefault();
    load(ui.loadText.value);
  });
  ui.loadFile.addEventListener('change', async () => {
    const file = ui.loadFile.files[0];
    if (file) load(await file.text());
    ui.loadFile.value = '';
  });

  // ---- start
  function fail(message) {
    game.failed = message;
    game.thinking = false;
    stopClock();
    render();
  }

  // The offline copy is made once the page plays, so that it takes nothing from the start.
  function keepOfflineCopy() {
    if ((location.protocol === 'http:' || location.protocol === 'https:') && 'serviceWorker' in navigator)
      setTimeout(() => navigator.serviceWorker.register('sw.js').catch(() => {}), 500);
  }

  render();
  loadEngine().then((sources) => {
    keepOfflineCopy();
    engine = new Engine(sources, onEngineLine, (message) => fail('The engine failed: ' + message));
    game.human = ui.side.value;
    game.flipped = game.human === 'b';
    const linked = fromAddress();
    if (linked) {
      startGame(linked.variant, linked.fen, linked.moves).then((problem) => {
        if (problem) showError(ui.loadError, problem);
        continueGame();
      });
    } else {
      newGame();
    }
  }, (error) => {
    fail(location.protocol === 'file:'
      ? 'This page was opened from a file, and the browser does not let it load its engine from there. ' +
        'Serve the folder with any web server (for instance "python3 -m http.server" in it) and open it over http.'
      : 'The engine could not be loaded: ' + error.message);
  });
})();
