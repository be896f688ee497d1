// The page: one project at a time, held by the host library in the worker. The page keeps the
// project file's text after every edit (the host library writes it) for undo, redo and autosave,
// and shows what the worker sends back: elements, messages, records and the host's own tables.
import { h, clear, download } from './dom.js';
import { renderElements } from './elements_table.js';
import { virtualGrid } from './virtual_grid.js';
import { renderPlan } from './plan.js';
import { renderProfile, farthest } from './profile.js';
import { parseCsv } from './csv.js';
import { inputFields } from './records.js';
import { withInputs, withRecords } from './session.js';
import { fields, examples, workerSource } from 'zev:embedded';

const AUTOSAVE = 'zev.project';
const $ = (id) => document.getElementById(id);

// ---- The worker ---------------------------------------------------------------------------------
const worker = new Worker(URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' })));
let nextRequest = 1;
const pending = new Map();
worker.onmessage = ({ data }) => {
  const p = pending.get(data.id);
  if (data.progress) { if (p.onProgress) p.onProgress(data.progress); return; }
  pending.delete(data.id);
  const r = data.result;
  if (r && r.snapshot) withInputs(fields, r.snapshot);
  if (r && r.changed) withInputs(fields, r.changed.element);
  if (data.ok) p.resolve(data.result); else p.reject(new Error(data.error));
};
function call(op, args, onProgress = null) {
  return new Promise((resolve, reject) => {
    const id = nextRequest++;
    pending.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, op, args });
  });
}

// A long call: its stage and the seconds since it began in the message bar, kept up to date
// while the worker runs it (the page itself stays free to scroll and read).
async function busyCall(what, op, args) {
  const t0 = performance.now();
  let stage = what;
  const show = () => setMessage(`${stage}… ${((performance.now() - t0) / 1000).toFixed(1)} s`, 'busy');
  show();
  const timer = setInterval(show, 200);
  state.busy = true;
  for (const id of ['design', 'suggest']) $(id).disabled = true;
  try {
    return await call(op, args, (p) => {
      stage = p.total > 1000 ? `${p.stage} (${p.total.toLocaleString('en')} elements)` : p.stage;
      show();
    });
  } finally {
    clearInterval(timer);
    state.busy = false;
    window.zevPage.timings[op] = (performance.now() - t0) / 1000;
    for (const id of ['design', 'suggest']) $(id).disabled = !state.snapshot;
  }
}

// ---- State --------------------------------------------------------------------------------------
const state = {
  file: null,       // { text, name, elements, elementsName }: what was opened, as last saved
  snapshot: null,   // the project as the host library holds it
  selected: null,   // index of the selected element
  mark: null,       // { index, field, text, typed }: the cell a refusal names
  design: null,     // the last design's runs and tables
  suggestion: null,
  adding: false,
  tab: 'elements',
  busy: false,
};
const history = { past: [], future: [] };
window.zevPage = { state, call, ready: null, timings: {} };
let planView = null;   // the plan as drawn: redrawn when the project is opened or reshaped
let gridView = null;   // the elements table in view

function setMessage(text, kind = 'info', parts = null) {
  const bar = $('message');
  clear(bar).append(h('span', { id: 'message-text', text: text || '' }));
  bar.className = `message ${kind}`;
  if (parts) bar.append(parts);
}

// The parts of a host library's message, each named: where in which file, which element, which
// field, which analysis.
function messageParts(m) {
  const items = [['file', m.file], ['line', m.line > 0 ? m.line : null],
                 ['column', m.column > 0 ? m.column : null],
                 ['element', m.elementId !== null && m.elementId !== undefined
                   ? `${m.elementId}${m.elementName ? ` "${m.elementName}"` : ''}` : null],
                 ['field', m.field], ['analysis', m.call]].filter(([, v]) => v !== null && v !== '' && v !== undefined);
  if (!items.length) return null;
  return h('dl', { class: 'parts', id: 'message-parts' },
    items.flatMap(([k, v]) => [h('dt', { text: k }), h('dd', { dataset: { part: k }, text: String(v) })]));
}

