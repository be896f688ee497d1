// The shipped examples: every project file under examples/ but those whose storms name a NOAA
// Atlas 14 file (a project the page opens is text in memory, with no folder to read such a file
// from: the page takes storms as figures), and one opened in a Session with the element CSV it
// names.
import { readFileSync, readdirSync } from 'node:fs';
import { join, dirname } from 'node:path';

function namesRainfallFile(path) {
  const storms = JSON.parse(readFileSync(path, 'utf8')).storms;
  return Array.isArray(storms) && storms.some((s) => s && typeof s === 'object' && 'atlas14' in s);
}

export function exampleNames(root) {
  const names = [];
  const walk = (dir, prefix) => {
    for (const n of readdirSync(dir).sort()) {
      if (n.endsWith('.json') && !namesRainfallFile(join(dir, n))) names.push(prefix + n);
      else if (!n.includes('.')) walk(join(dir, n), `${prefix}${n}/`);
    }
  };
  walk(root, '');
  return names;
}

export async function openExample(session, root, name) {
  const text = readFileSync(join(root, name), 'utf8');
  const csv = JSON.parse(text).elementsCsv;
  return session.open({ text, name, elements: csv ? readFileSync(join(root, dirname(name), csv), 'utf8') : null,
                        elementsName: csv || null });
}

