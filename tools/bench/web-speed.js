// The WebAssembly engine's speed against the native engine's, in node and in headless
// Chromium, beside Stockfish's own WebAssembly build in the same Chromium. A benchmark for
// the developer, not a test: it fails only when a build does other work than the native
// engine (other perft counts, other thinking lines), never on a time.
//
//   node tools/bench/web-speed.js [--native BINARY] [--site [LABEL=]FOLDER]... [--runs N]
//                                 [--tasks KEY,...] [--no-node] [--no-chromium] [--no-stockfish]
//
//   --native  the console engine (default build/tessark)
//   --site    a web build's site folder (tessark.js and tessark.wasm), named LABEL in the
//             table (default: the folder's name); several are run side by side, for a
//             before and after in one run (default build-web/site)
//   --runs    runs of each task in each place; the best counts (default 3)
//   --tasks   some of perft8, perft10, think8, think10 (default all)
//
// The tasks (web-speed-work.js): perft from the orthodox start to depth 6 and from the
// Capablanca start and a Capablanca middlegame to depth 5; thinks to a fixed depth on the
// search benchmark's positions of each board. Each run starts a fresh engine (a fresh
// process, a fresh worker in the page) and times only the commands that do the work. The
// runs take turns (native, then each build in node and in Chromium, then Stockfish), so
// that a busy spell of the machine does not fall on one place alone. Stockfish counts
// "go perft 6" from the start position, the same tree as the first task.
//
// Chromium is Debian's (CHROMIUM names another), driven by puppeteer-core; Stockfish comes
// from the npm package @lichess-org/stockfish-web. Both are this folder's dependencies:
// "npm ci" here installs them. The pages are served cross-origin isolated, as
// tools/serve-web.py serves the site (the engine's "move now" flag and Stockfish's threads
// need it).
//
// Prints the best time of each task in each place and its ratio to the native time. Exit
// status 0 when every build did the native engine's work, 1 when one did not, 2 on a usage
// error or a failed run.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const work = require('./web-speed-work.js');

const root = path.resolve(__dirname, '..', '..');

function usage(message) {
  if (message) console.error(`web-speed: ${message}`);
  const text = fs.readFileSync(__filename, 'utf8').split('\n');
  console.error(text.slice(5, 15).map((l) => l.replace(/^\/\/ ?/, '')).join('\n'));
  process.exit(2);
}

// ---- the node run of one task, in a process of its own
if (process.argv[2] === '--node-run') {
  const [site, key] = process.argv.slice(3);
  const script = path.resolve(site, 'tessark.js');
  const { options, out } = work.engineOptions({ wasmBinary: fs.readFileSync(path.resolve(site, 'tessark.wasm')) });
  require(script)(options).then((engine) => {
    const result = work.runTask(engine, out, work.TASKS.find((t) => t.key === key), () => performance.now());
    fs.writeSync(1, JSON.stringify(result));
  });
  return;
}

const options = { native: path.join(root, 'build', 'tessark'), sites: [], runs: 3, tasks: null, node: true,
  chromium: true, stockfish: true };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  const value = () => (i + 1 < process.argv.length ? process.argv[++i] : usage(`${a} needs a value`));
  if (a === '--native') options.native = path.resolve(value());
  else if (a === '--site') {
    const v = value();
    const eq = v.indexOf('=');
    const folder = path.resolve(eq >= 0 ? v.slice(eq + 1) : v);
    options.sites.push({ label: eq >= 0 ? v.slice(0, eq) : path.basename(folder), folder });
  } else if (a === '--runs') options.runs = Number(value());
  else if (a === '--tasks') options.tasks = value().split(',');
  else if (a === '--no-node') options.node = false;
  else if (a === '--no-chromium') options.chromium = false;
  else if (a === '--no-stockfish') options.stockfish = false;
  else if (a === '--help' || a === '-h') usage();
  else usage(`unknown argument ${a}`);
}
if (options.sites.length === 0) {
  const folder = path.join(root, 'build-web', 'site');
  options.sites.push({ label: 'site', folder });
}
if (!Number.isInteger(options.runs) || options.runs < 1) usage('--runs takes a whole number from 1');
const tasks = options.tasks ? options.tasks.map((key) => work.TASKS.find((t) => t.key === key) ||
  usage(`no task ${key} (${work.TASKS.map((t) => t.key).join(', ')})`)) : work.TASKS;
for (const f of [options.native, ...options.sites.flatMap((s) => [path.join(s.folder, 'tessark.js'),
  path.join(s.folder, 'tessark.wasm')])]) {
  if (!fs.existsSync(f)) usage(`${f} is not there`);
}
if (!options.chromium) options.stockfish = false;

// ---- the native engine: a fresh process per run, each timed command from its line written
// to the reply that ends its work (the count of a perft, the "move" line of a think)
function runNative(task) {
  return new Promise((resolve, reject) => {
    const child = spawn(options.native, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let output = '';
    let waiting = null;  // {done: RegExp, from: index into output, start, resolve}
    let ms = 0;
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (waiting && waiting.done.test(output.slice(waiting.from))) {
        ms += performance.now() - waiting.start;
        const next = waiting.resolve;
        waiting = null;
        next();
      }
    });
    child.on('error', reject);
    child.on('close', () => resolve({ ms, output }));
    (async () => {
      for (const step of task.steps) {
        if (!step.timed) {
          child.stdin.write(step.line + '\n');
          continue;
        }
        const done = step.line.startsWith('perft') ? /^\d+\n/m : /^move \S+\n/m;
        await new Promise((next) => {
          waiting = { done, from: output.length, start: performance.now(), resolve: next };
          child.stdin.write(step.line + '\n');
        });
      }
      child.stdin.end('quit\n');
    })();
  });
}