// A refusal of the open project (an edit, a check, a design): its message and the cell it names.
// A refused file to open names no cell of the open project: inOpenProject false.
function refusal(r, inOpenProject = true) {
  const m = r.message || {};
  setMessage(`zev: ${m.text || 'refused'}`, 'error', messageParts(m));
  let index = null;
  if (inOpenProject && m.elementId !== null && m.elementId !== undefined && state.snapshot) {
    index = state.snapshot.elements.findIndex((e) => e.entry.id === m.elementId);
    if (index < 0) index = null;
  }
  return { index, field: m.field || null, text: m.text };
}

// The file state after an edit or an open: the project file as the host library writes it.
function fileOf(snapshot, previous) {
  const text = snapshot.projectText;
  let inline = true, title = null;
  try {
    const project = JSON.parse(text);
    inline = !('elementsCsv' in project);
    title = project.title || null;
  } catch { /* shown as the host gives it */ }
  return { text, name: previous.name, title,
           elements: inline ? null : previous.elements, elementsName: inline ? null : previous.elementsName };
}

// false where the browser keeps no copy (storage off, or the project larger than it allows)
function autosave() {
  try {
    localStorage.setItem(AUTOSAVE, JSON.stringify(state.file));
    state.autosaved = true;
  } catch {
    try { localStorage.removeItem(AUTOSAVE); } catch { /* storage off */ }
    state.autosaved = false;
  }
  return state.autosaved;
}

async function openFile(file, { record = true, quiet = false } = {}) {
  const r = await busyCall(`opening ${file.name || 'the project'}`, 'open', file);
  if (r.code !== 0) {
    // the open project stays as it was, its table and plan too
    refusal(r, false);
    return false;
  }
  if (record && state.file) { history.past.push(state.file); history.future = []; }
  state.file = fileOf(r.snapshot, file);
  state.snapshot = r.snapshot;
  state.design = null;
  state.suggestion = null;
  state.mark = null;
  if (state.selected !== null && state.selected >= r.snapshot.elements.length) state.selected = null;
  autosave();
  showCheck(quiet);
  planView = null;
  render();
  return true;
}

function showCheck(quiet) {
  const c = state.snapshot.check;
  if (c.code !== 0) { state.mark = refusal(c); return; }
  const kept = state.autosaved ? '' : ' (too large for this browser to keep: download the project file to keep it)';
  if (!quiet) setMessage(`${state.file.name}: ${state.snapshot.elements.length.toLocaleString('en')} elements; the project can be designed${kept}`);
}

async function edit(change, where = {}) {
  const r = await call('edit', change);
  if (r.code !== 0) {
    state.mark = { ...refusal(r), typed: where.typed };
    if (state.mark.index === null && where.index !== undefined) state.mark.index = where.index;
    if (!state.mark.field && where.field) state.mark.field = where.field;
    render();
    return false;
  }
  history.past.push(state.file);
  history.future = [];
  state.design = null;
  state.suggestion = null;
  state.mark = null;
  if (r.changed) {
    // one element's own values: its row and its manhole, nothing redrawn
    const { index, element } = r.changed;
    state.snapshot = { ...state.snapshot, ...r.file, elements: state.snapshot.elements };
    state.snapshot.elements[index] = element;
    state.file = fileOf(state.snapshot, state.file);
    autosave();
    showCheck(false);
    if (planView) { planView.update(index, element); planView.setStopped(null); }
    $('undo').disabled = false;
    $('redo').disabled = true;
    if (gridView && state.tab === 'elements') gridView.update({ mark: state.mark, stopped: null });
    else renderTab();
    return true;
  }
  state.file = fileOf(r.snapshot, state.file);
  state.snapshot = r.snapshot;
  autosave();
  showCheck(false);
  planView = null;
  render();
  return true;
}

async function undo() {
  if (!history.past.length) return;
  const file = history.past.pop();
  history.future.push(state.file);
  await openFile(file, { record: false });
}

