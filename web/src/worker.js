// The page's Web Worker: the WebAssembly module (libzev and the host library) and one Session.
// Requests are { id, op, args }; each answer is { id, ok, result } or { id, ok: false, error }.
import { Session } from './session.js';
import fields from 'zev:fields';

/* global createZevModule */
let session = null;
const ready = createZevModule().then((module) => {
  try {
    session = new Session(module, fields);
    return { version: session.lib.version() };
  } catch (e) {
    // libzev alone: the page says what is missing
    return { error: String(e.message || e), zev: module._zev_initialize ? 'libzev' : '' };
  }
});

const ops = {
  hello: (info) => info,
  open: (_, args) => session.open(args),
  edit: (_, change) => session.edit(change),
  design: (_, __, progress) => session.design(progress),
  suggest: () => session.suggest(),
  output: (_, { kind, from = null }) => session.output(kind, from),
};

self.onmessage = async ({ data: { id, op, args } }) => {
  const info = await ready;
  try {
    if (!ops[op]) throw new Error(`no operation ${op}`);
    if (op !== 'hello' && !session) throw new Error(info.error);
    // word of a long call's stages, as { id, progress: { stage, done, total, seconds } }
    const t0 = performance.now();
    const progress = (stage, done, total) => self.postMessage(
      { id, progress: { stage, done, total, seconds: (performance.now() - t0) / 1000 } });
    const result = ops[op](info, args, progress);
    const transfer = result && result.bytes ? [result.bytes.buffer] : [];
    if (result && result.runs) for (const run of result.runs) transfer.push(run.recordBytes.buffer);
    if (result && result.snapshot) transfer.push(result.snapshot.inputBytes.buffer);
    if (result && result.changed) transfer.push(result.changed.element.inputBytes.buffer);
    self.postMessage({ id, ok: true, result }, transfer);
  } catch (e) {
    self.postMessage({ id, ok: false, error: String((e && e.message) || e) });
  }
};
