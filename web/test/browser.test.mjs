// The page in headless Chromium, opened from disk: each shipped example designed on load and its
// results table compared with `zev design --csv`; a cell edited (a refused value marks its cell,
// an accepted one designs as the command designs the saved project); undo, autosave across a
// reload, and a manhole dragged in the plan. A screenshot of each step goes to ZEV_SCREENSHOTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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
  return spawnSync(zev, args, { cwd, encoding: 'utf8' });
}

async function openPage(hash) {
  await page.goto('about:blank');
  await page.goto(`${url}${hash}`);
  await page.evaluate(() => window.zevPage.ready);
}

async function pageTable() {
  return page.$$eval('#results-grid tr', (rows) => rows.map((r) => [...r.children].map((c) => c.textContent)));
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
      const message = await page.textContent('#message');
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
  assert.match(await page.textContent('#message'), /^zev: .*"slope"/);
  await page.screenshot({ path: join(shots, 'edit-refused.png') });

  // accepted: designed as the command designs the project the page saves
  await page.fill(cell, '0.0062');
  await page.press(cell, 'Enter');
  await page.waitForFunction(() => !document.querySelector('td.marked'));
  await page.click('#design');
  await page.waitForSelector('#results-grid');
  await page.screenshot({ path: join(shots, 'edit-designed.png') });
  const saved = await state(() => window.zevPage.state.file.text);
  const scratch = mkdtempSync(join(tmpdir(), 'zev-web-'));
  writeFileSync(join(scratch, 'edited.json'), saved);
  const cmd = command(['design', 'edited.json', '--csv', '-'], scratch);
  rmSync(scratch, { recursive: true, force: true });
  assert.equal(cmd.status, 0, cmd.stderr);
  assertSameTable(await pageTable(), parseCsv(cmd.stdout.trimEnd()), 'the edited project');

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
