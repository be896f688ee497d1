// The plan: manholes at their coordinates (x east, y north, ft) with each sewer drawn to the
// manhole it drains to; a schematic of the tree where the elements have no coordinates. A
// manhole is dragged to move it; in adding mode a click places a new manhole upstream of the
// selected one.
import { h, clear } from './dom.js';

const WIDTH = 760, HEIGHT = 520, PAD = 40;

function schematic(elements) {
  // the outfall at the left, each element a column further upstream, leaves in rows
  const byId = new Map(elements.map((e, i) => [e.entry.id, i]));
  const children = elements.map(() => []);
  let root = -1;
  elements.forEach((e, i) => {
    if (e.entry.parent === undefined) { if (root < 0) root = i; return; }
    const p = byId.get(e.entry.parent);
    if (p !== undefined) children[p].push(i);
  });
  const place = elements.map(() => null);
  let row = 0;
  const visit = (i, depth, seen) => {
    if (seen.has(i)) return;
    seen.add(i);
    const kids = children[i];
    if (!kids.length) { place[i] = [depth, row++]; return; }
    kids.forEach((k) => visit(k, depth + 1, seen));
    const rows = kids.map((k) => place[k] && place[k][1]).filter((r) => r !== null);
    const [lo, hi] = rows.reduce(([a, b], r) => [Math.min(a, r), Math.max(b, r)], [Infinity, -Infinity]);
    place[i] = [depth, rows.length ? (lo + hi) / 2 : row++];
  };
  const seen = new Set();
  if (root >= 0) visit(root, 0, seen);
  elements.forEach((_, i) => { if (!seen.has(i)) visit(i, 0, seen); });
  return place;
}

