// The page played in a real browser, as a person plays it: Debian's Chromium, headless,
// driven by puppeteer-core, the site served by tools/dev/serve-web.py. Every move is made by
// clicking squares (one by dragging a piece), every control by clicking it, and each step
// checks what the page shows: the pieces on the board, the legal target squares, the move
// list, the status line, the promotion chooser, the engine's line.
//
//   node web/test/page-test.js [SITE_FOLDER] [--screenshots FOLDER]
//
// SITE_FOLDER defaults to build-web/site; CHROMIUM names the browser (default
// /usr/bin/chromium). With --screenshots, pictures of both boards are written there
// (the README's docs/web-normal.png and docs/web-capablanca.png). Ends with the line
// "page: N passed, N failed" and exit status 0 when nothing failed.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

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

class Person {
  constructor(page) { this.page = page; }

  // Waits until the page has no question out to the engine (nor a think under way).
  async idle(timeout = 30000) {
    await this.page.waitForFunction(() => !document.body.dataset.busy && document.querySelector('.square'),
                                    { timeout, polling: 20 });
  }

  async click(selector) { await this.page.click(selector); }
  async square(name) { await this.click(`[data-square="${name}"]`); }

  async move(from, to) {
    await this.square(from);
    await this.square(to);
  }

  // Drags the piece on `from` to `to` with the mouse.
  async drag(from, to) {
    const a = await this.page.$eval(`[data-square="${from}"]`, (e) => { const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
    const b = await this.page.$eval(`[data-square="${to}"]`, (e) => { const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
    const mouse = this.page.mouse;
    await mouse.move(a[0], a[1]);
    await mouse.down();
    for (let i = 1; i <= 8; ++i) await mouse.move(a[0] + (b[0] - a[0]) * i / 8, a[1] + (b[1] - a[1]) * i / 8);
    await mouse.up();
  }

  status() { return this.page.$eval('#status', (e) => e.textContent); }
  moves() { return this.page.$$eval('#moves .move', (list) => list.map((e) => e.textContent)); }
  result() { return this.page.$eval('#moves', (e) => (e.querySelector('.result') || {}).textContent || ''); }
  // The piece on a square, by its title ("White pawn"), or '' for an empty square.
  piece(name) { return this.page.$eval(`[data-square="${name}"]`, (e) => (e.querySelector('.piece') || {}).title || ''); }
  pieceCount() { return this.page.$$eval('#board .piece', (l) => l.length); }
  squares() { return this.page.$$eval('#board .square', (l) => l.map((e) => e.dataset.square)); }
  targets() {
    return this.page.$$eval('#board .target, #board .target-capture', (l) => l.map((e) => e.dataset.square).sort());
  }
  disabled(selector) { return this.page.$eval(selector, (e) => e.disabled); }
  thinking() { return this.page.$eval('#thinking', (e) => e.textContent); }

  async setUp(fen) {
    await this.page.$eval('#fen', (e) => { e.value = ''; });
    await this.page.type('#fen', fen);
    await this.click('#set-up');
    await this.idle();
  }

  async choose(selector, value) {
    await this.page.select(selector, value);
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
}

async function play(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const elsewhere = [];
  let bytes = 0;
  // The worker's script is a blob: URL the page makes of what it fetched.
  const own = (u) => u.startsWith(url) || u.startsWith('data:') || u.startsWith('blob:' + url);
  page.on('request', (r) => { if (!own(r.url())) elsewhere.push(r.url()); });
  page.on('response', (r) => { if (r.url().startsWith(url)) bytes += Number(r.headers()['content-length'] || 0); });
  await page.setViewport({ width: 1000, height: 640 });
  const me = new Person(page);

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
  await me.choose('#movetime', '500');

  // ---- a short orthodox game by clicking
  await me.square('e2');
  const targets = await me.targets();
  check('a clicked pawn shows its targets e3 and e4', targets.join() === 'e3,e4', targets.join());
  await me.square('e4');
  await me.listed(1);
  check('the pawn stands on e4', (await me.piece('e4')) === 'White pawn' && (await me.piece('e2')) === '');
  await page.waitForFunction(() => /thinking/.test(document.getElementById('status').textContent), { polling: 20, timeout: 5000 })
    .then(() => check('while the engine thinks the status says so', true))
    .catch(() => check('while the engine thinks the status says so', false));
  await me.engineReplies(2);
  let moves = await me.moves();
  check('the engine answers and both moves are listed', moves.length === 2 && moves[0] === 'e2e4', moves.join(' '));
  check('the engine showed its line: depth, score, nodes, moves', /depth \d+ · [+−]\d+\.\d\d for Black · .* nodes/.test(await me.thinking()),
        await me.thinking());
  check('status: your move again', (await me.status()) === 'White to move: your move', await me.status());
  await me.drag('g1', 'f3');
  await me.listed(3);
  check('a piece dragged to f3 stands there', (await me.piece('f3')) === 'White knight');
  await me.engineReplies(4);
  moves = await me.moves();
  check('four moves listed after the drag', moves.length === 4 && moves[2] === 'g1f3', moves.join(' '));
  await me.square('a2');
  await me.square('a5');
  check('a click on a square that is no target plays nothing', (await me.piece('a2')) === 'White pawn' && (await me.moves()).length === 4);
  if (shots) await page.screenshot({ path: path.join(shots, 'web-normal.png') });

  // ---- take back, flip, new game
  await me.click('#take-back');
  await me.idle();
  moves = await me.moves();
  check('take back removes the engine\'s move and mine', moves.length === 2 && (await me.piece('g1')) === 'White knight' &&
        (await me.piece('f3')) === '', moves.join(' '));
  check('after the take back it is my move', (await me.status()) === 'White to move: your move');
  await me.click('#flip');
  let squares = await me.squares();
  check('flipped: h1 at the top left, a8 at the bottom right', squares[0] === 'h1' && squares[63] === 'a8', squares[0]);
  await me.click('#flip');
  check('flipped back: a8 at the top left', (await me.squares())[0] === 'a8');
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

  // ---- set-up from FEN, and a FEN the engine refuses
  await me.setUp('4k3/8/8/8/8/8/8/4K3/8 w - - 0 1');
  check('a refused FEN is reported and the game stays', /refused/.test(await page.$eval('#fen-error', (e) => e.textContent)) &&
        (await me.pieceCount()) === 32);

  // ---- a mate by the person, a mate by the engine, stalemate, the draws
  await me.setUp('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1');
  check('the FEN is on the board', (await me.pieceCount()) === 6 && (await me.piece('a1')) === 'White rook');
  await me.move('a1', 'a8');
  await me.idle();
  check('back-rank mate: "Checkmate: White wins", 1-0', (await me.status()) === 'Checkmate: White wins' && (await me.result()) === '1-0',
        await me.status());
  check('after the mate no piece can be moved', (await me.square('g1'), (await me.targets()).length === 0));
  await me.setUp('k7/r7/8/8/8/8/5PPP/7K b - - 0 1');
  await me.engineReplies(1);
  check('the engine, to move in the set-up position, mates: "Checkmate: Black wins", 0-1',
        (await me.status()) === 'Checkmate: Black wins' && (await me.result()) === '0-1' && (await me.moves())[0] === 'a7a1',
        `${await me.status()} ${(await me.moves()).join(' ')}`);
  check('the mated king is shown in check', await page.$eval('[data-square="h1"]', (e) => e.classList.contains('check')));
  await me.setUp('k7/8/1Q6/8/8/8/8/7K w - - 0 1');
  await me.move('b6', 'c7');
  await me.idle();
  check('stalemate', (await me.status()) === 'Stalemate: a draw' && (await me.result()) === '½-½', await me.status());
  await me.setUp('k7/8/8/8/8/8/1r6/KB6 w - - 0 1');
  await me.move('a1', 'b2');
  await me.idle();
  check('insufficient material', (await me.status()) === 'Draw: insufficient material', await me.status());
  await me.setUp('k7/8/8/8/8/8/8/KR6 w - - 99 80');
  await me.move('b1', 'b2');
  await me.idle();
  check('the fifty-move rule', (await me.status()) === 'Draw: the fifty-move rule', await me.status());

  // ---- promotion on the 8 x 8 board: four pieces to choose from
  await me.setUp('4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
  await me.move('b7', 'b8');
  let choices = await page.$$eval('#promotion-choices button', (l) => l.map((b) => b.dataset.piece).join(''));
  check('8 x 8 promotion offers queen, rook, bishop, knight', choices === 'qrbn', choices);
  await me.click('#promotion-choices [data-piece="r"]');
  await me.listed(1);
  check('promoted to a rook', (await me.piece('b8')) === 'White rook');
  await me.engineReplies(2);

  // ---- the 10 x 8 board: a short game, promotion to archbishop and chancellor
  await me.choose('#variant', 'capablanca');
  check('Capablanca start: 80 squares, 40 pieces, archbishop on c1 and chancellor on h1',
        (await me.squares()).length === 80 && (await me.pieceCount()) === 40 && (await me.piece('c1')) === 'White archbishop' &&
        (await me.piece('h1')) === 'White chancellor' && (await me.piece('h8')) === 'Black chancellor');
  await me.move('f2', 'f4');
  await me.engineReplies(2);
  await me.square('c1');
  const aTargets = await me.targets();
  check('the archbishop shows its knight and bishop targets', aTargets.includes('b3') && aTargets.includes('d3') && aTargets.includes('e2') === false,
        aTargets.join());
  await me.square('d3');
  await me.engineReplies(4);
  await me.move('i1', 'h3');
  await me.engineReplies(6);
  moves = await me.moves();
  check('a short game on the 10 x 8 board', moves.length === 6 && moves[0] === 'f2f4' && moves[2] === 'c1d3' && moves[4] === 'i1h3',
        moves.join(' '));
  if (shots) {
    await page.setViewport({ width: 1180, height: 640 });
    await page.screenshot({ path: path.join(shots, 'web-capablanca.png') });
    await page.setViewport({ width: 1000, height: 640 });
  }
  await me.setUp('4k5/1P8/10/10/10/10/10/4K5 w - - 0 1');
  check('a 10-wide FEN selects Capablanca chess', (await page.$eval('#variant', (e) => e.value)) === 'capablanca');
  await me.move('b7', 'b8');
  choices = await page.$$eval('#promotion-choices button', (l) => l.map((b) => b.dataset.piece).join(''));
  check('10 x 8 promotion offers queen, chancellor, archbishop, rook, bishop, knight', choices === 'qcarbn', choices);
  if (shots) await page.screenshot({ path: path.join(shots, 'web-promotion.png') });
  await me.click('#promotion-choices [data-piece="a"]');
  await me.listed(1);
  check('promoted to an archbishop', (await me.piece('b8')) === 'White archbishop');
  await me.engineReplies(2);
  await me.click('#take-back');
  await me.idle();
  check('take back: the pawn is on b7 again', (await me.piece('b7')) === 'White pawn' && (await me.moves()).length === 0);
  await me.move('b7', 'b8');
  await me.click('#promotion-choices [data-piece="c"]');
  await me.listed(1);
  check('promoted to a chancellor', (await me.piece('b8')) === 'White chancellor');
  await page.waitForFunction(() => /^Check! Black to move/.test(document.getElementById('status').textContent), { polling: 10, timeout: 3000 })
    .then(() => check('the chancellor gives check along the rank: "Check!"', true))
    .catch(async () => check('the chancellor gives check along the rank: "Check!"', false, await me.status()));
  await me.engineReplies(2);

  // ---- move now: a 30-second think ended by the button
  await me.choose('#variant', 'normal');
  await me.choose('#movetime', '30000');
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
  // Take back during a think: the think ends with its move, and both moves go.
  await me.move('c2', 'c4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await me.click('#take-back');
  await me.idle(10000);
  let moves2 = await me.moves();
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

  check('no script error on the page', errors.length === 0, errors.join(' | '));
  check('everything the page loaded came from its own folder', elsewhere.length === 0, elsewhere.join(' '));
  await page.close();
  return loadTime;
}

// Without the isolation headers there is no shared flag: "Move now" restarts the worker.
async function moveNowPlain(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 1000, height: 640 });
  const me = new Person(page);
  await page.goto(url);
  await me.idle();
  check('a plain static server: the page works without isolation', !(await page.evaluate(() => self.crossOriginIsolated)) &&
        (await me.pieceCount()) === 32);
  // From here on without a network: the restarts below need none.
  await page.setOfflineMode(true);
  await me.choose('#movetime', '30000');
  await me.move('e2', 'e4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await sleep(300);
  const pressed = Date.now();
  await me.click('#move-now');
  await me.engineReplies(2, 10000);
  const took = Date.now() - pressed;
  check(`offline, move now by restarting the worker (${took} ms)`, took < 3000 && (await me.moves()).length === 2);
  // The restarted engine goes on with the game: it answers the next move (a new 30 s
  // think, ended by a take-back, which restarts it once more).
  await me.move('d2', 'd4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await me.click('#take-back');
  await me.idle();
  const moves = await me.moves();
  check('take back during a think, by a restart: back to my move', moves.length === 2 &&
        (await me.status()) === 'White to move: your move', moves.join(' '));
  await me.move('c2', 'c4');
  await page.waitForFunction(() => !document.getElementById('move-now').disabled, { polling: 20, timeout: 10000 });
  await me.click('#new-game');
  await me.idle(10000);
  await sleep(500);
  check('new game during a think, by a restart: an empty game, my move', (await me.moves()).length === 0 &&
        (await me.status()) === 'White to move: your move');
  await me.choose('#movetime', '500');
  await me.move('e2', 'e4');
  await me.engineReplies(2);
  check('the restarted engine plays on', (await me.moves()).length === 2);
  check('no script error on the plain page', errors.length === 0, errors.join(' | '));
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
    await play(browser, isolated.url);
    await moveNowPlain(browser, plain.url);
  } catch (e) {
    check('the test ran to its end', false, e.stack);
  } finally {
    await browser.close();
  }
  console.log(`page: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
