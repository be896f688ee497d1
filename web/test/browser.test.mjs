// The page in headless Chromium, opened from disk: each shipped example designed on load and its
// results table compared with `zev design --csv`; a cell edited (a refused value marks its cell,
// an accepted one designs as the command designs the saved project); undo, autosave across a
// reload, and a manhole dragged in the plan. A screenshot of each step goes to ZEV_SCREENSHOTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { parseCsv } from '../src/csv.js';
import { exampleNames } from './example_files.mjs';
import { ulps } from './ulps.mjs';

// The largest difference of a real between the WebAssembly build and the command's (measured:
// 3 ulp, examples.test.mjs), seen here through the shortest digits each one prints.
const MAX_ULPS = 4;

function assertSameTable(got, want, what) {
  assert.deepEqual(got.map((r) => r.length), want.map((r) => r.length), `${what}: its shape`);
  assert.deepEqual(got[0], want[0], `${what}: its columns`);
  got.forEach((row, i) => row.forEach((cell, k) => {
    if (cell === want[i][k]) return;
    const [a, b] = [Number(cell), Number(want[i][k])];
    assert.ok(cell !== '' && Number.isFinite(a) && ulps(a, b) <= MAX_ULPS,
              `${what}: row ${i}, ${want[0][k]}: ${cell} on the page, ${want[i][k]} from zev`);
  }));
}

const [zev, examplesDir, pagePath] = process.argv.slice(2);
const shots = process.env.ZEV_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'zev-shots-'));
mkdirSync(shots, { recursive: true });
const url = pathToFileURL(pagePath).href;
const profileDir = mkdtempSync(join(tmpdir(), 'zev-chromium-'));

const context = await chromium.launchPersistentContext(profileDir, {
  executablePath: process.env.ZEV_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  chromiumSandbox: !(process.getuid && process.getuid() === 0),
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
  viewport: { width: 1400, height: 850 },
});
const page = context.pages()[0] || await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));

function command(args, cwd = examplesDir) {
  return spawnSync(zev, args, { cwd, encoding: 'utf8', maxBuffer: 1 << 30 });
}

async function openPage(hash) {
  await page.goto('about:blank');
  await page.goto(`${url}${hash}`);
  await page.evaluate(() => window.zevPage.ready);
}

// The results table as the page shows it: the grid builds only the rows in view, so it is read
// by scrolling it from top to bottom.
async function pageTable() {
  return page.evaluate(async () => {
    const box = document.querySelector('#results-grid-box');
    const head = [...box.querySelectorAll('thead th')].map((c) => c.textContent);
    const rows = new Map();
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    for (box.scrollTop = 0; ; box.scrollTop += box.clientHeight / 2) {
      await frame();
      for (const tr of box.querySelectorAll('tbody tr[data-index]')) {
        rows.set(Number(tr.dataset.index), [...tr.children].map((c) => c.textContent));
      }
      if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1) break;
    }
    return [head, ...[...rows.keys()].sort((a, b) => a - b).map((k) => rows.get(k))];
  });
}

// The command's results of the project the page holds, saved as the page saves it.
function commandTable(text, name = 'saved.json') {
  const scratch = mkdtempSync(join(tmpdir(), 'zev-web-'));
  writeFileSync(join(scratch, name), text);
  const cmd = command(['design', name, '--csv', '-'], scratch);
  rmSync(scratch, { recursive: true, force: true });
  assert.equal(cmd.status, 0, cmd.stderr);
  return parseCsv(cmd.stdout.trimEnd());
}

async function state(expression) {
  return page.evaluate(expression);
}

test.after(async () => {
  await context.close();
  rmSync(profileDir, { recursive: true, force: true });
});

test('each example designs on load as zev design does', async () => {
  for (const name of exampleNames(examplesDir)) {
    const example = name.replace(/\.json$/, '');
    await openPage(`#example=${example}&design`);
    await page.screenshot({ path: join(shots, `${example.replace('/', '-')}.png`) });
    const cmd = command(['design', name, '--csv', '-']);
    if (cmd.status !== 0) {
      const message = await page.textContent('#message-text');
      assert.equal(message, cmd.stderr.trim().split('\n').pop(), `${name}: the refusal's message`);
      continue;
    }
    assertSameTable(await pageTable(), parseCsv(cmd.stdout.trimEnd()), `${name}: the results table`);
  }
  assert.deepEqual(errors, []);
});