export function planGeometry(elements) {
  const located = elements.every((e) => Number.isFinite(e.entry.x) && Number.isFinite(e.entry.y));
  const points = located ? elements.map((e) => [e.entry.x, e.entry.y]) : schematic(elements);
  let [x0, x1, y0, y1] = [Infinity, -Infinity, Infinity, -Infinity];
  for (const [x, y] of points) {
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  const scale = Math.min((WIDTH - 2 * PAD) / Math.max(x1 - x0, 1e-9),
                         (HEIGHT - 2 * PAD) / Math.max(y1 - y0, 1e-9));
  const s = Number.isFinite(scale) && elements.length > 1 ? scale : 1;
  const ox = (WIDTH - s * (x1 - x0)) / 2, oy = (HEIGHT - s * (y1 - y0)) / 2;
  // plan north up; the schematic's rows downwards
  const toScreen = located ? ([x, y]) => [ox + s * (x - x0), HEIGHT - (oy + s * (y - y0))]
    : ([x, y]) => [ox + s * (x - x0), oy + s * (y - y0)];
  const toWorld = ([sx, sy]) => [x0 + (sx - ox) / s, y0 + (HEIGHT - sy - oy) / s];
  return { located, points, toScreen, toWorld, scale: s };
}

// Above this many elements the manholes go without their labels and hover notes (they would
// overlap; the table names them), which keeps a large plan light.
const LABELLED = 2000;

// Drawn once per project opened or reshaped; returns { update(index, element), setStopped(i),
// setAdding(on) }: a changed element moves its manhole and its sewers without a new drawing.
export function renderPlan(container, { snapshot, selected, stopped, adding, onSelect, onMove,
                                        onAdd }) {
  clear(container);
  const elements = snapshot.elements;
  if (!elements.length) {
    container.append(h('p', { class: 'hint', text: 'No elements: add the outfall in the table.' }));
    return;
  }
  const g = planGeometry(elements);
  const screen = g.points.map(g.toScreen);
  const byId = new Map(elements.map((e, i) => [e.entry.id, i]));
  const svg = h('svg', { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, class: adding ? 'plan adding' : 'plan',
                         id: 'plan-svg', role: 'img',
                         'aria-label': g.located ? 'plan of the network' : 'schematic of the network' });
  const sewers = h('g', { class: 'sewers' });
  const manholes = h('g', { class: 'manholes' });
  elements.forEach((e, i) => {
    const p = e.entry.parent === undefined ? undefined : byId.get(e.entry.parent);
    if (p === undefined) return;
    const [[ax, ay], [bx, by]] = [screen[i], screen[p]];
    sewers.append(h('line', { x1: ax, y1: ay, x2: bx, y2: by, dataset: { index: String(i) },
                              class: [i === stopped ? 'stopped' : '', i === selected ? 'selected' : '']
                                .join(' ').trim() || null },
      h('title', { text: `sewer of ${e.entry.name || e.entry.id} to ${elements[p].entry.name || elements[p].entry.id}` })));
  });
  const labelled = elements.length <= LABELLED;
  const radius = labelled ? 6 : 2;
  const nodes = elements.map((e, i) => {
    const [x, y] = screen[i];
    const outfall = e.entry.parent === undefined;
    const cls = ['manhole', outfall ? 'outfall' : '', i === selected ? 'selected' : '',
                 i === stopped ? 'stopped' : ''].join(' ').trim();
    const node = h('g', { class: cls, transform: `translate(${x},${y})`,
                          dataset: { index: String(i), id: String(e.entry.id) } },
      outfall ? h('rect', { x: -7, y: -7, width: 14, height: 14 }) : h('circle', { r: radius }),
      labelled ? h('text', { x: 9, y: -8, text: e.entry.name || String(e.entry.id) }) : null,
      labelled ? h('title', { text: `${e.entry.name || ''} id ${e.entry.id}` +
                                    (g.located ? ` at x ${e.entry.x} ft, y ${e.entry.y} ft` : '') }) : null);
    manholes.append(node);
    return node;
  });
  // one listener for every manhole
  manholes.addEventListener('pointerdown', (ev) => {
    const node = ev.target.closest('.manhole');
    if (node) startDrag(ev, Number(node.dataset.index), node);
  });
  svg.append(sewers, manholes);
  if (!g.located) {
    svg.append(h('text', { x: 10, y: HEIGHT - 10, class: 'note',
                           text: 'schematic: the elements have no plan coordinates' }));
  } else {
    // a scale bar of a round length
    const feet = [10, 20, 50, 100, 200, 500, 1000, 2000, 5000].find((f) => f * g.scale > 80) || 10000;
    svg.append(h('g', { class: 'scalebar', transform: `translate(${PAD},${HEIGHT - 16})` },
      h('line', { x1: 0, y1: 0, x2: feet * g.scale, y2: 0 }),
      h('text', { x: 0, y: -5, text: `${feet} ft` })));
  }
  svg.addEventListener('click', (ev) => {
    if (!adding || ev.target.closest('.manhole')) return;
    const pt = toSvg(svg, ev);
    onAdd(g.located ? g.toWorld(pt) : null);
  });
  container.append(svg);

  // the sewers of each manhole: its own (to the manhole below) and those draining into it
  const lineOf = new Map(), intoOf = new Map();
  for (const line of sewers.children) {
    const i = Number(line.dataset.index);
    lineOf.set(i, line);
    const p = byId.get(elements[i].entry.parent);
    if (!intoOf.has(p)) intoOf.set(p, []);
    intoOf.get(p).push(line);
  }
  function place(index, [x, y]) {
    nodes[index].setAttribute('transform', `translate(${x},${y})`);
    const own = lineOf.get(index);
    if (own) { own.setAttribute('x1', x); own.setAttribute('y1', y); }
    for (const line of intoOf.get(index) || []) { line.setAttribute('x2', x); line.setAttribute('y2', y); }
  }
  let stoppedNow = stopped;
  const view = {
    svg,
    update(index, element) {
      elements[index] = element;
      const e = element.entry;
      if (g.located && Number.isFinite(e.x) && Number.isFinite(e.y)) {
        screen[index] = g.toScreen([e.x, e.y]);
        place(index, screen[index]);
      }
      const label = nodes[index].querySelector('text');
      if (label) label.textContent = e.name || String(e.id);
    },
    setStopped(i) {
      for (const k of [stoppedNow, i]) {
        if (k === null || k === undefined || !nodes[k]) continue;
        nodes[k].classList.toggle('stopped', k === i);
        const line = lineOf.get(k);
        if (line) line.classList.toggle('stopped', k === i);
      }
      stoppedNow = i;
    },
    setAdding(on) { adding = on; svg.classList.toggle('adding', on); },
  };
  return view;

  function startDrag(ev, index, node) {
    ev.preventDefault();
    onSelect(index);
    if (!g.located) return;
    const start = toSvg(svg, ev);
    const [x0, y0] = screen[index];
    let moved = null;
    const move = (m) => {
      const p = toSvg(svg, m);
      moved = [x0 + p[0] - start[0], y0 + p[1] - start[1]];
      place(index, moved);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      if (moved && Math.hypot(moved[0] - x0, moved[1] - y0) > 2) {
        const [wx, wy] = g.toWorld(moved);
        // a refused move puts the manhole back where it was
        Promise.resolve(onMove(index, Math.round(wx * 100) / 100, Math.round(wy * 100) / 100))
          .then((ok) => { if (ok === false) place(index, screen[index]); });
      }
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  }
}

function toSvg(svg, ev) {
  const p = svg.createSVGPoint();
  p.x = ev.clientX; p.y = ev.clientY;
  const q = p.matrixTransform(svg.getScreenCTM().inverse());
  return [q.x, q.y];
}
