// A table that builds only the rows in view: a scrolling box whose rows are all of one height,
// the rows above and below the view stood in for by two empty rows of their height. A project of
// a hundred thousand elements costs the page the same few dozen rows as one of ten.
import { h, clear } from './dom.js';

const OVERSCAN = 12;

// head: the header row; count: the number of rows; row(i): the row element of row i.
// Returns { box, refresh(), scrollTo(i) }: refresh() rebuilds the rows in view (after an edit),
// scrollTo(i) brings row i into view.
export function virtualGrid(container, { id, className = 'grid', head, count, row, columns }) {
  const tbody = h('tbody');
  const table = h('table', { class: className, id }, h('thead', {}, head), tbody);
  const box = h('div', { class: 'grid-box', id: `${id}-box` }, table);
  container.append(box);
  let rowHeight = 0, first = -1, last = -1, queued = false;
  const spacer = (height) => h('tr', { class: 'spacer', style: `height:${height}px` },
                               h('td', { colspan: String(columns) }));

  function draw(force) {
    const n = count;
    if (!rowHeight) {
      // one row measured, then every row taken to be as tall
      if (!n) return;
      const probe = row(0);
      tbody.append(probe);
      rowHeight = probe.getBoundingClientRect().height || 24;
      probe.remove();
    }
    // the box is as tall as its rows up to its largest: rows enough for the window at first
    const view = Math.max(box.clientHeight, window.innerHeight);
    const a = Math.max(0, Math.floor(box.scrollTop / rowHeight) - OVERSCAN);
    const b = Math.min(n, Math.ceil((box.scrollTop + view) / rowHeight) + OVERSCAN);
    if (!force && a === first && b === last) return;
    // keep the focused cell's row across a rebuild: its input stays where the typing is
    const focused = document.activeElement && tbody.contains(document.activeElement)
      ? document.activeElement : null;
    first = a; last = b;
    clear(tbody);
    if (a > 0) tbody.append(spacer(a * rowHeight));
    for (let i = a; i < b; ++i) tbody.append(row(i));
    if (b < n) tbody.append(spacer((n - b) * rowHeight));
    if (focused && focused.getAttribute('aria-label')) {
      const again = tbody.querySelector(`[aria-label="${CSS.escape(focused.getAttribute('aria-label'))}"]`);
      if (again) again.focus();
    }
  }

  box.addEventListener('scroll', () => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => { queued = false; draw(false); });
  });
  draw(true);
  return {
    box,
    refresh: () => draw(true),
    scrollTo(i) {
      if (!rowHeight) return;
      const top = i * rowHeight, bottom = top + rowHeight;
      const head = table.tHead ? table.tHead.getBoundingClientRect().height : 0;
      if (top < box.scrollTop + head) box.scrollTop = Math.max(0, top - head);
      else if (bottom > box.scrollTop + box.clientHeight) box.scrollTop = bottom - box.clientHeight + head;
      draw(false);
    },
  };
}