test('an edit is checked by the host library, designed, undone and kept across a reload', async () => {
  await openPage('#example=subdivision');
  await page.click('.tabs button[data-tab=elements]');
  const cell = '#elements-grid tr[data-id="3"] td[data-key="slope"] input';
  const before = await page.inputValue(cell);

  // refused: the message is the host library's and the cell it names is marked
  await page.fill(cell, 'steep');
  await page.press(cell, 'Enter');
  await page.waitForSelector('#elements-grid tr[data-id="3"] td.marked[data-key="slope"]');
  assert.match(await page.textContent('#message-text'), /^zev: .*"slope"/);
  await page.screenshot({ path: join(shots, 'edit-refused.png') });

  // accepted: designed as the command designs the project the page saves
  await page.fill(cell, '0.0062');
  await page.press(cell, 'Enter');
  await page.waitForFunction(() => !document.querySelector('td.marked'));
  await page.click('#design');
  await page.waitForSelector('#results-grid');
  await page.screenshot({ path: join(shots, 'edit-designed.png') });
  const saved = await state(() => window.zevPage.state.file.text);
  assertSameTable(await pageTable(), commandTable(saved), 'the edited project');

  // autosaved: a reload without an example opens the edited project
  await page.goto('about:blank');
  await page.goto(url);
  await page.evaluate(() => window.zevPage.ready);
  await page.click('.tabs button[data-tab=elements]');
  assert.equal(await page.inputValue(cell), '0.0062');

  // undo and redo go back and forth over the edit
  await openPage('#example=subdivision');
  await page.click('.tabs button[data-tab=elements]');
  await page.fill(cell, '0.0062');
  await page.press(cell, 'Enter');
  await page.waitForFunction((c) => document.querySelector(c).value === '0.0062', cell);
  await page.click('#undo');
  await page.waitForFunction(([c, v]) => document.querySelector(c).value === v, [cell, before]);
  await page.click('#redo');
  await page.waitForFunction((c) => document.querySelector(c).value === '0.0062', cell);
  assert.deepEqual(errors, []);
});

test('a manhole dragged in the plan moves in the project', async () => {
  await openPage('#example=cedar-hollow-plan');
  const node = '#plan-svg .manhole[data-id="5"]';
  const start = await state(() => window.zevPage.state.snapshot.elements.find((e) => e.entry.id === 5).entry);
  const box = await page.locator(`${node} circle`).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2 + 40, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction((x) => window.zevPage.state.snapshot.elements
    .find((e) => e.entry.id === 5).entry.x !== x, start.x);
  const moved = await state(() => window.zevPage.state.snapshot.elements.find((e) => e.entry.id === 5).entry);
  assert.ok(moved.x > start.x && moved.y < start.y, `east and south: ${JSON.stringify([start, moved])}`);
  await page.screenshot({ path: join(shots, 'manhole-moved.png') });
  assert.deepEqual(errors, []);
});

test("the assistant's changes let the refused example design clean", async () => {
  await openPage('#example=refused/subdivision-first-layout&design');
  assert.equal(await page.$('#results-grid'), null, 'the first layout is refused');
  assert.ok(await page.$('#plan-svg .manhole.stopped'), 'its stopped manhole is marked in the plan');
  await page.click('#suggest');
  await page.waitForSelector('#apply:not([disabled])');
  await page.screenshot({ path: join(shots, 'assistant-proposal.png') });
  await page.click('#apply');
  await page.waitForSelector('#results-grid');
  assert.equal(await page.$('#plan-svg .stopped'), null, 'nothing stopped once the changes are made');
  assert.match(await page.textContent('#message-text'), /^designed: /);
  await page.screenshot({ path: join(shots, 'assistant-applied.png') });
  assertSameTable(await pageTable(), commandTable(await state(() => window.zevPage.state.file.text)),
                  'the revised layout');
  assert.deepEqual(errors, []);
});

test('a project saved to a file opens again as it was saved', async () => {
  await openPage('#example=subdivision');
  await page.click('.tabs button[data-tab=elements]');
  const cell = '#elements-grid tr[data-id="5"] td[data-key="length"] input';
  await page.fill(cell, '333');
  await page.press(cell, 'Enter');
  await page.waitForFunction(() => window.zevPage.state.file.text.includes('333'));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-PROJECT')]);
  const scratch = mkdtempSync(join(tmpdir(), 'zev-web-'));
  const file = join(scratch, download.suggestedFilename());
  await download.saveAs(file);
  assert.equal(readFileSync(file, 'utf8'), await state(() => window.zevPage.state.file.text));

  await openPage('#example=cedar-hollow-plan');
  await page.setInputFiles('#open', file);
  await page.waitForFunction(() => window.zevPage.state.file.text.includes('333'));
  await page.click('.tabs button[data-tab=elements]');
  assert.equal(await page.inputValue(cell), '333');
  await page.click('#design');
  await page.waitForSelector('#results-grid');
  assertSameTable(await pageTable(), commandTable(readFileSync(file, 'utf8')), 'the saved file');
  rmSync(scratch, { recursive: true, force: true });
  assert.deepEqual(errors, []);
});