async function redo() {
  if (!history.future.length) return;
  const file = history.future.pop();
  history.past.push(state.file);
  await openFile(file, { record: false });
}

async function design() {
  if (state.busy) return 1;
  const r = await busyCall('designing', 'design');
  for (const run of r.runs) withRecords(fields, run);
  state.design = r;
  if (r.code !== 0) {
    state.mark = refusal(r);
  } else {
    state.mark = null;
    setMessage(`designed: ${r.runs.map((run) => run.name || 'design storm').join(', ')}`);
  }
  if (state.tab === 'elements') state.tab = 'results';
  render();
  return r.code;
}

async function suggest() {
  const r = await busyCall('the assistant is looking for changes', 'suggest');
  state.suggestion = r;
  state.tab = 'assistant';
  if (r.code !== 0 && r.message) setMessage(`zev: ${r.message.text}`, r.revised ? 'info' : 'error');
  else setMessage('the assistant found changes with which the design completes');
  render();
}

async function applySuggestion() {
  const revised = state.suggestion && state.suggestion.revised;
  if (!revised) return;
  if (await openFile({ ...state.file, text: revised, elements: null, elementsName: null })) {
    setMessage("the assistant's changes are made (undo takes them back)");
    state.tab = 'results';
    await design();
  }
}

const DOWNLOADS = [
  ['PROJECT', 'project file', '.json', 'application/json'],
  ['JSON', 'results JSON', '-results.json', 'application/json'],
  ['CSV', 'results CSV', '-results.csv', 'text/csv'],
  ['SWMM', 'SWMM model', '.inp', 'text/plain'],
  ['REPORT_HTML', 'design report', '-report.html', 'text/html'],
];

async function save(kind) {
  const [, what, suffix, type] = DOWNLOADS.find((d) => d[0] === kind);
  const r = await call('output', { kind });
  if (r.code !== 0 || !r.bytes) { refusal(r, false); return; }
  const base = (state.file.name || 'project').replace(/\.json$/i, '');
  download(`${base}${suffix}`, r.bytes, type);
  setMessage(`${what} written: ${base}${suffix}`);
}

// ---- Views --------------------------------------------------------------------------------------
function stoppedIndex() {
  if (!state.design) return null;
  const run = state.design.runs.find((r) => r.outcome.code !== 0);
  return run && run.outcome.stoppedAt >= 0 ? run.outcome.stoppedAt : null;
}

function select(index) {
  state.selected = index;
  for (const e of document.querySelectorAll('[data-index].selected, tr.selected')) e.classList.remove('selected');
  for (const e of document.querySelectorAll(`[data-index="${index}"]`)) e.classList.add('selected');
  if (gridView) gridView.update({ selected: index }, false);
  if (state.tab === 'profile') renderTab();
}

function newElementId() {
  return state.snapshot.elements.reduce((m, e) => Math.max(m, Number(e.entry.id) || 0), 0) + 1;
}

async function addElement(at) {
  const elements = state.snapshot.elements;
  const parent = elements[state.selected ?? 0];
  const entry = { id: newElementId() };
  if (parent) {
    // the new sewer starts as a copy of the one below it (without its place and its own levels)
    for (const [k, v] of Object.entries(parent.entry)) {
      if (!['id', 'name', 'parent', 'x', 'y', 'upInvert'].includes(k)) entry[k] = v;
    }
    entry.parent = parent.entry.id;
    if (at && Number.isFinite(parent.entry.x)) {
      entry.length = Math.round(Math.hypot(at[0] - parent.entry.x, at[1] - parent.entry.y) * 10) / 10;
    }
  }
  if (at) { entry.x = Math.round(at[0] * 100) / 100; entry.y = Math.round(at[1] * 100) / 100; }
  if (await edit({ add: entry })) select(state.snapshot.elements.length - 1);
}

