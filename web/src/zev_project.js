// The host library's C interface (include/zev_project.h) over the WebAssembly module: one
// Project per handle, its strings copied in and out of the module's memory as UTF-8, records read
// with the generated field table. Used by the page's worker and by the Node tests alike; nothing
// here knows a rule of a project: every check, message and output is the host library's.
import { readRecord, recordSize } from './records.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class ProjectLibrary {
  constructor(module, table) {
    this.M = module;
    this.table = table;
    this.enums = table.project;
    if (typeof module._zev_project_open_text !== 'function') {
      throw new Error('this WebAssembly build has no host library (libzevproject)');
    }
  }

  // Bytes copied into the module's memory, with a NUL after them; free() releases them.
  bytesIn(value) {
    if (value === null || value === undefined) return { address: 0, length: 0 };
    const bytes = typeof value === 'string' ? encoder.encode(value) : value;
    const address = this.M._malloc(bytes.length + 1);
    this.M.HEAPU8.set(bytes, address);
    this.M.HEAPU8[address + bytes.length] = 0;
    return { address, length: bytes.length };
  }

  scratch(size) {
    const address = this.M._malloc(size);
    this.M.HEAPU8.fill(0, address, address + size);
    return address;
  }

  withAllocations(body) {
    const taken = [];
    const take = (address) => { taken.push(address); return address; };
    try {
      return body(take);
    } finally {
      for (const a of taken) if (a) this.M._free(a);
    }
  }

  i32(address) {
    return this.M.HEAP32[address >> 2];
  }

  string(address) {
    return address ? this.M.UTF8ToString(address) : '';
  }

  version() {
    return this.string(this.M._zev_project_version());
  }

  // The project given as text (null: an empty project), with its element CSV when it has one.
  // Returns { code, project }: a handle also when refused, for its message.
  openText(text, name = null, elements = null, elementsName = null) {
    return this.withAllocations((take) => {
      const t = this.bytesIn(text), n = this.bytesIn(name);
      const e = this.bytesIn(elements), en = this.bytesIn(elementsName);
      [t, n, e, en].forEach((b) => take(b.address));
      const out = take(this.scratch(4));
      const code = this.M._zev_project_open_text(t.address, t.length, n.address, e.address,
                                                 e.length, en.address, out);
      const handle = this.i32(out);
      return { code, project: handle ? new Project(this, handle) : null };
    });
  }
}

export class Project {
  constructor(library, handle) {
    this.lib = library;
    this.M = library.M;
    this.h = handle;
  }

  close() {
    if (this.h) this.M._zev_project_close(this.h);
    this.h = 0;
  }

  // The last refusal: the line the command prints after "zev: ", and its parts.
  message() {
    const E = this.lib.enums, M = this.M, h = this.h;
    const part = (p) => this.lib.string(M._zev_project_message_part(h, p));
    const number = (p) => M._zev_project_message_number(h, p);
    return {
      text: this.lib.string(M._zev_project_message(h)),
      file: part(E.ZEV_MESSAGE_FILE),
      elementName: part(E.ZEV_MESSAGE_ELEMENT_NAME),
      field: part(E.ZEV_MESSAGE_FIELD),
      call: part(E.ZEV_MESSAGE_CALL),
      resultClass: number(E.ZEV_MESSAGE_CLASS),
      line: number(E.ZEV_MESSAGE_LINE),
      column: number(E.ZEV_MESSAGE_COLUMN),
      elementId: number(E.ZEV_MESSAGE_HAS_ELEMENT) ? number(E.ZEV_MESSAGE_ELEMENT_ID) : null,
      code: number(E.ZEV_MESSAGE_CODE),
    };
  }

  // A call's result class with the message when it is not ZEV_PROJECT_OK.
  outcomeOf(code) {
    return code === this.lib.enums.ZEV_PROJECT_OK ? { code } : { code, message: this.message() };
  }

  withJson(fn, value) {
    const text = typeof value === 'string' ? value : JSON.stringify(value);
    return this.lib.withAllocations((take) => {
      const b = this.lib.bytesIn(text);
      take(b.address);
      return fn(b.address, b.length);
    });
  }

  check() {
    return this.outcomeOf(this.M._zev_project_check(this.h));
  }

  elementCount() {
    return this.lib.withAllocations((take) => {
      const out = take(this.lib.scratch(4));
      this.M._zev_project_element_count(this.h, out);
      return this.lib.i32(out);
    });
  }

  // The element's entry as the project file gives it (its own keys, JSON text).
  elementText(index) {
    return this.lib.string(this.M._zev_project_element_text(this.h, index));
  }

  // The element's record as given, as its bytes, and the id it drains to.
  elementBytes(index) {
    const size = recordSize(this.lib.table, 'ManholeSewer');
    return this.lib.withAllocations((take) => {
      const record = take(this.lib.scratch(size));
      const parent = take(this.lib.scratch(4));
      const code = this.M._zev_project_element(this.h, index, record, parent);
      if (code) throw new Error(`zev_project_element(${index}): ${code}`);
      return { bytes: this.M.HEAPU8.slice(record, record + size), parentId: this.lib.i32(parent) };
    });
  }

