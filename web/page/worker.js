// The engine's worker: the WebAssembly engine (tessark.js, tessark.wasm) runs here, so a
// think never holds up the page. Messages from the page:
//   {flag}: a SharedArrayBuffer of one Int32 that the page sets to 1 for "move now"; the
//           engine looks at it at each clock check of a think and takes it back to 0;
//   {id, lines, capablanca}: command lines for the engine, handled one after the other.
// To the page: {line} for each line the engine writes (thinking lines while it thinks),
// then {id, state} once all the lines of a message have been handled, state being what the
// board of the selected game shows (the engine's tessark_state).
'use strict';
importScripts('tessark.js');

let flag = null;
let pending = [];
const decoder = new TextDecoder();
const encoder = new TextEncoder();

const ready = TessarkEngine({
  stdout(byte) {
    if (byte === null) return;
    if (byte === 10) {
      postMessage({ line: decoder.decode(new Uint8Array(pending)) });
      pending = [];
    } else {
      pending.push(byte & 255);
    }
  },
  pollMoveNow() { return flag !== null && Atomics.exchange(flag, 0, 0) === 1; },
}).then((engine) => {
  engine._tessark_start();
  return engine;
});

onmessage = async (event) => {
  const message = event.data;
  if (message.flag) {
    flag = new Int32Array(message.flag);
    return;
  }
  const engine = await ready;
  const buffer = engine._tessark_line_buffer();
  for (const line of message.lines) {
    const bytes = encoder.encode(line).subarray(0, 16383);
    engine.HEAPU8.set(bytes, buffer);
    engine._tessark_line(bytes.length);
  }
  const state = JSON.parse(engine.UTF8ToString(engine._tessark_state(message.capablanca ? 1 : 0)));
  postMessage({ id: message.id, state });
};
