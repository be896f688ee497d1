// Every shipped example designed by the host library compiled to WebAssembly, against the zev
// command: the records of the design storm and of each check storm field by field (reals within
// MAX_ULPS, integers equal), and for a refused design the result class and the message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { Session } from '../src/session.js';
import { fieldTable, ulps } from './ulps.mjs';
import { exampleNames, openExample } from './example_files.mjs';

// Measured with emscripten 3.1.6: harbor-point bit for bit; in the others 1 real in 85 differs,
// by at most 3 ulp (a Froude number: emscripten's libm is musl's, not glibc's). docs/web.md.
const MAX_ULPS = 4;

const [zev, examplesDir] = process.argv.slice(2);
const table = fieldTable();
const createZevModule = createRequire(import.meta.url)(process.env.ZEV_WEB_MODULE);

// Compares two records field by field (the fields of the record in zev.h; the results file's
// other keys, such as "parent", are the project's); returns the largest distance in ulps.
function compareRecord(got, want, where, record) {
  let worst = { ulps: 0 }, differing = 0, reals = 0;
  const walk = (g, w, path, name) => {
    if (name) {
      for (const f of table.records[name].fields.filter((x) => !x.name.startsWith('reserved'))) {
        assert.ok(f.name in w, `${path}.${f.name} is in the command's results`);
        walk(g[f.name], w[f.name], `${path}.${f.name}`, table.records[f.ctype] ? f.ctype : null);
      }
      return;
    }
    if (Array.isArray(w)) { w.forEach((x, i) => walk(g[i], x, `${path}[${i}]`)); return; }
    assert.equal(typeof g, 'number', `${path} is a number`);
    const d = ulps(g, w);
    ++reals;
    if (d) ++differing;
    if (d > worst.ulps) worst = { ulps: d, where: `${path}: ${g} (WebAssembly) vs ${w} (zev design)` };
  };
  walk(got, want, where, record);
  return { ...worst, differing, reals };
}

const module = await createZevModule();
const session = new Session(module, table);

for (const name of exampleNames(examplesDir)) {
  test(`${name}: the WebAssembly build designs it as the zev command does`, async () => {
    const scratch = mkdtempSync(join(tmpdir(), 'zev-web-'));
    try {
      const out = join(scratch, 'results.json');
      const cmd = spawnSync(zev, ['design', name, '--json', out], { cwd: examplesDir, encoding: 'utf8' });
      const opened = await openExample(session, examplesDir, name);
      assert.equal(opened.code, 0, opened.message && opened.message.text);
      const started = performance.now();
      const design = session.design();
      const ms = performance.now() - started;
      assert.equal(design.code, cmd.status, `result class (command said: ${cmd.stderr.trim()})`);
      if (cmd.status !== 0) {
        const line = cmd.stderr.trim().split('\n').filter((l) => !l.includes('warning')).pop();
        assert.equal(`zev: ${design.message.text}`, line);
        return;
      }
      const results = JSON.parse(readFileSync(out, 'utf8'));
      const runs = [{ elements: results.elements, system: results.system },
                    ...(results.checkStorms || [])];
      assert.equal(design.runs.length, runs.length, 'storms run');
      let worst = { ulps: 0 }, differing = 0, reals = 0;
      const note = (w) => { if (w.ulps > worst.ulps) worst = w; };
      runs.forEach((run, s) => {
        const byId = new Map(design.runs[s].records.map((r) => [r.id, r]));
        for (const want of run.elements) {
          const w = compareRecord(byId.get(want.id), want, `storm ${s} element ${want.id}`, 'ManholeSewer');
          differing += w.differing; reals += w.reals;
          note(w);
        }
        note(compareRecord(design.runs[s].system, run.system, `storm ${s} system`, 'SystemParam'));
      });
      console.log(`# ${name}: ${runs.length} storm(s), ${records(runs)} records, ${differing} of ` +
                  `${reals} reals not identical, largest difference ${worst.ulps} ulp` +
                  `${worst.where ? ` (${worst.where})` : ''}; designed in ${ms.toFixed(1)} ms`);
      assert.ok(worst.ulps <= MAX_ULPS, `every real within ${MAX_ULPS} ulp: ${worst.where}`);
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });
}

function records(runs) {
  return runs.reduce((n, r) => n + r.elements.length, 0);
}