  // The element's record as given (results zero) and the id it drains to (0: the outfall).
  element(index) {
    const table = this.lib.table;
    return this.lib.withAllocations((take) => {
      const record = take(this.lib.scratch(recordSize(table, 'ManholeSewer')));
      const parent = take(this.lib.scratch(4));
      const code = this.M._zev_project_element(this.h, index, record, parent);
      if (code) throw new Error(`zev_project_element(${index}): ${code}`);
      return { inputs: readRecord(table, 'ManholeSewer', this.M.HEAPU8, record),
               parentId: this.lib.i32(parent) };
    });
  }

  addElement(entry) {
    return this.lib.withAllocations((take) => {
      const out = take(this.lib.scratch(4));
      const code = this.withJson((a, n) => this.M._zev_project_add_element(this.h, a, n, out), entry);
      return { ...this.outcomeOf(code), index: this.lib.i32(out) };
    });
  }

  setElement(index, fields) {
    return this.outcomeOf(
      this.withJson((a, n) => this.M._zev_project_set_element(this.h, index, a, n), fields));
  }

  removeElement(index) {
    return this.outcomeOf(this.M._zev_project_remove_element(this.h, index));
  }

  update(fields) {
    return this.outcomeOf(this.withJson((a, n) => this.M._zev_project_update(this.h, a, n), fields));
  }

  system() {
    const table = this.lib.table;
    return this.lib.withAllocations((take) => {
      const block = take(this.lib.scratch(recordSize(table, 'SystemParam')));
      this.M._zev_project_system(this.h, block);
      return readRecord(table, 'SystemParam', this.M.HEAPU8, block);
    });
  }

  // The storms, the design storm first; [] for a project whose one storm is its parameter block.
  storms() {
    return this.lib.withAllocations((take) => {
      const out = take(this.lib.scratch(4));
      this.M._zev_project_storm_count(this.h, out);
      const count = this.lib.i32(out);
      const storms = [];
      for (let s = 0; s < count; ++s) {
        this.M._zev_project_storm_return_period(this.h, s, out);
        storms.push({ name: this.lib.string(this.M._zev_project_storm_name(this.h, s)),
                      returnPeriod: this.lib.i32(out) });
      }
      return storms;
    });
  }

  design() {
    return this.outcomeOf(this.M._zev_project_design(this.h));
  }

  suggest() {
    return this.outcomeOf(this.M._zev_project_suggest(this.h));
  }

  // After a design: how the storm's run ended, or null for a storm that was not run.
  outcome(storm) {
    return this.lib.withAllocations((take) => {
      const code = take(this.lib.scratch(4)), stopped = take(this.lib.scratch(4));
      if (this.M._zev_project_outcome(this.h, storm, code, stopped)) return null;
      return { code: this.lib.i32(code), stoppedAt: this.lib.i32(stopped) };
    });
  }

  result(storm, index) {
    const table = this.lib.table;
    return this.lib.withAllocations((take) => {
      const record = take(this.lib.scratch(recordSize(table, 'ManholeSewer')));
      if (this.M._zev_project_result(this.h, storm, index, record)) return null;
      return readRecord(table, 'ManholeSewer', this.M.HEAPU8, record);
    });
  }

  // The raw bytes of a record after a storm's run, for comparisons to the bit.
  resultBytes(storm, index) {
    const size = recordSize(this.lib.table, 'ManholeSewer');
    return this.lib.withAllocations((take) => {
      const record = take(this.lib.scratch(size));
      if (this.M._zev_project_result(this.h, storm, index, record)) return null;
      return this.M.HEAPU8.slice(record, record + size);
    });
  }

  resultSystem(storm) {
    const table = this.lib.table;
    return this.lib.withAllocations((take) => {
      const block = take(this.lib.scratch(recordSize(table, 'SystemParam')));
      if (this.M._zev_project_result_system(this.h, storm, block)) return null;
      return readRecord(table, 'SystemParam', this.M.HEAPU8, block);
    });
  }

  setProfile(from = null, width = 0, height = 0) {
    return this.lib.withAllocations((take) => {
      const f = this.lib.bytesIn(from);
      take(f.address);
      return this.outcomeOf(this.M._zev_project_set_profile(this.h, f.address, width, height));
    });
  }

  // Outputs to buffers, written together: { code, message?, outputs: [Uint8Array per kind] }.
  write(kinds) {
    for (const kind of kinds) {
      const code = this.M._zev_project_add_output(this.h, kind, 0, 0);
      if (code) return { ...this.outcomeOf(code), outputs: [] };
    }
    const written = this.outcomeOf(this.M._zev_project_write(this.h));
    const outputs = kinds.map((_, i) => this.lib.withAllocations((take) => {
      const bytes = take(this.lib.scratch(4)), size = take(this.lib.scratch(4));
      if (this.M._zev_project_output(this.h, i, bytes, size)) return null;
      const at = this.lib.i32(bytes);
      return this.M.HEAPU8.slice(at, at + (this.M.HEAPU32[size >> 2]));
    }));
    return { ...written, outputs };
  }

  writeText(kind) {
    const w = this.write([kind]);
    return { ...w, text: w.outputs[0] ? decoder.decode(w.outputs[0]) : null };
  }
}