// A file the host library refuses to open: the page shows the command's own message and its
// parts, and the open project, its table and its plan stay as they were.
async function openRefused(name, text, want) {
  const before = await state(() => window.zevPage.state.file.text);
  await page.evaluate(() => { window.planBefore = document.querySelector('#plan-svg'); });
  await page.setInputFiles('#open', { name, mimeType: 'application/json', buffer: Buffer.from(text) });
  await page.waitForSelector('.message.error');
  const scratch = mkdtempSync(join(tmpdir(), 'zev-web-'));
  writeFileSync(join(scratch, name), text);
  const cmd = command(['check', name], scratch);
  rmSync(scratch, { recursive: true, force: true });
  assert.equal(cmd.status, 1);
  assert.equal(await page.textContent('#message-text'),
               cmd.stderr.trim().split('\n').pop(), `${name}: the command's message`);
  const parts = Object.fromEntries(await page.$$eval('#message-parts dd',
    (dd) => dd.map((d) => [d.dataset.part, d.textContent])));
  for (const [k, v] of Object.entries(want)) assert.equal(parts[k], v, `${name}: its ${k}`);
  assert.equal(await state(() => window.zevPage.state.file.text), before, `${name}: the open project kept`);
  assert.ok(await page.evaluate(() => document.querySelector('#plan-svg') === window.planBefore),
            `${name}: the plan kept`);
  assert.equal(await page.$('td.marked'), null, `${name}: no cell of the open project marked`);
}

test('a file that is not JSON, or that the rules refuse, leaves the open project as it was', async () => {
  await openPage('#example=subdivision');
  await page.click('.tabs button[data-tab=elements]');
  await openRefused('not-json.json', '{"title": "x",\n "elements": [oops]}\n',
                    { file: 'not-json.json', line: '2', column: '15' });
  await page.screenshot({ path: join(shots, 'refused-not-json.png') });

  const project = JSON.parse(readFileSync(join(examplesDir, 'subdivision.json'), 'utf8'));
  project.elements[3].length = -5;
  await openRefused('negative-length.json', JSON.stringify(project, null, 1),
                    { file: 'negative-length.json', field: 'length',
                      element: String(project.elements[3].id) + (project.elements[3].name ? ` "${project.elements[3].name}"` : '') });
  await page.screenshot({ path: join(shots, 'refused-rules.png') });
  assert.deepEqual(errors, []);
});

