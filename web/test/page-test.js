// The page played in a real browser, as a person plays it: Debian's Chromium, headless,
// driven by puppeteer-core, the site served by tools/dev/serve-web.py. Moves are made by
// clicking or tapping squares, by dragging, from the keyboard and in the move field; every
// control by clicking it; and each step checks what the page shows: the pieces, the legal
// targets, the move list in algebraic notation, the status line, the clocks, the dialogs,
// the analysis. The game record is checked against chess.js, a PGN reader nobody here
// wrote: the page's PGN of a whole game must replay there to the page's own final FEN.
//
//   node web/test/page-test.js [SITE_FOLDER] [--screenshots FOLDER]
//
// SITE_FOLDER defaults to build-web/site; CHROMIUM names the browser (default
// /usr/bin/chromium). With --screenshots, the README's pictures are written there
// (web-normal.png, web-capablanca.png, web-promotion.png, web-phone.png, web-analysis.png,
// web-game-end.png). Ends with the line "page: N passed, N failed" and exit status 0 when
// nothing failed.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { Chess } = require('chess.js');

const root = path.resolve(__dirname, '..', '..');
const args = process.argv.slice(2);
let site = path.join(root, 'build-web', 'site');
let shots = null;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--screenshots') shots = path.resolve(args[++i]);
  else site = path.resolve(args[i]);
}

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) {
    ++passed;
    console.log(`ok: ${name}`);
  } else {
    ++failed;
    console.log(`FAIL: ${name}${detail !== undefined ? ': ' + detail : ''}`);
  }
}

