// The elements table: one row per element, one column per key a project file's entry may give,
// each cell the value as the entry gives it (blank: not given). A change goes to the host
// library as that key of the entry; a refusal marks the cell its message names.
import { h, clear } from './dom.js';
import { inputFields } from './records.js';
import { virtualGrid } from './virtual_grid.js';

// The entry's keys that are not ManholeSewer fields: the project file's own (docs/project-files.md).
const ENTRY_KEYS = {
  name: { unit: '', note: 'label of the manhole, such as "MH 1-6"' },
  parent: { unit: '', note: 'id of the element it drains to (none: the outfall)' },
  x: { unit: 'ft', note: 'plan coordinate, easting' },
  y: { unit: 'ft', note: 'plan coordinate, northing' },
  soilGroup: { unit: '', note: 'hydrologic soil group, A to D, instead of overlandCoeff' },
  imperviousness: { unit: '%', note: 'percent impervious, with soilGroup' },
};

export function columns(table, elements) {
  const record = inputFields(table, 'ManholeSewer');
  const cols = [{ key: 'id', ...record.find((f) => f.name === 'id') },
                ...['name', 'parent', 'x', 'y'].map((key) => ({ key, ...ENTRY_KEYS[key] })),
                ...record.filter((f) => f.name !== 'id').map((f) => ({ key: f.name, ...f })),
                ...['soilGroup', 'imperviousness'].map((key) => ({ key, ...ENTRY_KEYS[key] }))];
  // any other key an entry gives is shown too, after these
  const known = new Set(cols.map((c) => c.key));
  for (const e of elements) {
    for (const key of Object.keys(e.entry)) {
      if (!known.has(key)) { known.add(key); cols.push({ key, unit: '', note: '' }); }
    }
  }
  return cols;
}

export function headTitle(c) {
  return `${c.key}${c.unit ? ` (${c.unit})` : ''}${c.note ? `: ${c.note}` : ''}`;
}

// The text of a cell as a JSON value: blank removes the key, a number is a number.
export function cellValue(text) {
  const t = text.trim();
  if (t === '') return null;
  if (/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t)) return Number(t);
  return t;
}

// Up to this many elements the parent is picked from a list; above it, typed as an id.
const PICK_PARENT = 300;

// Returns the grid: refresh() after an edit rebuilds only the rows in view.
export function renderElements(container, { table, snapshot, selected, mark, stopped, onEdit,
                                            onSelect, onRemove }) {
  clear(container);
  const elements = snapshot.elements;
  const cols = columns(table, elements);
  const view = { selected, mark, stopped };
  const head = h('tr', {}, h('th', { class: 'rowhead', text: '#' }),
    cols.map((c) => h('th', { title: headTitle(c), dataset: { key: c.key } },
      c.key, c.unit ? h('span', { class: 'unit', text: ` ${c.unit}` }) : null)),
    h('th', {}));
  const row = (index) => {
    const e = elements[index];
    const { selected: sel, mark: mk, stopped: stop } = view;
    const id = e.entry.id;
    const cls = [index === sel ? 'selected' : '', stop === index ? 'stopped' : '',
                 mk && mk.index === index ? 'marked' : ''].join(' ').trim();
    const cells = cols.map((c) => {
      const marked = mk && mk.index === index && mk.field === c.key;
      const given = e.entry[c.key];
      let control;
      if (c.key === 'parent' && elements.length <= PICK_PARENT) {
        control = h('select', {
          'aria-label': `parent of ${id}`,
          onchange: (ev) => onEdit(index, { parent: cellValue(ev.target.value) }, c.key),
        }, h('option', { value: '', text: '(outfall)' }),
        elements.filter((o) => o !== e).map((o) => h('option', {
          value: String(o.entry.id), selected: String(given) === String(o.entry.id),
          text: o.entry.name ? `${o.entry.id} ${o.entry.name}` : String(o.entry.id),
        })));
      } else {
        const text = given === undefined ? '' : typeof given === 'object' ? JSON.stringify(given)
          : String(given);
        control = h('input', {
          value: marked && mk.typed !== undefined ? mk.typed : text,
          size: Math.max(3, Math.min(10, text.length + 1)),
          'aria-label': `${c.key} of ${id}`,
          onchange: (ev) => onEdit(index, { [c.key]: cellValue(ev.target.value) }, c.key,
                                   ev.target.value),
        });
      }
      return h('td', { class: marked ? 'marked' : null, title: marked ? mk.text : headTitle(c),
                       dataset: { key: c.key } }, control);
    });
    return h('tr', { class: cls || null, dataset: { index: String(index), id: String(id) } },
      h('th', { class: 'rowhead', text: String(index + 1), onclick: () => onSelect(index) }),
      cells,
      h('td', {}, h('button', { class: 'small', title: 'delete this element',
                                onclick: () => onRemove(index), text: '✕' })));
  };
  const grid = virtualGrid(container, { id: 'elements-grid', head, count: elements.length, row,
                                        columns: cols.length + 2 });
  // what changes without a new table: the selection, the marked cell, an element's entry
  grid.update = (changes, redraw = true) => { Object.assign(view, changes); if (redraw) grid.refresh(); };
  if (mark && mark.index !== null && mark.index !== undefined) grid.scrollTo(mark.index);
  else if (selected !== null && selected !== undefined) grid.scrollTo(selected);
  return grid;
}