// The command benchmark's generated network: chains of sewers to one outfall.
function generated(chains, sewers) {
  const folder = mkdtempSync(join(tmpdir(), 'zev-web-big-'));
  const bench = join(dirname(zev), 'zev_command_bench');
  const r = spawnSync(bench, ['--project-only', '1', '--chains', String(chains), '--sewers', String(sewers),
                              '--folder', folder], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return { folder, file: join(folder, 'chains.json') };
}

// The main thread's longest pause between two frames while `body` runs.
async function longestFrameGap(body) {
  await page.evaluate(() => {
    window.frameGap = { last: performance.now(), max: 0, on: true };
    const tick = (t) => {
      const g = window.frameGap;
      g.max = Math.max(g.max, t - g.last);
      g.last = t;
      if (g.on) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await body();
  return page.evaluate(() => { window.frameGap.on = false; return window.frameGap.max; });
}

test('a project of 100,000 elements: the page stays responsive', async () => {
  const big = generated(1000, 100);
  await openPage('#example=subdivision');
  const t0 = Date.now();
  await page.setInputFiles('#open', big.file);
  await page.waitForFunction(() => window.zevPage.state.snapshot.elements.length > 100000 - 10, null,
                             { timeout: 120000 });
  const openSeconds = (Date.now() - t0) / 1000;
  await page.click('.tabs button[data-tab=elements]');
  const rowsBuilt = await page.$$eval('#elements-grid tbody tr[data-index]', (r) => r.length);
  assert.ok(rowsBuilt < 200, `the table builds the rows in view, not ${rowsBuilt}`);
  await page.screenshot({ path: join(shots, 'large-opened.png') });

  // the design runs in the worker: frames go on, and the message says what it is at
  const stages = [];
  const gap = await longestFrameGap(async () => {
    await page.click('#design');
    while (await state(() => window.zevPage.state.busy)) {
      stages.push(await page.textContent('#message-text'));
      await page.waitForTimeout(250);
    }
  });
  assert.ok(stages.some((m) => /designing.*\d s/.test(m)), `progress shown: ${stages.slice(0, 3)}`);
  await page.waitForSelector('#results-grid');
  const designSeconds = await state(() => window.zevPage.timings.design);
  await page.screenshot({ path: join(shots, 'large-designed.png') });

  // an edit far down the table: its row and its manhole change, the plan is not drawn again
  await page.click('.tabs button[data-tab=elements]');
  await page.evaluate(() => { window.planBefore = document.querySelector('#plan-svg'); });
  await page.evaluate(() => { document.querySelector('#elements-grid-box').scrollTop = 1e9; });
  await page.waitForFunction(() => document.querySelector('#elements-grid tr[data-id="100000"]'));
  const cell = '#elements-grid tr[data-id="100000"] td[data-key="length"] input';
  const e0 = Date.now();
  await page.fill(cell, '210');
  await page.press(cell, 'Enter');
  await page.waitForFunction(() => window.zevPage.state.snapshot.elements
    .find((e) => e.entry.id === 100000).entry.length === 210,
                             null, { timeout: 60000 });
  const editSeconds = (Date.now() - e0) / 1000;
  assert.ok(await page.evaluate(() => document.querySelector('#plan-svg') === window.planBefore),
            'the plan kept its drawing across the edit');
  await page.screenshot({ path: join(shots, 'large-edited.png') });
  console.log(`# 100,000 elements: opened in ${openSeconds.toFixed(1)} s, designed in ` +
              `${designSeconds.toFixed(1)} s (longest frame gap ${Math.round(gap)} ms), an edit in ` +
              `${editSeconds.toFixed(2)} s`);
  // generous: a frame gap of a whole second would be a page that has stopped answering
  assert.ok(gap < 1500, `the longest pause of the page while it designed: ${Math.round(gap)} ms`);
  rmSync(big.folder, { recursive: true, force: true });
  assert.deepEqual(errors, []);
});

test('a 10,000-element project designs in the page close to the command', async () => {
  const ten = generated(100, 100);
  const native = [];
  for (let k = 0; k < 3; ++k) {
    const t0 = process.hrtime.bigint();
    const r = command(['design', 'chains.json', '--csv', '-'], ten.folder);
    native.push(Number(process.hrtime.bigint() - t0) / 1e9);
    assert.equal(r.status, 0, r.stderr);
  }
  await openPage('#example=subdivision');
  await page.setInputFiles('#open', ten.file);
  await page.waitForFunction(() => window.zevPage.state.snapshot.elements.length > 10000, null, { timeout: 60000 });
  const inPage = [];
  for (let k = 0; k < 3; ++k) {
    // opened again each time: a design of a project unchanged since the last is not run again
    const t0 = Date.now();
    await page.setInputFiles('#open', ten.file);
    await page.waitForFunction(() => !window.zevPage.state.busy && !window.zevPage.state.design);
    const opened = (Date.now() - t0) / 1000;
    await page.click('#design');
    await page.waitForFunction(() => !window.zevPage.state.busy && document.querySelector('#results-grid'));
    inPage.push({ opened, shown: await state(() => window.zevPage.timings.design),
                  worker: await state(() => window.zevPage.state.design.seconds) });
  }
  const best = (xs) => Math.min(...xs);
  const nativeBest = best(native);
  const shown = best(inPage.map((x) => x.shown));
  const w = inPage.reduce((a, b) => (a.shown < b.shown ? a : b)).worker;
  console.log(`# 10,000 elements: zev design --csv ${nativeBest.toFixed(3)} s; the page ${shown.toFixed(3)} s ` +
              `from the click to the table (${(shown / nativeBest).toFixed(2)} x), in the worker: design ` +
              `${w.design.toFixed(3)} s, records ${w.records.toFixed(3)} s, tables ${w.tables.toFixed(3)} s; ` +
              `opening the file ${best(inPage.map((x) => x.opened)).toFixed(3)} s`);
  writeFileSync(join(shots, 'speed.json'), JSON.stringify({ native, inPage }, null, 1));
  // the figures go to docs/benchmarks.md; this bound only catches a page many times slower
  assert.ok(shown < 10 * nativeBest + 1, `the page ${shown} s, the command ${nativeBest} s`);
  rmSync(ten.folder, { recursive: true, force: true });
  assert.deepEqual(errors, []);
});
