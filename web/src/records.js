// The library's records read out of the module's memory with the field table generated from
// include/zev.h (offsets under its 4-byte packing): one object per record, a field by its name in
// the header, an array for an array field, a nested object for a FlowState.

export function recordSize(table, name) {
  return table.records[name].size;
}

export function readRecord(table, name, heap, address) {
  const view = new DataView(heap.buffer, heap.byteOffset + address, table.records[name].size);
  return readAt(table, name, view, 0);
}

function readAt(table, name, view, base) {
  const out = {};
  for (const f of table.records[name].fields) {
    const one = (i) => {
      if (f.ctype === 'double') return view.getFloat64(base + f.offset + 8 * i, true);
      if (f.ctype === 'int32_t') return view.getInt32(base + f.offset + 4 * i, true);
      return readAt(table, f.ctype, view, base + f.offset);
    };
    out[f.name] = f.count > 1 ? Array.from({ length: f.count }, (_, i) => one(i)) : one(0);
  }
  return out;
}

// The fields of a record a host gives (not written by the analyses), reserved words left out.
export function inputFields(table, name) {
  return table.records[name].fields.filter((f) => !f.result && !f.name.startsWith('reserved'));
}

export function fieldByName(table, name, field) {
  return table.records[name].fields.find((f) => f.name === field);
}

// The records of one run kept as their bytes (a record's size each, present[i] 0 where there is
// none), each read the first time it is asked for: a large design's records cost the page
// nothing until the profile shows a few of them. Indexed and iterated as an array.
export function recordList(table, bytes, present) {
  const size = recordSize(table, 'ManholeSewer');
  const read = new Array(present.length);
  const isIndex = (k) => typeof k === 'string' && /^\d+$/.test(k) && Number(k) < present.length;
  return new Proxy(read, {
    get(target, k, receiver) {
      if (!isIndex(k)) return Reflect.get(target, k, receiver);
      const i = Number(k);
      if (!present[i]) return null;
      if (target[i] === undefined) target[i] = readRecord(table, 'ManholeSewer', bytes, i * size);
      return target[i];
    },
    has: (target, k) => isIndex(k) || Reflect.has(target, k),
  });
}