function render() {
  const has = !!state.snapshot;
  $('title').textContent = has ? (state.file.title || state.file.name) : 'zev';
  $('undo').disabled = !history.past.length;
  $('redo').disabled = !history.future.length;
  for (const id of ['design', 'suggest', 'add', ...DOWNLOADS.map((d) => `save-${d[0]}`)]) $(id).disabled = !has;
  $('add').classList.toggle('active', state.adding);
  for (const b of document.querySelectorAll('.tabs button')) b.classList.toggle('active', b.dataset.tab === state.tab);
  if (!has) return;
  if (!planView) {
    planView = renderPlan($('plan'), {
      snapshot: state.snapshot, selected: state.selected, stopped: stoppedIndex(), adding: state.adding,
      onSelect: select,
      onMove: (i, x, y) => edit({ set: i, fields: { x, y } }, { index: i, field: 'x' }),
      onAdd: (at) => { state.adding = false; addElement(at); },
    });
  } else {
    planView.setStopped(stoppedIndex());
    planView.setAdding(state.adding);
  }
  renderTab();
}

function renderTab() {
  const pane = clear($('pane'));
  const s = state.snapshot;
  gridView = null;
  if (state.tab === 'elements') {
    gridView = renderElements(pane, {
      table: fields, snapshot: s, selected: state.selected, mark: state.mark, stopped: stoppedIndex(),
      onEdit: (index, change, field, typed) => edit({ set: index, fields: change }, { index, field, typed }),
      onSelect: select,
      onRemove: (index) => edit({ remove: index }, { index }),
    });
    pane.addEventListener('focusin', (ev) => {
      const row = ev.target.closest('tr[data-index]');
      if (row && Number(row.dataset.index) !== state.selected) select(Number(row.dataset.index));
    });
  } else if (state.tab === 'storms') {
    renderStorms(pane);
  } else if (state.tab === 'results') {
    renderResults(pane);
  } else if (state.tab === 'profile') {
    const from = state.selected ?? farthest(s.elements);
    pane.append(h('p', { class: 'hint', text: `From ${s.elements[from].entry.name || s.elements[from].entry.id} ` +
      'down to the outfall (select a manhole in the plan or the table to choose another path).' }));
    const box = h('div', { id: 'profile' });
    pane.append(box);
    renderProfile(box, { snapshot: s, design: state.design, from });
  } else if (state.tab === 'assistant') {
    renderAssistant(pane);
  }
}

function renderStorms(pane) {
  const s = state.snapshot;
  const project = JSON.parse(state.file.text);
  const systemFields = inputFields(fields, 'SystemParam');
  pane.append(h('h3', { text: 'System parameters' }),
    h('table', { class: 'grid', id: 'system-grid' }, h('tbody', {}, systemFields.map((f) => {
      const given = project.system ? project.system[f.name] : undefined;
      const text = given === undefined ? '' : Array.isArray(given) ? given.join(', ') : String(given);
      return h('tr', {},
        h('th', { title: `${f.name}${f.unit ? ` (${f.unit})` : ''}: ${f.note}` }, f.name,
          f.unit ? h('span', { class: 'unit', text: ` ${f.unit}` }) : null),
        h('td', {}, h('input', { value: text, 'aria-label': f.name, onchange: (ev) => {
          const t = ev.target.value.trim();
          const value = t === '' ? null : f.count > 1 ? t.split(/[ ,]+/).map(Number) : Number(t);
          edit({ update: { system: { [f.name]: value } } });
        } })),
        h('td', { class: 'note', text: f.note }));
    }))));
  pane.append(h('h3', { text: 'Storms' }));
  const storms = project.storms || [];
  if (!storms.length) {
    pane.append(h('p', { class: 'hint', text: 'One storm: the intensity relation of the parameter block above. ' +
      'Add storms to design with one and check the design with the others.' }));
  }
  const keys = [...new Set(['name', 'returnPeriod', ...storms.flatMap((st) => Object.keys(st))])];
  const rows = storms.map((st, k) => h('tr', { class: s.storms[0] && s.storms[0].name === st.name ? 'design-storm' : null },
    h('th', { text: s.storms[0] && s.storms[0].name === st.name ? 'design' : 'check' }),
    keys.map((key) => h('td', {}, h('input', {
      value: st[key] === undefined ? '' : Array.isArray(st[key]) ? st[key].join(', ') : String(st[key]),
      size: 8, 'aria-label': `${key} of storm ${k + 1}`,
      onchange: (ev) => {
        const next = storms.map((x) => ({ ...x }));
        const t = ev.target.value.trim();
        if (t === '') delete next[k][key];
        else next[k][key] = /^[-+\d.]/.test(t) ? (t.includes(',') ? t.split(/[ ,]+/).map(Number) : Number(t)) : t;
        edit({ update: { storms: next } });
      } }))),
    h('td', {}, h('button', { class: 'small', text: '✕', title: 'remove this storm',
      onclick: () => edit({ update: { storms: storms.filter((_, i) => i !== k) } }) }),
      h('button', { class: 'small', text: 'design with it', title: 'size the network with this storm',
        onclick: () => edit({ update: { designStorm: st.name } }) }))));
  if (storms.length) {
    pane.append(h('table', { class: 'grid', id: 'storms-grid' },
      h('thead', {}, h('tr', {}, h('th', {}), keys.map((k) => h('th', { text: k })), h('th', {}))),
      h('tbody', {}, rows)));
  }
  pane.append(h('button', { text: 'Add a storm', onclick: () => {
    const last = storms[storms.length - 1] || {};
    const copy = { ...last, name: `storm ${storms.length + 1}` };
    edit({ update: { storms: [...storms, copy] } });
  } }));
}

