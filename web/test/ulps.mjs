// Distances in units in the last place between doubles, and the records' fields read from bytes
// with the field table generated from include/zev.h.
import { readFileSync } from 'node:fs';

export function fieldTable() {
  return JSON.parse(readFileSync(process.env.ZEV_FIELD_TABLE, 'utf8'));
}

// The doubles in order of their bit patterns, so that neighbours differ by one.
function ordered(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  const bits = view.getBigInt64(0);
  return bits < 0n ? -(bits & 0x7fffffffffffffffn) : bits;
}

export function ulps(a, b) {
  if (Number.isNaN(a) || Number.isNaN(b)) return Number.isNaN(a) && Number.isNaN(b) ? 0 : Infinity;
  const d = ordered(a) - ordered(b);
  return Number(d < 0n ? -d : d);
}

// Every scalar of a record as [path, value, C type], FlowState members as "state.member".
export function scalars(table, record, bytes, base = 0, prefix = '') {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out = [];
  for (const f of table.records[record].fields) {
    for (let i = 0; i < f.count; ++i) {
      const name = prefix + f.name + (f.count > 1 ? `[${i}]` : '');
      if (f.ctype === 'double') out.push([name, view.getFloat64(base + f.offset + 8 * i, true), 'double']);
      else if (f.ctype === 'int32_t') out.push([name, view.getInt32(base + f.offset + 4 * i, true), 'int32_t']);
      else out.push(...scalars(table, f.ctype, bytes, base + f.offset, name + '.'));
    }
  }
  return out;
}
