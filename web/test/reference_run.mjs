// libzev compiled to WebAssembly against the native library on the bindings' reference run: a
// design of four elements and every formula export, each result printed as the bytes of its
// memory. A line that differs is read as the record or real it holds and its fields compared in
// units in the last place (emscripten's libm is not glibc's); integers must be equal.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { fieldTable, scalars, ulps } from './ulps.mjs';

// Measured: every line identical, bit for bit (docs/web.md).
const MAX_ULPS = 0;

const [nativeRun, wasmRun] = process.argv.slice(2);
const table = fieldTable();
const bySize = Object.fromEntries(Object.entries(table.records).map(([n, r]) => [r.size, n]));

function lines(command, args) {
  return execFileSync(command, args, { encoding: 'utf8' }).trimEnd().split('\n');
}

function values(hex) {
  const bytes = Uint8Array.from(hex.match(/../g), (h) => parseInt(h, 16));
  if (bytes.length === 8) return [['value', new DataView(bytes.buffer).getFloat64(0, true), 'double']];
  if (!bySize[bytes.length]) return null;
  return scalars(table, bySize[bytes.length], bytes);
}

test('the WebAssembly libzev reproduces the native reference run', () => {
  const expected = lines(nativeRun, []);
  const actual = lines(process.execPath, [wasmRun]);
  assert.equal(actual.length, expected.length, 'the two runs print as many lines');
  let worst = { ulps: 0 };
  let exact = 0;
  for (let i = 0; i < expected.length; ++i) {
    if (actual[i] === expected[i]) { ++exact; continue; }
    const [label, want] = expected[i].split(' ');
    const [label2, got] = actual[i].split(' ');
    assert.equal(label2, label, `line ${i + 1}`);
    const a = values(got), b = values(want);
    assert.ok(a && b && a.length === b.length, `line ${i + 1} (${label}): ${actual[i]} vs ${expected[i]}`);
    for (let k = 0; k < a.length; ++k) {
      if (a[k][2] !== 'double') assert.equal(a[k][1], b[k][1], `${label} ${a[k][0]}`);
      const d = ulps(a[k][1], b[k][1]);
      if (d > worst.ulps) worst = { ulps: d, where: `${label} ${a[k][0]}`, got: a[k][1], want: b[k][1] };
    }
  }
  console.log(`${exact} of ${expected.length} lines identical; largest difference ${worst.ulps} ulp`
              + (worst.where ? ` (${worst.where}: ${worst.got} vs ${worst.want})` : ''));
  assert.ok(worst.ulps <= MAX_ULPS, `at most ${MAX_ULPS} ulp apart`);
});
