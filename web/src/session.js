// One open project and what the page asks of it, as plain data that crosses to the page: the
// worker's side of the protocol, and what the Node tests drive directly. Each edit goes to the
// host library as a project file's entry; what it refuses comes back with its message and parts.
import { ProjectLibrary } from './zev_project.js';
import { recordList, recordSize } from './records.js';

const decoder = new TextDecoder();

export class Session {
  constructor(module, table) {
    this.lib = new ProjectLibrary(module, table);
    this.E = table.project;
    this.project = null;
  }

  // What the page shows of the project: every element's entry and record, the storms, the
  // parameter block and the project file as it now stands (the state kept for undo and autosave).
  // Each element's record crosses as bytes, all in one block, and is read where it is asked for
  // (element.inputs, see withInputs).
  snapshot() {
    const p = this.project;
    const n = p.elementCount();
    const size = recordSize(this.lib.table, 'ManholeSewer');
    const inputBytes = new Uint8Array(n * size);
    const elements = [];
    for (let i = 0; i < n; ++i) {
      const { bytes, parentId } = p.elementBytes(i);
      inputBytes.set(bytes, i * size);
      elements.push({ entry: JSON.parse(p.elementText(i)), parentId });
    }
    return withInputs(this.lib.table, { elements, inputBytes, ...this.fileState() });
  }

  elementAt(i) {
    const { bytes, parentId } = this.project.elementBytes(i);
    return withInputs(this.lib.table, { entry: JSON.parse(this.project.elementText(i)), parentId,
                                        inputBytes: bytes });
  }

  fileState() {
    const p = this.project;
    const file = p.writeText(this.E.ZEV_OUTPUT_PROJECT);
    return { storms: p.storms(), system: p.system(), projectText: file.text, check: p.check() };
  }

  // Opens project text (and its element CSV); a refused project leaves the open one as it was.
  open({ text, name = null, elements = null, elementsName = null }) {
    const { code, project } = this.lib.openText(text, name, elements, elementsName);
    if (code !== this.E.ZEV_PROJECT_OK) {
      const message = project ? project.message() : { text: 'out of memory' };
      if (project) project.close();
      return { code, message };
    }
    if (this.project) this.project.close();
    this.project = project;
    return { code, snapshot: this.snapshot() };
  }

  // One edit: { set: index, fields } | { add: entry } | { remove: index } | { update: fields }.
  // A change of one element's own values answers with that element alone ({ changed }) and the
  // file as it now stands; the page updates that row and that manhole. Any other, a snapshot.
  edit(change) {
    const p = this.project;
    let r;
    if ('set' in change) r = p.setElement(change.set, change.fields);
    else if ('add' in change) r = p.addElement(change.add);
    else if ('remove' in change) r = p.removeElement(change.remove);
    else if ('update' in change) r = p.update(change.update);
    else throw new Error(`unknown edit ${JSON.stringify(change)}`);
    if (r.code !== this.E.ZEV_PROJECT_OK) return r;
    if ('set' in change && !('id' in change.fields) && !('parent' in change.fields)) {
      return { ...r, changed: { index: change.set, element: this.elementAt(change.set) },
               file: this.fileState() };
    }
    return { ...r, snapshot: this.snapshot() };
  }

  // The design with every storm: the records of each storm that was run, how it ended, and the
  // results table as the host library writes it (CSV, units in the column names; the fixed-width
  // table is output('TABLE')).
  // progress(stage, done, total) is told each stage as it starts.
  design(progress = () => {}) {
    const p = this.project;
    const n = p.elementCount();
    progress('designing', 0, n);
    const clock = () => performance.now() / 1000;
    const t0 = clock();
    const d = p.design();
    const t1 = clock();
    const names = p.storms().map((s) => s.name);
    const runs = [];
    for (let s = 0; s < Math.max(1, names.length); ++s) {
      const outcome = p.outcome(s);
      if (!outcome) break;
      progress(`reading the records of ${names[s] || 'the design storm'}`, s, names.length || 1);
      // the records as their bytes, one block that crosses to the page without a copy
      const size = recordSize(this.lib.table, 'ManholeSewer');
      const recordBytes = new Uint8Array(n * size), present = new Uint8Array(n);
      for (let i = 0; i < n; ++i) {
        const b = p.resultBytes(s, i);
        if (b) { recordBytes.set(b, i * size); present[i] = 1; }
      }
      runs.push(withRecords(this.lib.table, { storm: s, name: names[s] || '', outcome, recordBytes,
                                              present, system: p.resultSystem(s) }));
    }
    progress('writing the results table', n, n);
    const t2 = clock();
    const csv = p.writeText(this.E.ZEV_OUTPUT_CSV);
    // seconds of each stage: the design itself, reading its records, writing its tables
    const seconds = { design: t1 - t0, records: t2 - t1, tables: clock() - t2 };
    return { ...d, runs, csv: csv.text, seconds };
  }

  // The assistant: its account, its proposals as fields and the project with them made.
  suggest() {
    const p = this.project;
    const s = p.suggest();
    const E = this.E;
    const w = p.write([E.ZEV_OUTPUT_SUGGESTIONS, E.ZEV_OUTPUT_SUGGESTIONS_JSON,
                       E.ZEV_OUTPUT_REVISED_PROJECT]);
    const text = (i) => (w.outputs[i] ? decoder.decode(w.outputs[i]) : null);
    return { ...s, account: text(0), proposals: text(1) ? JSON.parse(text(1)) : null,
             revised: text(2), writeMessage: w.message };
  }

  // A file the host library writes, by the name of its kind (ZEV_OUTPUT_<kind>).
  output(kind, profileFrom = null) {
    const p = this.project;
    if (profileFrom !== null) p.setProfile(profileFrom);
    const w = p.write([this.E[`ZEV_OUTPUT_${kind}`]]);
    return { code: w.code, message: w.message, bytes: w.outputs[0] };
  }
}

// The elements' records as given, element.inputs, read from the bytes of a snapshot (or of one
// element) as they are asked for; like withRecords, given again on the page's side.
export function withInputs(table, holder) {
  const count = holder.inputBytes.length / recordSize(table, 'ManholeSewer');
  const list = recordList(table, holder.inputBytes, new Uint8Array(count).fill(1));
  const one = (element, i) => Object.defineProperty(element, 'inputs',
    { get: () => list[i], enumerable: false, configurable: true });
  if (holder.elements) holder.elements.forEach(one);
  else one(holder, 0);
  return holder;
}

// A run's records read from its bytes as they are asked for (run.records[i]); a property that
// stays behind when the run is posted to the page, which gives the run its own.
export function withRecords(table, run) {
  const records = recordList(table, run.recordBytes, run.present);
  Object.defineProperty(run, 'records', { value: records, enumerable: false, configurable: true });
  return run;
}