function runNode(site, task) {
  const r = spawnSync(process.execPath, [__filename, '--node-run', site.folder, task.key],
    { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.status !== 0) throw new Error(`node run of ${task.key} on ${site.label} failed: ${r.stderr}`);
  return JSON.parse(r.stdout);
}

// ---- Chromium: a static server for this folder, the sites and Stockfish, cross-origin
// isolated
function serve(mounts) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const mount = Object.keys(mounts).find((m) => url.startsWith(m));
    const file = mount && path.join(mounts[mount], path.normalize(url.slice(mount.length)));
    if (!file || !file.startsWith(mounts[mount]) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function openChromium() {
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (e) {
    console.error('web-speed: puppeteer-core is missing: run "npm ci" in tools/bench');
    process.exit(2);
  }
  const mounts = { '/bench/': __dirname };
  options.sites.forEach((s, i) => { mounts[`/site/${i}/`] = s.folder; });
  const stockfish = path.join(__dirname, 'node_modules', '@lichess-org', 'stockfish-web');
  if (options.stockfish) {
    if (!fs.existsSync(path.join(stockfish, 'sf_19.js'))) {
      console.error('web-speed: @lichess-org/stockfish-web is missing: run "npm ci" in tools/bench');
      process.exit(2);
    }
    mounts['/sf/'] = stockfish;
  }
  const server = await serve(mounts);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error(`web-speed: the page: ${e.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/bench/web-speed.html`);
  await page.waitForFunction(() => window.benchReady === true);
  if (!(await page.evaluate(() => self.crossOriginIsolated))) throw new Error('the page is not cross-origin isolated');
  const version = await browser.version();
  return {
    version,
    runTessark: (siteIndex, task) => page.evaluate((s, t) => window.runTessark(s, t), `/site/${siteIndex}/`, task.key),
    runStockfish: (depth) => page.evaluate((d) => window.runStockfish('/sf/sf_19.js', d), depth),
    close: async () => {
      await browser.close();
      server.close();
    },
  };
}

// ---- the runs
function best(list) { return list.length ? Math.min(...list) : NaN; }

async function main() {
  const places = [];  // {name, run(task) -> {ms, output}}
  const chromium = options.chromium ? await openChromium() : null;
  options.sites.forEach((site, i) => {
    if (options.node) places.push({ name: `node ${site.label}`, run: async (task) => runNode(site, task) });
    if (chromium) places.push({ name: `Chromium ${site.label}`, run: (task) => chromium.runTessark(i, task) });
  });
  const native = {};
  const times = places.map(() => ({}));
  const stockfish = [];
  let sfNodes = null;
  let failures = 0;
  const say = (text) => process.stderr.write(text);

  say(`web-speed: native ${options.native}; ${options.sites.map((s) => `${s.label} = ${s.folder}`).join('; ')}\n`);
  if (chromium) say(`web-speed: ${chromium.version}\n`);
  for (let round = 1; round <= options.runs; ++round) {
    say(`web-speed: round ${round} of ${options.runs}:`);
    for (const task of tasks) {
      const reference = await runNative(task);
      (native[task.key] ||= []).push(reference.ms);
      const expected = work.comparable(reference.output);
      for (let p = 0; p < places.length; ++p) {
        const result = await places[p].run(task);
        if (result.error) throw new Error(`${places[p].name}, ${task.key}: ${result.error}`);
        if (work.comparable(result.output) !== expected) {
          ++failures;
          console.log(`web-speed: ${places[p].name} does other work than the native engine on ${task.key}`);
        }
        (times[p][task.key] ||= []).push(result.ms);
      }
      say(` ${task.key}`);
    }
    if (options.stockfish) {
      const r = await chromium.runStockfish(6);
      if (r.error) throw new Error(`Stockfish: ${r.error}`);
      stockfish.push(r.ms);
      sfNodes = r.nodes;
      say(' stockfish');
    }
    say('\n');
  }
  if (chromium) await chromium.close();

  // The table: best times in ms, each place's time over the native time.
  const rows = [['', 'native ms', ...places.flatMap((p) => [`${p.name} ms`, 'ratio'])]];
  for (const task of tasks) {
    const n = best(native[task.key]);
    rows.push([task.title, n.toFixed(0), ...times.flatMap((t) => {
      const ms = best(t[task.key]);
      return [ms.toFixed(0), (ms / n).toFixed(2)];
    })]);
  }
  const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)));
  console.log(`web-speed: best of ${options.runs} run(s), ratio = time / native time`);
  for (const r of rows) console.log(r.map((cell, c) => (c === 0 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('  '));
  if (options.stockfish) {
    const perft8 = best(native.perft8 || []);
    const note = Number.isNaN(perft8) ? '' : ` (${(best(stockfish) / perft8).toFixed(2)} x Tessark's native perft 6)`;
    console.log(`Stockfish sf_19 WebAssembly in the same Chromium: go perft 6 = ${sfNodes} nodes in ${best(stockfish).toFixed(0)} ms${note}`);
  }
  if (failures > 0) {
    console.log(`web-speed: ${failures} run(s) did other work than the native engine`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(`web-speed: ${e.stack || e}`);
  process.exit(2);
});
