// One open project and what the page asks of it, as plain data that crosses to the page: the
// worker's side of the protocol, and what the Node tests drive directly. Each edit goes to the
// host library as a project file's entry; what it refuses comes back with its message and parts.
import { ProjectLibrary } from './zev_project.js';

const decoder = new TextDecoder();

export class Session {
  constructor(module, table) {
    this.lib = new ProjectLibrary(module, table);
    this.E = table.project;
    this.project = null;
  }

  // What the page shows of the project: every element's entry and record, the storms, the
  // parameter block and the project file as it now stands (the state kept for undo and autosave).
  snapshot() {
    const p = this.project;
    const elements = [];
    for (let i = 0, n = p.elementCount(); i < n; ++i) {
      const { inputs, parentId } = p.element(i);
      elements.push({ entry: JSON.parse(p.elementText(i)), inputs, parentId });
    }
    const file = p.writeText(this.E.ZEV_OUTPUT_PROJECT);
    return { elements, storms: p.storms(), system: p.system(), projectText: file.text,
             check: p.check() };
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
  edit(change) {
    const p = this.project;
    let r;
    if ('set' in change) r = p.setElement(change.set, change.fields);
    else if ('add' in change) r = p.addElement(change.add);
    else if ('remove' in change) r = p.removeElement(change.remove);
    else if ('update' in change) r = p.update(change.update);
    else throw new Error(`unknown edit ${JSON.stringify(change)}`);
    return r.code === this.E.ZEV_PROJECT_OK ? { ...r, snapshot: this.snapshot() } : r;
  }

  // The design with every storm: the records of each storm that was run, how it ended, and the
  // results table as the host library writes it (CSV, units in the column names).
  design() {
    const p = this.project;
    const d = p.design();
    const names = p.storms().map((s) => s.name);
    const runs = [];
    for (let s = 0; s < Math.max(1, names.length); ++s) {
      const outcome = p.outcome(s);
      if (!outcome) break;
      const records = [];
      for (let i = 0, n = p.elementCount(); i < n; ++i) records.push(p.result(s, i));
      runs.push({ storm: s, name: names[s] || '', outcome, records, system: p.resultSystem(s) });
    }
    const csv = p.writeText(this.E.ZEV_OUTPUT_CSV);
    const table = p.writeText(this.E.ZEV_OUTPUT_TABLE);
    return { ...d, runs, csv: csv.text, table: table.text };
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