function renderResults(pane) {
  const d = state.design;
  if (!d) { pane.append(h('p', { class: 'hint', text: 'Design the network to see its results.' })); return; }
  const stopped = stoppedIndex();
  const stoppedId = stopped !== null ? String(state.snapshot.elements[stopped].entry.id) : null;
  if (!d.csv) {
    pane.append(h('p', { class: 'hint', text: `No results table: zev: ${d.message ? d.message.text : 'the design was refused'}. ` +
      'The stopped element is marked in the plan; the Assistant tab proposes changes that let the design complete.' }));
  }
  if (d.csv) {
    // one line a row (the host's CSV has no line breaks within a cell), each read when shown
    if (!d.lines) d.lines = d.csv.trimEnd().split('\n');
    const head = parseCsv(d.lines[0])[0];
    virtualGrid(pane, { id: 'results-grid', className: 'grid results', columns: head.length,
      head: h('tr', {}, head.map((c) => h('th', { text: c }))), count: d.lines.length - 1,
      row: (i) => {
        const cells = parseCsv(d.lines[i + 1])[0];
        return h('tr', { class: cells[0] === stoppedId ? 'stopped' : null,
                         dataset: { id: cells[0], index: String(i) } }, cells.map((c) => h('td', { text: c })));
      } });
  }
  if (d.csv) {
    // the host library writes this text when it is first shown: a large table costs nothing until then
    const pre = h('pre', { id: 'results-text' });
    pane.append(h('details', { ontoggle: async (ev) => {
      if (!ev.target.open || pre.textContent) return;
      const r = await call('output', { kind: 'TABLE' });
      pre.textContent = r.bytes ? new TextDecoder().decode(r.bytes) : `zev: ${r.message ? r.message.text : ''}`;
    } }, h('summary', { text: 'the table as the zev command prints it' }), pre));
  }
}

function renderAssistant(pane) {
  const s = state.suggestion;
  pane.append(h('button', { id: 'suggest-again', text: 'Ask the assistant', onclick: suggest }));
  if (!s) { pane.append(h('p', { class: 'hint', text: 'Where libzev refuses a sewer, the assistant proposes the smallest change that lets the design go on.' })); return; }
  if (s.proposals) {
    // the proposals are the host's list (the first list of its answer), shown field by field
    const list = Array.isArray(s.proposals) ? s.proposals
      : Object.values(s.proposals).find(Array.isArray) || [s.proposals];
    const keys = [...new Set(list.flatMap((p) => Object.keys(p)))];
    pane.append(h('table', { class: 'grid', id: 'proposals-grid' },
      h('thead', {}, h('tr', {}, keys.map((k) => h('th', { text: k })))),
      h('tbody', {}, list.map((p) => h('tr', {}, keys.map((k) => h('td', {
        text: typeof p[k] === 'object' ? JSON.stringify(p[k]) : String(p[k] ?? '') })))))));
  }
  if (s.account) pane.append(h('pre', { id: 'assistant-text', text: s.account }));
  pane.append(h('button', { id: 'apply', text: 'Apply the changes', disabled: !s.revised, onclick: applySuggestion }));
}