// Starts tools/dev/serve-web.py on a free port of the loopback address; resolves with
// {url, server}. The servers end with this script, however it ends, and hold none of its
// streams.
const servers = [];
process.on('exit', () => servers.forEach((s) => s.kill()));
function serve(plain) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'tools', 'dev', 'serve-web.py'), site, '--port', '0', '--quiet',
      ...(plain ? ['--plain'] : [])], { stdio: ['ignore', 'pipe', 'pipe'] });
    servers.push(server);
    server.stderr.on('data', (chunk) => process.stderr.write(chunk));
    server.stdout.on('data', (chunk) => {
      const m = String(chunk).match(/http:\/\/localhost:(\d+)\//);
      if (m) resolve({ url: m[0], server });
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const DESKTOP = { width: 1200, height: 800 };

// Every command line the page hands the engine, in window.sent, and the skill level each
// request sets, in window.skills.
function spyOnEngine() {
  window.sent = [];
  window.skills = [];
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && message.lines) {
      window.sent.push(...message.lines);
      window.skills.push(message.skill);
    }
    return post.call(this, message, ...rest);
  };
}

async function openPage(browser, url, viewport = DESKTOP, options = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.evaluateOnNewDocument(spyOnEngine);
  if (options.clearStorage !== false) await page.evaluateOnNewDocument(() => {
      try {
        if (!sessionStorage.kept) {
          localStorage.clear();
          sessionStorage.kept = 1;
        }
      } catch (e) { /* a document without storage */ }
    });
  await page.setViewport(viewport);
  const me = new Person(page, !!viewport.hasTouch);
  me.errors = errors;
  if (url) {
    await page.goto(url, { waitUntil: 'load' });
    await me.idle();
  }
  return me;
}

class Person {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
  }

  // Waits until the page has no question out to the engine (nor a think under way).
  async idle(timeout = 30000) {
    await this.page.waitForFunction(() => !document.body.dataset.busy && document.querySelector('.square'),
      { timeout, polling: 20 });
  }

  // A click (a tap on a touch screen). The page may draw the element anew between finding
  // it and clicking it, as a person never notices: the click is then made on the new one.
  async click(selector) {
    for (let attempt = 0; ; ++attempt) {
      try {
        if (this.touch) await this.page.tap(selector);
        else await this.page.click(selector);
        return;
      } catch (e) {
        if (attempt >= 2 || !/detached/.test(e.message)) throw e;
      }
    }
  }
  async square(name) { await this.click(`[data-square="${name}"]`); }

  async move(from, to) {
    await this.square(from);
    await this.square(to);
  }

  // Drags the piece on `from` to `to` with the mouse.
  async drag(from, to) {
    const centre = (name) => this.page.$eval(`[data-square="${name}"]`, (e) => {
      const r = e.getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    const a = await centre(from);
    const b = await centre(to);
    const mouse = this.page.mouse;
    await mouse.move(a[0], a[1]);
    await mouse.down();
    for (let i = 1; i <= 8; ++i) await mouse.move(a[0] + (b[0] - a[0]) * i / 8, a[1] + (b[1] - a[1]) * i / 8);
    await mouse.up();
  }

  status() { return this.page.$eval('#status', (e) => e.textContent); }
  // The moves as the engine writes them, and as the list shows them.
  moves() { return this.page.$$eval('#moves .move', (list) => list.map((e) => e.dataset.move)); }
  sans() { return this.page.$$eval('#moves .move', (list) => list.map((e) => e.textContent)); }
  result() { return this.page.$eval('#moves', (e) => (e.querySelector('.result') || {}).textContent || ''); }
  // The piece on a square, by its title ("White pawn"), or '' for an empty square.
  piece(name) { return this.page.$eval(`[data-square="${name}"]`, (e) => (e.querySelector('.piece') || {}).title || ''); }
  pieceCount() { return this.page.$$eval('#board .piece', (l) => l.length); }
  squares() { return this.page.$$eval('#board .square', (l) => l.map((e) => e.dataset.square)); }
  targets() {
    return this.page.$$eval('#board .target, #board .target-capture', (l) => l.map((e) => e.dataset.square).sort());
  }
  disabled(selector) { return this.page.$eval(selector, (e) => e.disabled); }
  hidden(selector) { return this.page.$eval(selector, (e) => e.hidden || getComputedStyle(e).display === 'none'); }
  text(selector) { return this.page.$eval(selector, (e) => e.textContent); }
  thinking() { return this.text('#thinking'); }
  sent() { return this.page.evaluate(() => window.sent.slice()); }
  skills() { return this.page.evaluate(() => window.skills.slice()); }
  clearSent() { return this.page.evaluate(() => { window.sent.length = 0; window.skills.length = 0; }); }

  // Loads a PGN or FEN through the load box.
  async load(text) {
    await this.page.$eval('#load-text', (e, t) => { e.value = t; }, text);
    await this.click('#load');
    await sleep(30);
    await this.idle();
  }

  async setUp(fen) { await this.load(fen); }

  async choose(selector, value) {
    await this.page.select(selector, value);
    await this.idle();
  }

  async typeMove(text) {
    await this.page.$eval('#move-text', (e) => { e.value = ''; });
    await this.page.type('#move-text', text);
    await this.page.keyboard.press('Enter');
    await sleep(30);
    await this.idle();
  }

  // Waits for the engine's reply: `count` moves in the list, the person to move.
  async engineReplies(count, timeout = 30000) {
    await this.listed(count, timeout);
    await this.idle(timeout);
  }

  // Waits until the move list shows `count` moves.
  async listed(count, timeout = 30000) {
    await this.page.waitForFunction((n) => document.querySelectorAll('#moves .move').length >= n, { timeout, polling: 10 }, count);
  }

  dialogOpen() { return this.page.$eval('#end-dialog', (e) => e.open); }
  async dialog() {
    await this.page.waitForFunction(() => document.getElementById('end-dialog').open, { timeout: 30000, polling: 20 });
    return { title: await this.text('#end-title'), reason: await this.text('#end-reason') };
  }
  async closeDialog(button = '#end-close') {
    await this.click(button);
    await sleep(30);
    await this.idle();
  }

  async clipboard() { return this.page.evaluate(() => navigator.clipboard.readText()); }
  // What a copy button puts on the clipboard.
  async copied(button) {
    await this.click(button);
    await sleep(100);
    return this.clipboard();
  }

  // A whole game of random moves, each by clicking (or tapping) a piece and then one of
  // the targets the board shows, until the game ends; the engine plays at level 1. Returns
  // the number of moves played by the person.
  async randomGame(colour, maxMoves = 150) {
    let played = 0;
    let seed = 7;
    // In 32-bit integers: a product in doubles loses the low bits, and the same piece came
    // up again and again. The high bits, the better mixed, choose.
    const random = (n) => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return (seed >>> 16) % n;
    };
    while (!(await this.dialogOpen()) && played < maxMoves) {
      await this.page.waitForFunction(() => !document.body.dataset.busy && (document.getElementById('end-dialog').open ||
        /your move/.test(document.getElementById('status').textContent)), { timeout: 30000, polling: 10 });
      if (await this.dialogOpen()) break;
      const mine = await this.page.$$eval('#board .piece', (l, c) => l.filter((p) => p.title.startsWith(c))
        .map((p) => p.closest('.square').dataset.square), colour);
      // Each piece in a random order until one can move.
      for (let i = mine.length - 1; i > 0; --i) {
        const j = random(i + 1);
        [mine[i], mine[j]] = [mine[j], mine[i]];
      }
      let moved = false;
      for (const from of mine) {
        await this.square(from);
        const targets = await this.targets();
        if (targets.length === 0) continue;
        const before = (await this.moves()).length;
        await this.square(targets[random(targets.length)]);
        if (!(await this.hidden('#promotion'))) await this.click('#promotion-choices button');
        await this.listed(before + 1);
        moved = true;
        break;
      }
      if (!moved) throw new Error(`no piece could move: ${await this.status()} / ${(await this.sans()).join(' ')}`);
      ++played;
    }
    return played;
  }
}

// Scrolls sideways nowhere, and the board is whole inside the window.
async function fitsTheScreen(page) {
  return page.evaluate(() => {
    const b = document.getElementById('board').getBoundingClientRect();
    const parts = ['.panel', '#moves', '.buttons', '#move-form'].map((s) => document.querySelector(s).getBoundingClientRect());
    return document.documentElement.scrollWidth <= innerWidth && b.left >= 0 && b.right <= innerWidth &&
      parts.every((r) => r.left >= 0 && r.right <= innerWidth);
  });
}

async function play(browser, url) {
  const me = await openPage(browser, null);
  const page = me.page;
  const elsewhere = [];
  let bytes = 0;
  // The worker's script is a blob: URL the page makes of what it fetched.
  const own = (u) => u.startsWith(url) || u.startsWith('data:') || u.startsWith('blob:' + url);
  page.on('request', (r) => { if (!own(r.url())) elsewhere.push(r.url()); });
  page.on('response', (r) => { if (r.url().startsWith(url)) bytes += Number(r.headers()['content-length'] || 0); });
  await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);

  // ---- loading
  const start = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await me.idle();
  const loadTime = Date.now() - start;
  console.log(`page: ready to play ${loadTime} ms after the request (engine started, board drawn), ${bytes} bytes loaded`);
  check('the page is cross-origin isolated (move now by the shared flag)', await page.evaluate(() => self.crossOriginIsolated));
  check('orthodox start: 64 squares, 32 pieces', (await me.squares()).length === 64 && (await me.pieceCount()) === 32);
  check('status: White to move, your move', (await me.status()) === 'White to move: your move', await me.status());
  check('take back and move now are off before the first move',
    (await me.disabled('#take-back')) && (await me.disabled('#move-now')));
  await me.choose('#time-control', 'move:500');

  // ---- a short orthodox game by clicking, dragging, the keyboard and the move field
  await me.square('e2');
  const targets = await me.targets();
  check('a clicked pawn shows its targets e3 and e4', targets.join() === 'e3,e4', targets.join());
  await me.square('e4');
  const sliding = await page.waitForFunction(() => document.getAnimations().some((a) => a.effect.target.closest('[data-square="e4"]')),
    { polling: 5, timeout: 3000 }).then(() => true, () => false);
  await me.listed(1);
  check('the pawn slides to e4 and stands there', sliding && (await me.piece('e4')) === 'White pawn' && (await me.piece('e2')) === '');
  await page.waitForFunction(() => /thinking/.test(document.getElementById('status').textContent), { polling: 20, timeout: 5000 })
    .then(() => check('while the engine thinks the status says so', true))
    .catch(() => check('while the engine thinks the status says so', false));
  await me.engineReplies(2);
  let moves = await me.moves();
  check('the engine answers; the list shows e4 and its reply', moves.length === 2 && (await me.sans())[0] === 'e4',
    (await me.sans()).join(' '));
  check('the engine showed its line: depth, score, nodes, moves in algebraic notation',
    /depth \d+ · [+−]\d+\.\d\d for Black · .* nodes/.test(await me.thinking()) &&
    /^1… [a-hNBRQKO]/.test(await me.text('#thinking .pv')), await me.thinking());
  await me.drag('g1', 'f3');
  await me.listed(3);
  check('a piece dragged to f3 stands there, listed as Nf3', (await me.piece('f3')) === 'White knight' &&
    (await me.sans())[2] === 'Nf3');
  await me.engineReplies(4);
  await me.square('a2');
  await me.square('a5');
  check('a click on a square that is no target plays nothing', (await me.piece('a2')) === 'White pawn' && (await me.moves()).length === 4);
  // The keyboard: b1 is focused, Enter lifts the knight, two steps up and one left, Enter.
  await page.focus('[data-square="e2"]').catch(() => {});
  await page.$eval('[data-square="b1"]', (e) => e.focus());
  await page.keyboard.press('Enter');
  check('Enter on the focused b1 lifts the knight: its targets show', (await me.targets()).join() === 'a3,c3', (await me.targets()).join());
  for (const key of ['ArrowUp', 'ArrowUp', 'ArrowRight']) await page.keyboard.press(key);
  check('the arrow keys walk the squares (to c3)', await page.evaluate(() => document.activeElement.dataset.square) === 'c3');
  await page.keyboard.press('Enter');
  await me.listed(5);
  check('Enter on c3 plays Nc3', (await me.piece('c3')) === 'White knight' && (await me.sans())[4] === 'Nc3');
  await me.engineReplies(6);
  await me.typeMove('zz9');
  check('the move field names a text that is no move', /no legal move/.test(await me.text('#move-error')));
  const push = (await me.piece('a3')) === '' ? 'a3' : 'h3';
  await me.typeMove(push);
  await me.listed(7);
  check(`the move field plays ${push}`, (await me.moves())[6] === `${push[0]}2${push}`);
  await me.engineReplies(8);
  if (shots) await page.screenshot({ path: path.join(shots, 'web-normal.png') });

  // ---- stepping through the game
  const fenNow = await me.copied('#copy-fen');
  await me.click('#step-first');
  check('back to the start: 32 pieces on their squares, nothing movable', (await me.piece('e2')) === 'White pawn' &&
    (await me.piece('g1')) === 'White knight' && (await me.targets()).length === 0 &&
    /^After the start/.test(await me.status()), await me.status());
  await me.square('e2');
  check('while stepping no piece can be moved', (await me.targets()).length === 0);
  await me.click('#step-forward');
  check('one move forward: after 1. e4', (await me.piece('e4')) === 'White pawn' && (await me.piece('d2')) === 'White pawn' &&
    /After 1\. e4/.test(await me.status()), await me.status());
  await page.$eval('body', (e) => e.focus());
  await page.keyboard.press('ArrowRight');
  check('the right arrow key steps on, the move list marks the move shown',
    (await page.$eval('#moves .move.current', (e) => e.dataset.ply)) === '2');
  await page.click('#moves .move[data-ply="3"]');
  check('a click in the move list shows that move', (await me.piece('f3')) === 'White knight' && (await me.piece('c3')) === '');
  await me.click('#step-last');
  const fenBack = await me.copied('#copy-fen');
  check('back at the position now, its FEN as before', fenBack === fenNow && /your move/.test(await me.status()), `${fenNow} / ${fenBack}`);

  // ---- take back, flip, new game
  await me.click('#take-back');
  await me.idle();
  moves = await me.moves();
  check('take back removes the engine\'s move and mine', moves.length === 6 && (await me.piece('d2')) === 'White pawn',
    moves.join(' '));
  await me.click('#flip');
  let squares = await me.squares();
  check('flipped: h1 at the top left, a8 at the bottom right', squares[0] === 'h1' && squares[63] === 'a8', squares[0]);
  await me.click('#flip');
  await me.click('#new-game');
  await me.idle();
  check('new game: no moves, 32 pieces, White to move',
    (await me.moves()).length === 0 && (await me.pieceCount()) === 32 && (await me.status()) === 'White to move: your move');

  // ---- playing Black: the engine opens
  await me.choose('#side', 'b');
  await me.engineReplies(1);
  squares = await me.squares();
  check('as Black the board turns and the engine plays White\'s first move',
    squares[0] === 'h1' && (await me.moves()).length === 1 && (await me.status()) === 'Black to move: your move',
    `${squares[0]} ${await me.status()}`);
  await me.choose('#side', 'w');
  await me.click('#new-game');
  await me.idle();

  // ---- set-up: positions no game reaches are refused with the reason, the game stays
  const refusals = [
    ['4k3/8/8/8/8/8/8/4K3/8 w - - 0 1', /no FEN of an 8 × 8 or a 10 × 8 board/],
    ['8/8/8/8/8/8/8/8 w - - 0 1', /White has no king/],
    ['4k3/8/8/8/8/8/8/3KK3 w - - 0 1', /White has more than one king/],
    ['4k3/8/8/8/8/8/8/4R2K w - - 0 1', /Black is in check but it is White's move/],
    ['P3k3/8/8/8/8/8/8/4K3 w - - 0 1', /pawn stands on the first or the last rank/],
    ['4k3/8/8/8/8/8/8/4K3 w x - 0 1', /engine refused/],
  ];
  for (const [fen, message] of refusals) {
    await me.setUp(fen);
    const error = await me.text('#load-error');
    check(`set-up ${fen}: refused ("${error}"), the game stays`, message.test(error) && !(await me.hidden('#load-error')) &&
      (await me.pieceCount()) === 32 && (await me.status()) === 'White to move: your move', `${error} / ${await me.status()}`);
  }

  // ---- the end of a game: mate, stalemate, the draws, each in the dialog
  await me.setUp('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1');
  check('the FEN is on the board', (await me.pieceCount()) === 6 && (await me.piece('a1')) === 'White rook');
  await me.move('a1', 'a8');
  let end = await me.dialog();
  check('back-rank mate: the dialog says "White wins", "Checkmate.", the list ends 1-0, Ra8#',
    end.title === 'White wins' && end.reason === 'Checkmate.' && (await me.result()) === '1-0' && (await me.sans())[0] === 'Ra8#',
    `${end.title} ${end.reason}`);
  if (shots) await page.screenshot({ path: path.join(shots, 'web-game-end.png') });
  await me.closeDialog();
  check('after the mate no piece can be moved', (await me.square('g1'), (await me.targets()).length === 0));
  check('the mated king is shown in check, on its square\'s own colour', await page.$eval('[data-square="g8"]', (e) => {
    const light = getComputedStyle(document.documentElement).getPropertyValue('--light').trim();
    const probe = document.createElement('div');
    probe.style.color = light;
    document.body.appendChild(probe);
    const want = getComputedStyle(probe).color;
    probe.remove();
    return e.classList.contains('check') && getComputedStyle(e).backgroundColor === want;
  }));
  await me.setUp('k7/r7/8/8/8/8/5PPP/7K b - - 0 1');
  end = await me.dialog();
  check('the engine, to move in the set-up position, mates: "Black wins", 0-1, 1… Ra1#',
    end.title === 'Black wins' && (await me.result()) === '0-1' && (await me.sans())[0] === 'Ra1#', `${end.title}`);
  await me.closeDialog();
  const draws = [
    ['k7/8/1Q6/8/8/8/8/7K w - - 0 1', 'b6', 'c7', /^Stalemate/],
    ['k7/8/8/8/8/8/1r6/KB6 w - - 0 1', 'a1', 'b2', /pieces left to mate/],
    ['k7/8/8/8/8/8/8/KR6 w - - 99 80', 'b1', 'b2', /Fifty moves/],
  ];
  for (const [fen, from, to, reason] of draws) {
    await me.setUp(fen);
    await me.move(from, to);
    end = await me.dialog();
    check(`${fen}: "Draw", "${end.reason}", ½-½`, end.title === 'Draw' && reason.test(end.reason) && (await me.result()) === '½-½',
      `${end.title} ${end.reason}`);
    await me.closeDialog();
  }
  // Threefold repetition: the knights out and back twice, loaded as a game.
  await me.load('1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8');
  end = await me.dialog();
  check('threefold repetition ends the game in a draw', end.title === 'Draw' && /three times/.test(end.reason), end.reason);
  await me.closeDialog('#end-new-game');
  check('"New game" in the dialog starts one', (await me.moves()).length === 0 && !(await me.dialogOpen()));

  // Resignation, and a draw offer refused and then taken.
  await me.move('e2', 'e4');
  await me.engineReplies(2);
  await me.click('#offer-draw');
  check('Tessark declines a draw in the opening', /declines/.test(await me.text('#notice')) && !(await me.dialogOpen()));
  await me.click('#resign');
  end = await me.dialog();
  check('resigning: "Black wins", "White resigned.", 0-1', end.title === 'Black wins' && end.reason === 'White resigned.' &&
    (await me.result()) === '0-1');
  await me.closeDialog('#rematch');
  check('rematch: a new game with the sides changed, the engine opens as White',
    (await page.$eval('#side', (e) => e.value)) === 'b' && (await me.squares())[0] === 'h1');
  await me.engineReplies(1);
  await me.choose('#side', 'w');
  await me.setUp('k7/8/8/8/8/8/8/KQ6 b - - 0 1');
  await me.engineReplies(1);
  await me.click('#offer-draw');
  end = await me.dialog();
  check('a lost engine takes the draw offered', end.title === 'Draw' && /agreement/.test(end.reason), end.reason);
  await me.closeDialog();

  // ---- promotion on the 8 x 8 board; a new game closes the chooser
  await me.setUp('4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
  await me.move('b7', 'b8');
  let choices = await page.$$eval('#promotion-choices button', (l) => l.map((b) => b.dataset.piece).join(''));
  check('8 x 8 promotion offers queen, rook, bishop, knight', choices === 'qrbn', choices);
  await me.clearSent();
  await me.click('#new-game');
  await me.idle();
  check('a new game closes the promotion chooser', await me.hidden('#promotion'));
  await page.evaluate(() => document.querySelector('#promotion-choices button[data-piece="q"]')?.click());
  await sleep(100);
  check('and no promotion reaches the new game', !(await me.sent()).some((l) => /^b7b8/.test(l)) && (await me.moves()).length === 0,
    (await me.sent()).join(' | '));
  await me.setUp('4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
  await me.move('b7', 'b8');
  await me.click('#promotion-choices [data-piece="r"]');
  await me.listed(1);
  check('promoted to a rook: b8=R+', (await me.piece('b8')) === 'White rook' && (await me.sans())[0] === 'b8=R+',
    (await me.sans())[0]);
  await me.engineReplies(2);
  await me.setUp('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
  await me.typeMove('O-O-O');
  await me.listed(1);
  check('castling typed as O-O-O: king on c1, rook on d1, listed O-O-O', (await me.piece('c1')) === 'White king' &&
    (await me.piece('d1')) === 'White rook' && (await me.sans())[0] === 'O-O-O');
  await me.engineReplies(2);

  // ---- the 10 x 8 board: a short game, castling, promotion to archbishop and chancellor
  await me.choose('#variant', 'capablanca');
  check('Capablanca start: 80 squares, 40 pieces, archbishop on c1 and chancellor on h1',
    (await me.squares()).length === 80 && (await me.pieceCount()) === 40 && (await me.piece('c1')) === 'White archbishop' &&
    (await me.piece('h1')) === 'White chancellor' && (await me.piece('h8')) === 'Black chancellor');
  await me.move('f2', 'f4');
  await me.engineReplies(2);
  await me.square('c1');
  const aTargets = await me.targets();
  check('the archbishop shows its knight and bishop targets', aTargets.includes('b3') && aTargets.includes('d3') && !aTargets.includes('e2'),
    aTargets.join());
  await me.square('d3');
  await me.engineReplies(4);
  await me.typeMove('Ci3');
  await me.engineReplies(6);
  let sans = await me.sans();
  check('a short game on the 10 x 8 board: f4, Ad3, Ci3 in the list', sans[0] === 'f4' && sans[2] === 'Ad3' && sans[4] === 'Ci3',
    sans.join(' '));
  if (shots) await page.screenshot({ path: path.join(shots, 'web-capablanca.png') });
  await me.setUp('r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq - 0 1');
  await me.typeMove('O-O');
  await me.listed(1);
  check('Capablanca castling O-O: king f1 to i1, rook to h1', (await me.piece('i1')) === 'White king' &&
    (await me.piece('h1')) === 'White rook' && (await me.sans())[0] === 'O-O');
  await me.engineReplies(2);
  await me.setUp('4k5/1P8/10/10/10/10/10/4K5 w - - 0 1');
  check('a 10-wide FEN selects Capablanca chess', (await page.$eval('#variant', (e) => e.value)) === 'capablanca');
  await me.move('b7', 'b8');
  choices = await page.$$eval('#promotion-choices button', (l) => l.map((b) => b.dataset.piece).join(''));
  check('10 x 8 promotion offers queen, chancellor, archbishop, rook, bishop, knight', choices === 'qcarbn', choices);
  if (shots) await page.screenshot({ path: path.join(shots, 'web-promotion.png') });
  await me.click('#promotion-choices [data-piece="a"]');
  await me.listed(1);
  check('promoted to an archbishop: b8=A', (await me.piece('b8')) === 'White archbishop' && (await me.sans())[0] === 'b8=A');
  await me.engineReplies(2);
  await me.click('#take-back');
  await me.idle();
  await me.move('b7', 'b8');
  await me.click('#promotion-choices [data-piece="c"]');
  await me.listed(1);
  check('promoted to a chancellor, which checks along the rank: b8=C+', (await me.piece('b8')) === 'White chancellor' &&
    (await me.sans())[0] === 'b8=C+' && /^Check! Black to move/.test(await me.status()), `${(await me.sans())[0]} ${await me.status()}`);
  await me.engineReplies(2);
  const capaPgn = await me.copied('#copy-pgn');
  check('the PGN of a set-up Capablanca game has Variant, SetUp and FEN', /\[Variant "Capablanca"\]/.test(capaPgn) &&
    /\[SetUp "1"\]/.test(capaPgn) && /\[FEN "4k5\/1P8\/10\/10\/10\/10\/10\/4K5 w - - 0 1"\]/.test(capaPgn) && /1\. b8=C\+/.test(capaPgn), capaPgn);
  const capaSans = await me.sans();
  await me.choose('#variant', 'normal');
  await me.load(capaPgn);
  check('that PGN loads back: the 10 x 8 board, the same moves', (await me.squares()).length === 80 &&
    (await me.sans()).join(' ') === capaSans.join(' '), (await me.sans()).join(' '));

  // ---- levels and the engine's clock
  await me.choose('#variant', 'normal');
  // Each level shows the rating that the engine's own table (search/skill.h) gives its
  // skill level; the level reaches the engine's thinks: a beginner's stops at 1,000 nodes,
  // full strength searches on for its time.
  const ladder = fs.readFileSync(path.join(root, 'search', 'skill.h'), 'utf8')
    .match(/SKILL_LEVEL_ELO\[[^\]]*\] = \{([^}]*)\}/)[1].split(',').map((x) => x.trim()).filter((x) => x !== '').map(Number);
  const levelNames = await page.$$eval('#level option', (l) => l.map((o) => o.textContent));
  const shownElo = levelNames.map((n) => Number(n.match(/(\d+)$/)[1]));
  check(`the levels show their ratings (${shownElo.join(', ')}), beginner to full strength, the scale named`,
    ladder.length === 21 && shownElo[0] === ladder[0] && shownElo[shownElo.length - 1] === ladder[20] &&
    shownElo.every((e, i) => ladder.includes(e) && (i === 0 || e > shownElo[i - 1])) &&
    /Sjaak II at 0\.1 s a move is 2000/.test(await page.$eval('#level', (e) => e.title)), levelNames.join(' | '));
  const thinkNodes = async () => Number(((await me.thinking()).match(/([\d,]+) nodes/) || ['', '-1'])[1].replace(/,/g, ''));
  for (const [level, skill, name] of [['1', 0, 'beginner'], ['8', 20, 'full strength']]) {
    await me.click('#new-game');
    await me.idle();
    await me.choose('#level', level);
    await me.clearSent();
    await me.move('e2', 'e4');
    await me.engineReplies(2);
    const sent = await me.sent();
    const skills = await me.skills();
    const nodes = await thinkNodes();
    check(`level ${level} (${name}): the engine thinks at skill ${skill}, ${nodes} nodes, no depth limit`,
      skills.length > 0 && skills.every((s) => s === skill) && !sent.some((l) => l.startsWith('sd ')) &&
      (skill === 0 ? nodes > 0 && nodes <= 1000 : nodes > 20000) &&
      (await me.text('#level-note')).includes(`rated ${shownElo[Number(level) - 1]}`),
      `${skills.join()} / ${sent.join(' | ')} / ${await me.thinking()} / ${await me.text('#level-note')}`);
  }
  await me.choose('#level', '1');
  await me.choose('#time-control', 'clock:3:2');
  check('3 + 2: both clocks show 3:00', (await me.text('#clock-bottom .time')) === '3:00' && (await me.text('#clock-top .time')) === '3:00');
  await me.clearSent();
  await sleep(1100);
  await me.move('e2', 'e4');
  await me.engineReplies(2);
  let sent = await me.sent();
  const time = sent.find((l) => l.startsWith('time '));
  const otim = sent.find((l) => l.startsWith('otim '));
  check(`the engine is told its clock and mine (${time}, ${otim})`, time && otim && Number(time.slice(5)) > 17000 &&
    Number(time.slice(5)) <= 18000 && Number(otim.slice(5)) > 18000 && Number(otim.slice(5)) < 18200 &&
    sent.indexOf(time) < sent.indexOf('go'), sent.join(' | '));
  check('my clock ran and got its 2 s: 3:00 to 3:02 after a move made in a second or so',
    /^3:0[0-2]$/.test(await me.text('#clock-bottom .time')), await me.text('#clock-bottom .time'));
  // A custom control of 3 s: the flag falls.
  await me.choose('#time-control', 'custom');
  await page.$eval('#custom-minutes', (e) => { e.value = '0.05'; });
  await page.$eval('#custom-increment', (e) => { e.value = '0'; });
  await me.click('#custom-apply');
  await me.idle();
  check('custom 0.05 minutes: 3 s on the clocks', /^(3\.0|2\.\d)$/.test(await me.text('#clock-bottom .time')), await me.text('#clock-bottom .time'));
  end = await me.dialog();
  check('my flag falls: "Black wins on time"', end.title === 'Black wins on time' && /White's flag fell/.test(end.reason) &&
    (await me.text('#clock-bottom .time')) === '0.0' && (await me.result()) === '0-1', `${end.title} ${end.reason}`);
  await me.closeDialog();
  await me.choose('#time-control', 'move:500');
  await me.choose('#level', '8');

  // ---- the move list holds a whole long game (it stopped at move 13)
  // 90 moves of chess.js's choosing (a fixed sequence), as a PGN to load.
  const long = new Chess();
  let seed = 11;
  while (long.history().length < 90) {
    const legal = long.moves();
    seed = (seed * 1103515245 + 12345) % 2147483648;
    long.move(legal[seed % legal.length]);
    if (long.isGameOver()) long.undo();
  }
  const pgnFile = path.join(require('os').tmpdir(), `tessark-page-test-${process.pid}.pgn`);
  fs.writeFileSync(pgnFile, long.pgn());
  await (await page.$('#load-file')).uploadFile(pgnFile);
  await sleep(100);
  await me.idle();
  fs.unlinkSync(pgnFile);
  const listEnd = await page.$eval('#moves', (list) => {
    const last = [...list.querySelectorAll('.move')].pop();
    const l = list.getBoundingClientRect();
    const r = last.getBoundingClientRect();
    return { count: list.querySelectorAll('.move').length, inside: r.left >= l.left && r.right <= l.right + 1 && r.top >= l.top &&
      r.bottom <= l.bottom + 1 && getComputedStyle(list).columnCount !== '2', last: last.textContent, number: last.parentElement.value };
  });
  check(`a game of ${long.history().length} moves loaded from a file: its last move (${listEnd.number}. ${listEnd.last}) is in sight in the list`,
    listEnd.count === long.history().length && listEnd.inside, JSON.stringify(listEnd));

  // ---- a whole game by clicks, its PGN replayed by chess.js to the same FEN, loaded back
  await me.click('#new-game');
  await me.idle();
  await me.choose('#level', '2');
  await me.choose('#time-control', 'move:500');
  const playedMoves = await me.randomGame('White');
  if (await me.dialogOpen()) await me.closeDialog();
  else {
    await me.click('#resign');
    await me.closeDialog();
  }
  const pgn = await me.copied('#copy-pgn');
  const fen = await me.copied('#copy-fen');
  const pageSans = await me.sans();
  const reader = new Chess();
  let readOk = true;
  try {
    reader.loadPgn(pgn);
  } catch (e) {
    readOk = e.message;
  }
  check(`a whole game of ${playedMoves} moves of mine by clicks: chess.js reads its PGN to the same FEN and moves`,
    readOk === true && reader.fen() === fen && reader.history().join(' ') === pageSans.join(' '),
    `${readOk} ${reader.fen()} / ${fen}`);
  const pgnResult = (pgn.match(/\[Result "([^"]+)"\]/) || [])[1];
  check(`the PGN's result (${pgnResult}) is the game's`, pgnResult && pgnResult !== '*' && pgn.trim().endsWith(pgnResult));
  await me.load(pgn);
  if (await me.dialogOpen()) await me.closeDialog();
  check('the PGN loaded back gives the same moves and position', (await me.sans()).join(' ') === pageSans.join(' ') &&
    (await me.copied('#copy-fen')) === fen);
  await me.choose('#level', '8');

  // ---- analysis: the bar, the best line, an arrow, following moves and steps
  await me.click('#new-game');
  await me.idle();
  await me.move('e2', 'e4');
  await me.engineReplies(2);
  await me.clearSent();
  await me.click('#analyse');
  const analysed = () => page.waitForFunction(() => document.querySelector('#board .arrow') &&
    /depth ([3-9]|\d\d)/.test(document.getElementById('thinking').textContent), { timeout: 15000, polling: 50 });
  await analysed();
  let arrow = await page.$eval('#board .arrow', (a) => a.dataset.from + a.dataset.to);
  let best = await me.text('#thinking .best-line');
  check(`analysis: "analyze" sent, the bar shown, the best line ${best.slice(0, 30)}…, an arrow ${arrow}`,
    (await me.sent()).includes('analyze') && !(await me.hidden('#eval-bar')) && /^2\. [a-hNBRQKO]/.test(best) &&
    /^[a-h][1-8][a-h][1-8]$/.test(arrow), `${best} ${arrow}`);
  check('while analysing, neither clock nor engine move: White may move', /Analysis: White to move/.test(await me.status()));
  if (shots) await page.screenshot({ path: path.join(shots, 'web-analysis.png') });
  await me.clearSent();
  await me.move('g1', 'f3');
  await page.waitForFunction(() => document.querySelector('#board .arrow') && /^2… /.test(document.querySelector('#thinking .best-line')?.textContent || ''),
    { timeout: 15000, polling: 50 });
  check('a move in analysis: the engine analyses the new position for Black', (await me.moves()).length === 3 &&
    (await me.sent()).includes('g1f3') && /Black to move/.test(await me.status()), await me.status());
  await me.clearSent();
  await me.click('#step-first');
  await page.waitForFunction(() => /^1\. /.test(document.querySelector('#thinking .best-line')?.textContent || ''), { timeout: 15000, polling: 50 });
  sent = await me.sent();
  check('a step back to the start: the analysis follows it', sent.lastIndexOf('analyze') > sent.lastIndexOf('force') &&
    !sent.slice(sent.lastIndexOf('force')).includes('e2e4'), sent.slice(-4).join(' '));
  // Steps as fast as a person can click, back to the start, then a move there (a new game
  // from it): the analysis ends on the position the board shows.
  for (let i = 0; i < 6; ++i) {
    await page.click('#step-forward');
    await page.click('#step-back');
  }
  await me.move('d2', 'd4');
  await page.waitForFunction(() => /^1… /.test(document.querySelector('#thinking .best-line')?.textContent || ''), { timeout: 15000, polling: 50 });
  await sleep(300);
  check('rapid steps and a move in analysis: the line is of 1. d4, the list too', (await me.sans()).join(' ') === 'd4' &&
    /^1… /.test(await me.text('#thinking .best-line')) && (await me.piece('d4')) === 'White pawn', (await me.sans()).join(' '));
  await me.click('#analyse');
  await me.idle();
  await me.engineReplies(2);
  check('analysis ended: the bar hides, back at the game, the engine answers 1. d4', (await me.hidden('#eval-bar')) &&
    (await page.$('#board .arrow')) === null && (await me.moves()).length === 2, await me.status());

  // ---- the link, and the settings kept
  const linkText = await me.copied('#copy-link');
  check('the link names the moves', /#moves=d2d4,[a-h][1-8][a-h][1-8]$/.test(linkText), linkText);
  const other = await openPage(browser, url + '#variant=capablanca&fen=' + encodeURIComponent('r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq - 0 1') +
    '&moves=f1i1,f8c8', DESKTOP, { clearStorage: false });
  check('a link opens its position: Capablanca, set up, both castlings played', (await other.squares()).length === 80 &&
    (await other.sans()).join(' ') === 'O-O O-O-O' && (await other.piece('c8')) === 'Black king' && /White to move/.test(await other.status()),
    (await other.sans()).join(' '));
  await other.page.close();
  await me.choose('#theme', 'dark');
  await me.choose('#level', '3');
  await me.choose('#time-control', 'clock:5:3');
  await page.reload({ waitUntil: 'load' });
  await me.idle();
  check('settings kept across a reload: dark colours, level 3, 5 + 3',
    (await page.$eval('#theme', (e) => e.value)) === 'dark' && (await page.$eval('#level', (e) => e.value)) === '3' &&
    (await page.$eval('#time-control', (e) => e.value)) === 'clock:5:3' &&
    (await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor)) === 'rgb(24, 25, 27)');
  await me.choose('#theme', 'system');
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  const darkBackground = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  const lightBackground = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  check('the colours follow the system: dark, then light', darkBackground === 'rgb(24, 25, 27)' && lightBackground === 'rgb(233, 230, 223)',
    `${darkBackground} ${lightBackground}`);
  await me.choose('#time-control', 'move:500');
  await me.choose('#level', '8');

  // ---- move now: a 30-second think ended by the button
  await me.click('#new-game');
  await me.idle();
  await me.choose('#time-control', 'move:30000');
  await me.move('d2', 'd4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  // The think runs in the worker: the page answers at once meanwhile.
  const flipStart = Date.now();
  await me.click('#flip');
  const flipped = (await me.squares())[0] === 'h1';
  await me.click('#flip');
  const flipTook = Date.now() - flipStart;
  check(`during a think the page stays live: flipped twice in ${flipTook} ms`, flipped && flipTook < 1000 &&
    /thinking/.test(await me.status()));
  await sleep(300);
  const pressed = Date.now();
  await me.click('#move-now');
  await me.engineReplies(2, 10000);
  const took = Date.now() - pressed;
  check(`move now: the engine moves at once (${took} ms)`, took < 3000 && (await me.moves()).length === 2);
  // Take back during a think: the think is dropped, and my move goes.
  await me.move('c2', 'c4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await me.click('#take-back');
  await me.idle(10000);
  const moves2 = await me.moves();
  check('take back during a think: back to my move', moves2.length === 2 && (await me.piece('c2')) === 'White pawn' &&
    (await me.status()) === 'White to move: your move', moves2.join(' '));
  // A new game during a think: the think's move never shows up in the new game.
  await me.move('c2', 'c4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await me.click('#new-game');
  await me.idle(10000);
  await sleep(500);
  check('new game during a think: an empty game, my move', (await me.moves()).length === 0 && (await me.pieceCount()) === 32 &&
    (await me.status()) === 'White to move: your move');
  await me.choose('#time-control', 'move:500');

  check('no script error on the page', me.errors.length === 0, me.errors.join(' | '));
  check('everything the page loaded came from its own folder', elsewhere.length === 0, elsewhere.join(' '));
  await page.close();
  return loadTime;
}

// A phone: the whole page in 390 px without sideways scrolling, a whole game on each board
// by taps; 320 px still fits.
async function phone(browser, url) {
  const me = await openPage(browser, url, PHONE);
  const page = me.page;
  check('phone, 390 x 844: board, controls and moves fit without sideways scrolling', await fitsTheScreen(page));
  await me.choose('#time-control', 'move:500');
  // A finger drags the knight from g1 to f3.
  const centre = (name) => page.$eval(`[data-square="${name}"]`, (e) => {
    const r = e.getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  });
  const [gx, gy] = await centre('g1');
  const [fx, fy] = await centre('f3');
  await page.touchscreen.touchStart(gx, gy);
  for (let i = 1; i <= 6; ++i) await page.touchscreen.touchMove(gx + (fx - gx) * i / 6, gy + (fy - gy) * i / 6);
  await page.touchscreen.touchEnd();
  await me.engineReplies(2);
  check('phone: a knight dragged by touch to f3', (await me.piece('f3')) === 'White knight' && (await me.sans())[0] === 'Nf3',
    (await me.sans()).join(' '));
  await me.click('#new-game');
  await me.idle();
  await me.choose('#level', '1');
  await me.choose('#time-control', 'move:500');
  const sanPattern = /^([NBRQKAC][a-j]?[1-8]?x?[a-j][1-8]|[a-j](x[a-j])?[1-8](=[QRBNAC])?|O-O(-O)?)[+#]?$/;
  const mine = await me.randomGame('White', 100);
  const over = await me.dialogOpen();
  if (over) await me.closeDialog();
  check(`phone: a whole game of ${mine} moves by taps, the list in algebraic notation`,
    over && (await me.sans()).length >= 2 * mine - 1 && (await me.sans()).every((s) => sanPattern.test(s)), (await me.sans()).join(' '));
  await me.choose('#variant', 'capablanca');
  check('phone, Capablanca: the 10 x 8 board fits too', await fitsTheScreen(page));
  await me.choose('#time-control', 'clock:10:5');
  const mineC = await me.randomGame('White', 100);
  const overC = await me.dialogOpen();
  if (overC) await me.closeDialog();
  if (shots) await page.screenshot({ path: path.join(shots, 'web-phone.png') });
  const capaSans = await me.sans();
  check(`phone, Capablanca: a whole game of ${mineC} moves by taps, in algebraic notation`,
    overC && capaSans.length >= 2 * mineC - 1 && capaSans.every((s) => sanPattern.test(s)), capaSans.join(' '));
  await page.setViewport({ ...PHONE, width: 320, height: 640 });
  await sleep(100);
  check('320 px wide: still no sideways scrolling, the whole board in sight', await fitsTheScreen(page));
  check('no script error on the phone', me.errors.length === 0, me.errors.join(' | '));
  await page.close();
}

// Without the isolation headers there is no shared flag: "Move now" and the end of an
// analysis restart the worker.
async function moveNowPlain(browser, url) {
  const me = await openPage(browser, url);
  const page = me.page;
  check('a plain static server: the page works without isolation', !(await page.evaluate(() => self.crossOriginIsolated)) &&
    (await me.pieceCount()) === 32);
  // From here on without a network: the restarts below need none.
  await page.setOfflineMode(true);
  await me.choose('#time-control', 'move:30000');
  await me.move('e2', 'e4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await sleep(300);
  const pressed = Date.now();
  await me.click('#move-now');
  await me.engineReplies(2, 10000);
  const took = Date.now() - pressed;
  check(`offline, move now by restarting the worker (${took} ms)`, took < 3000 && (await me.moves()).length === 2);
  await me.move('d2', 'd4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await me.click('#take-back');
  await me.idle();
  const moves = await me.moves();
  check('take back during a think, by a restart: back to my move', moves.length === 2 &&
    (await me.status()) === 'White to move: your move', moves.join(' '));
  await me.choose('#time-control', 'move:500');
  check('a new time a move keeps the game', (await me.moves()).length === 2);
  await me.click('#new-game');
  await me.idle();
  await me.click('#analyse');
  await page.waitForFunction(() => document.querySelector('#board .arrow'), { timeout: 15000, polling: 50 });
  await me.move('g1', 'f3');
  await page.waitForFunction(() => /^1… /.test(document.querySelector('#thinking .best-line')?.textContent || ''), { timeout: 15000, polling: 50 });
  check('analysis without the shared flag follows a move (by a restart)', (await me.moves()).length === 1);
  await me.click('#analyse');
  await me.engineReplies(2);
  check('after the analysis the restarted engine plays on', (await me.moves()).length === 2);
  check('no script error on the plain page', me.errors.length === 0, me.errors.join(' | '));
  await page.close();
}

// Opened once with the network, then with the server gone: the service worker's copy
// starts the page and the engine.
async function offline(browser) {
  const server = await serve(false);
  const me = await openPage(browser, server.url);
  const page = me.page;
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
  check('a web app manifest: name, standalone, icons', manifest.short_name === 'Tessark' && manifest.display === 'standalone' &&
    manifest.icons.some((i) => i.sizes === '512x512'));
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!(await caches.keys()).length || (await (await caches.open((await caches.keys())[0])).keys()).length < 14)
      await new Promise((r) => setTimeout(r, 50));
  });
  server.server.kill();
  await new Promise((r) => server.server.once('exit', r));
  await page.reload({ waitUntil: 'load' });
  await me.idle(15000);
  await me.choose('#time-control', 'move:500');
  await me.move('e2', 'e4');
  await me.engineReplies(2);
  check('with the server gone the page starts from its copy and plays', (await me.moves()).length === 2 &&
    (await me.pieceCount()) === 32);
  await page.close();
}

// Opened from the file system: Chromium lets such a page fetch nothing, so no engine; the
// page says why and offers no control that would need it.
async function fromFile(browser) {
  const me = await openPage(browser, null);
  const page = me.page;
  await page.goto('file://' + path.join(site, 'index.html'), { waitUntil: 'load' });
  await page.waitForFunction(() => /opened from a file/.test(document.getElementById('status').textContent), { timeout: 5000, polling: 20 })
    .catch(() => {});
  const message = await me.status();
  const live = await page.$$eval('.panel button, .panel select', (l) => l.filter((e) => !e.disabled).map((e) => e.id || e.textContent));
  await page.evaluate(() => { for (const id of ['new-game', 'analyse']) document.getElementById(id).click(); });
  await page.select('#variant', 'capablanca').catch(() => {});
  await sleep(200);
  check('from file://: a clear message, every control off, nothing thrown, the message stays',
    /opened from a file/.test(message) && live.length === 0 && me.errors.filter((e) => !/Failed to fetch|file:|CORS|net::/.test(e)).length === 0 &&
    (await me.status()) === message, `${message} / live: ${live.join(',')} / ${me.errors.join(' | ')}`);
  await page.close();
}

(async () => {
  if (shots) fs.mkdirSync(shots, { recursive: true });
  const isolated = await serve(false);
  const plain = await serve(true);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  try {
    await fromFile(browser);
    await play(browser, isolated.url);
    await phone(browser, isolated.url);
    await moveNowPlain(browser, plain.url);
    await offline(browser);
  } catch (e) {
    check('the test ran to its end', false, e.stack);
  } finally {
    await browser.close();
  }
  console.log(`page: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
