// The engine's worker: the WebAssembly engine (tessark.js, tessark.wasm) runs here, so a
// think never holds up the page. The page makes it from the text of tessark.js and of this
// file, fetched once when the page loads, and hands it the bytes of tessark.wasm: starting
// a worker anew needs no network. Messages from the page:
//   {wasm, flag}: first, once: the module's bytes, and a SharedArrayBuffer of one Int32
//           that the page sets to 1 for "move now" or 2 to drop a search (or null where
//           there is none); the engine looks at it at each clock check of a search and
//           takes it back to 0;
//   {id, lines, capablanca, skill}: command lines for the engine, handled one after the
//           other, its thinks at skill level `skill` (0 to 20, full strength; when given).
// To the page: {line} for each line the engine writes (thinking lines while it thinks),
// then {id, state} once all the lines of a message have been handled, state being what the
// board of the selected game shows (the engine's tessark_state).
'use strict';
if (typeof TessarkEngine === 'undefined') importScripts('tessark.js');

let flag = null;
let ready = null;
let pending = [];
const decoder = new TextDecoder();
const encoder = new TextEncoder();

const start = (wasmBinary) => TessarkEngine({
  wasmBinary,
  stdout(byte) {
    if (byte === null) return;
    if (byte === 10) {
      postMessage({ line: decoder.decode(new Uint8Array(pending)) });
      pending = [];
    } else {
      pending.push(byte & 255);
    }
  },
  // 0 go on, 1 move now, 2 drop the search (the engine's tessark poll answers).
  pollSearch() { return flag === null ? 0 : Atomics.exchange(flag, 0, 0); },
}).then((engine) => {
  engine._tessark_start();
  return engine;
});

onmessage = async (event) => {
  const message = event.data;
  if (message.wasm) {
    if (message.flag) flag = new Int32Array(message.flag);
    ready = start(message.wasm);
    return;
  }
  const engine = await ready;
  if (message.skill !== undefined) engine._tessark_set_skill(message.skill);
  const buffer = engine._tessark_line_buffer();
  for (const line of message.lines) {
    const bytes = encoder.encode(line).subarray(0, 16383);
    engine.HEAPU8.set(bytes, buffer);
    engine._tessark_line(bytes.length);
  }
  const state = JSON.parse(engine.UTF8ToString(engine._tessark_state(message.capablanca ? 1 : 0)));
  postMessage({ id: message.id, state });
};