// ---- Start --------------------------------------------------------------------------------------
function readFiles(list) {
  return Promise.all([...list].map((f) => f.text().then((text) => ({ name: f.name, text }))));
}

async function openPicked(files) {
  const texts = await readFiles(files);
  const json = texts.find((f) => /\.json$/i.test(f.name)) || texts[0];
  if (!json) return;
  let csvName = null;
  try { csvName = JSON.parse(json.text).elementsCsv || null; } catch { /* the host library says why */ }
  const csv = texts.find((f) => f !== json && (f.name === csvName || /\.csv$/i.test(f.name)));
  await openFile({ text: json.text, name: json.name, elements: csv ? csv.text : null,
                   elementsName: csv ? (csvName || csv.name) : null });
}

function wire() {
  // cleared once read, so that the same file chosen again opens again
  $('open').addEventListener('change', (ev) => openPicked(ev.target.files).finally(() => { ev.target.value = ''; }));
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('design').addEventListener('click', design);
  $('suggest').addEventListener('click', suggest);
  $('add').addEventListener('click', () => { state.adding = !state.adding; render(); });
  // an empty project, built element by element (the host library's own empty project)
  $('new').addEventListener('click', () => openFile({ text: null, name: 'new-project.json' }));
  const saves = $('saves');
  for (const [kind, what] of DOWNLOADS) {
    saves.append(h('button', { id: `save-${kind}`, text: what, onclick: () => save(kind) }));
  }
  const pick = $('example');
  for (const name of Object.keys(examples)) pick.append(h('option', { value: name, text: name }));
  pick.addEventListener('change', () => { if (pick.value) openExample(pick.value, false); });
  for (const b of document.querySelectorAll('.tabs button')) {
    b.addEventListener('click', () => { state.tab = b.dataset.tab; render(); });
  }
  document.addEventListener('keydown', (ev) => {
    if (!(ev.ctrlKey || ev.metaKey) || ev.target.tagName === 'INPUT') return;
    if (ev.key === 'z' && !ev.shiftKey) { ev.preventDefault(); undo(); }
    if (ev.key === 'y' || (ev.key === 'Z' && ev.shiftKey)) { ev.preventDefault(); redo(); }
  });
  for (const ev of ['dragover', 'drop']) {
    document.body.addEventListener(ev, (e) => { e.preventDefault(); if (ev === 'drop') openPicked(e.dataTransfer.files); });
  }
}

async function openExample(name, designToo) {
  const ex = examples[name];
  if (!ex) { setMessage(`no example ${name}: ${Object.keys(examples).join(', ')}`, 'error'); return; }
  const ok = await openFile({ text: ex.text, name: `${name}.json`, elements: ex.elements,
                              elementsName: ex.elementsName });
  if (ok && designToo) await design();
}

async function start() {
  wire();
  render();
  const hello = await call('hello');
  $('version').textContent = hello.version ? `libzevproject ${hello.version}` : hello.error;
  if (!hello.version) { setMessage(hello.error, 'error'); return; }
  const params = new URLSearchParams(location.hash.slice(1));
  if (params.has('example')) {
    await openExample(params.get('example'), params.has('design'));
  } else {
    let saved = null;
    try { saved = JSON.parse(localStorage.getItem(AUTOSAVE)); } catch { /* none kept */ }
    if (saved && saved.text) await openFile(saved, { record: false });
    else setMessage('Open a project file (.json, with its element CSV), or pick an example.');
  }
}

window.zevPage.ready = start();
