// Bundles the page into one self-contained HTML file: the scripts of src/, the worker with the
// WebAssembly module inlined (the module's own base64), the field table generated from the
// headers and the shipped examples. Nothing is fetched when the page runs.
//
//   node build_page.mjs --module zev_module.js --fields fields.json --examples DIR --out zev.html
import { readFileSync, writeFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const { values: args } = parseArgs({ options: {
  module: { type: 'string' }, fields: { type: 'string' }, examples: { type: 'string' },
  out: { type: 'string' } } });

const fields = JSON.parse(readFileSync(args.fields, 'utf8'));

// Each project file under the examples folder, with the element CSV it names.
function examples(root) {
  const found = {};
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith('.json')) {
        const text = readFileSync(path, 'utf8');
        const csv = JSON.parse(text).elementsCsv;
        found[relative(root, path).replace(/\.json$/, '')] = {
          text,
          elements: csv ? readFileSync(join(dir, csv), 'utf8') : null,
          elementsName: csv || null,
        };
      }
    }
  };
  walk(root);
  return found;
}

function virtual(modules) {
  return {
    name: 'zev-virtual',
    setup(build) {
      build.onResolve({ filter: /^zev:/ }, (a) => ({ path: a.path, namespace: 'zev' }));
      build.onLoad({ filter: /.*/, namespace: 'zev' }, (a) => ({ contents: modules[a.path], loader: 'js' }));
    },
  };
}

async function bundle(entry, modules) {
  const r = await esbuild.build({
    entryPoints: [join(here, 'src', entry)], bundle: true, format: 'iife', write: false,
    target: 'es2020', legalComments: 'none', plugins: [virtual(modules)], logLevel: 'warning',
  });
  return r.outputFiles[0].text;
}

const fieldsModule = `export default ${JSON.stringify(fields)};`;
const worker = await bundle('worker.js', { 'zev:fields': fieldsModule });
const workerSource = `${readFileSync(args.module, 'utf8')}\n${worker}`;
const page = await bundle('main.js', {
  'zev:embedded': `export const fields = ${JSON.stringify(fields)};\n` +
                  `export const examples = ${JSON.stringify(examples(args.examples))};\n` +
                  `export const workerSource = ${JSON.stringify(workerSource)};\n`,
});
if (/<\/script/i.test(page)) throw new Error('the bundle holds "</script": it cannot be inlined');

const html = readFileSync(join(here, 'src', 'index.html'), 'utf8')
  .replace('/*STYLE*/', () => readFileSync(join(here, 'src', 'style.css'), 'utf8'))
  .replace('/*SCRIPT*/', () => page);
writeFileSync(args.out, html);
console.log(`${args.out}: ${(html.length / 1024).toFixed(0)} KiB`);
