// The WebAssembly engine as a console program under node, for comparing it with the native
// engine on the same transcripts:
//   node --no-experimental-fetch web/engine/run-node.js build-web/site/tessark.js < transcript
// Standard input is read to its end first, then cut into lines exactly as the console
// program's reader cuts them (after each line feed, and after LINE_BUFFER_SIZE - 1 bytes
// without one), and each is handed to the engine in turn; what it writes goes to standard
// output byte for byte. As in the console program, every line is read ahead of a think: a
// "?" line waiting behind the command that started the think ends it after its first
// iteration (and is taken out).
'use strict';
const fs = require('fs');
const path = require('path');

const LINE_BUFFER_SIZE = 16384;

function cutLines(input) {
  const lines = [];
  let at = 0;
  while (at < input.length) {
    const longest = Math.min(input.length - at, LINE_BUFFER_SIZE - 1);
    const feed = input.subarray(at, at + longest).indexOf(10);
    const n = feed >= 0 ? feed + 1 : longest;
    lines.push(input.subarray(at, at + n));
    at += n;
  }
  return lines;
}

// The line's first word is "?" (up to its first NUL, line ends and blanks aside).
function isMoveNow(line) {
  let end = line.indexOf(0);
  if (end < 0) end = line.length;
  let i = 0;
  while (i < end && (line[i] === 32 || line[i] === 9)) ++i;
  if (i >= end || line[i] !== 63) return false;
  const next = i + 1 < end ? line[i + 1] : -1;
  return next === -1 || next === 32 || next === 9 || next === 13 || next === 10;
}

const input = fs.readFileSync(0);
const lines = cutLines(input);
let next = 0;

const out = [];
let outLength = 0;
function flush() {
  if (outLength === 0) return;
  fs.writeSync(1, Buffer.from(out.splice(0, out.length)));
  outLength = 0;
}

const Module = {
  stdout(byte) {
    if (byte === null) return;
    out.push(byte & 255);
    if (++outLength >= 4096 || byte === 10) flush();
  },
  // Every line has arrived before the first is handled, as in a transcript piped in.
  pollMoveNow() {
    for (let i = next; i < lines.length; ++i) {
      if (isMoveNow(lines[i])) {
        lines.splice(i, 1);
        return true;
      }
    }
    return false;
  },
  onRuntimeInitialized() {
    Module._tessark_start();
    const buffer = Module._tessark_line_buffer();
    while (next < lines.length) {
      const line = lines[next++];
      Module.HEAPU8.set(line, buffer);
      if (!Module._tessark_line(line.length)) break;
    }
    flush();
  },
};
global.Module = Module;
const script = path.resolve(process.argv[2]);
Module.locateFile = (name) => path.join(path.dirname(script), name);
require(script)(Module);
