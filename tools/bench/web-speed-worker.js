// A worker of tools/bench/web-speed.html: runs one task of web-speed-work.js on a fresh
// WebAssembly engine, as the page's own worker runs the engine (the module's bytes handed
// over, standard output byte by byte, the "move now" flag polled at each clock check).
// Message in: {site, task} (the folder of tessark.js and tessark.wasm, a task key); out:
// {ms, output} or {error}.
'use strict';
importScripts('web-speed-work.js');

onmessage = async (event) => {
  const { site, task } = event.data;
  try {
    importScripts(`${site}tessark.js`);
    const wasmBinary = await (await fetch(`${site}tessark.wasm`)).arrayBuffer();
    const { options, out } = engineOptions({ wasmBinary });
    const engine = await TessarkEngine(options);
    postMessage(runTask(engine, out, TASKS.find((t) => t.key === task), () => performance.now()));
  } catch (e) {
    postMessage({ error: String(e && e.stack || e) });
  }
};
