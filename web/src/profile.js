// The hydraulic profile of a path: from a manhole down to the outfall, distance measured from
// the outfall (ft), the ground at each manhole, each sewer's invert and crown, and the hydraulic
// grade line of every storm that was run. Levels are the records' own (upInvert, rise, upHgl,
// downHgl, groundElev); the page only draws them.
import { h, clear } from './dom.js';

const WIDTH = 900, HEIGHT = 420, LEFT = 70, RIGHT = 20, TOP = 30, BOTTOM = 50;
const STORM_COLOURS = ['#1f5fbf', '#c0392b', '#8e44ad', '#16a085', '#d35400'];

// The indices from `from` down to the outfall, and each one's distance from it.
export function pathToOutfall(elements, from) {
  const byId = new Map(elements.map((e, i) => [e.entry.id, i]));
  const path = [];
  const seen = new Set();
  for (let i = from; i !== undefined && !seen.has(i); i = byId.get(elements[i].entry.parent)) {
    seen.add(i);
    path.push(i);
    if (elements[i].entry.parent === undefined) break;
  }
  return path;
}

// The element farthest from the outfall along its sewers, where no element is chosen.
export function farthest(elements) {
  let best = 0, bestLength = -1;
  elements.forEach((_, i) => {
    const length = pathToOutfall(elements, i)
      .reduce((s, k) => s + (elements[k].inputs.length || 0), 0);
    if (length > bestLength) { best = i; bestLength = length; }
  });
  return best;
}

export function renderProfile(container, { snapshot, design, from }) {
  clear(container);
  if (!design || !design.runs.length) {
    container.append(h('p', { class: 'hint', text: 'Design the network to see its profile.' }));
    return;
  }
  const elements = snapshot.elements;
  const path = pathToOutfall(elements, from).reverse(); // outfall first
  const design0 = design.runs[0].records;
  let distance = 0;
  const stations = path.map((i, k) => {
    if (k > 0) distance += design0[i].length;
    return { index: i, distance };
  });
  const sewers = stations.slice(1).map((s, k) => {
    const r = design0[s.index];
    const down = r.upInvert - r.slope * r.length;
    return { from: stations[k].distance, to: s.distance, upInvert: r.upInvert, downInvert: down,
             rise: r.rise / 12, index: s.index };
  });
  const hgls = design.runs.map((run) => ({
    name: run.name || (run.storm === 0 ? 'design storm' : `storm ${run.storm}`),
    points: stations.slice(1).flatMap((s, k) => {
      const r = run.records[s.index];
      return r ? [[stations[k].distance, r.downHgl], [s.distance, r.upHgl]] : [];
    }),
  }));
  const levels = [...stations.map((s) => design0[s.index].groundElev),
                  ...sewers.flatMap((s) => [s.downInvert, s.upInvert + s.rise]),
                  ...hgls.flatMap((l) => l.points.map((p) => p[1]))].filter(Number.isFinite);
  const [z0, z1] = [Math.min(...levels) - 1, Math.max(...levels) + 1];
  const d1 = Math.max(distance, 1);
  const X = (d) => LEFT + (d / d1) * (WIDTH - LEFT - RIGHT);
  const Y = (z) => TOP + (1 - (z - z0) / (z1 - z0)) * (HEIGHT - TOP - BOTTOM);
  const line = (pts, cls, stroke) => h('polyline', {
    points: pts.map(([d, z]) => `${X(d).toFixed(1)},${Y(z).toFixed(1)}`).join(' '),
    class: cls, stroke });

  const svg = h('svg', { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, class: 'profile', id: 'profile-svg',
                         role: 'img', 'aria-label': 'hydraulic profile' });
  // axes with round ticks
  const axes = h('g', { class: 'axes' });
  const step = (span, n) => { const raw = span / n; const p = 10 ** Math.floor(Math.log10(raw));
    return [1, 2, 5, 10].map((m) => m * p).find((s) => s >= raw); };
  const dz = step(z1 - z0, 6), dd = step(d1, 8);
  for (let z = Math.ceil(z0 / dz) * dz; z <= z1; z += dz) {
    axes.append(h('line', { x1: LEFT, x2: WIDTH - RIGHT, y1: Y(z), y2: Y(z), class: 'grid' }),
                h('text', { x: LEFT - 6, y: Y(z) + 4, class: 'tick end', text: z.toFixed(dz < 1 ? 1 : 0) }));
  }
  for (let d = 0; d <= d1; d += dd) {
    axes.append(h('text', { x: X(d), y: HEIGHT - BOTTOM + 16, class: 'tick middle', text: String(d) }));
  }
  axes.append(h('text', { x: (LEFT + WIDTH) / 2, y: HEIGHT - 10, class: 'label middle',
                          text: 'distance from the outfall (ft)' }),
              h('text', { x: 14, y: (TOP + HEIGHT - BOTTOM) / 2, class: 'label middle',
                          transform: `rotate(-90 14 ${(TOP + HEIGHT - BOTTOM) / 2})`,
                          text: 'elevation (ft)' }));
  svg.append(axes);
  svg.append(line(stations.map((s) => [s.distance, design0[s.index].groundElev]), 'ground'));
  for (const s of sewers) {
    svg.append(h('g', { class: 'sewer', dataset: { index: String(s.index) } },
      line([[s.from, s.downInvert], [s.to, s.upInvert]], 'invert'),
      line([[s.from, s.downInvert + s.rise], [s.to, s.upInvert + s.rise]], 'crown'),
      h('title', { text: `${elements[s.index].entry.name || elements[s.index].entry.id}: ` +
                         `${design0[s.index].rise} in, ${design0[s.index].length} ft` })));
  }
  for (const s of stations) {
    const e = elements[s.index];
    svg.append(h('line', { x1: X(s.distance), x2: X(s.distance), y1: Y(design0[s.index].groundElev),
                           y2: HEIGHT - BOTTOM, class: 'station' }),
               h('text', { x: X(s.distance), y: TOP - 8, class: 'tick middle',
                           text: e.entry.name || String(e.entry.id) }));
  }
  hgls.forEach((l, k) => svg.append(
    line(l.points, 'hgl', STORM_COLOURS[k % STORM_COLOURS.length]),
    h('text', { x: WIDTH - RIGHT - 150, y: TOP + 14 + 14 * k, class: 'legend',
                fill: STORM_COLOURS[k % STORM_COLOURS.length], text: `HGL, ${l.name}` })));
  container.append(svg);
}
