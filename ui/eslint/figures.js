// The interface's shape in figures: the imports between the folders of src/, imports that point up a layer,
// folder cycles, the imports between subsystems with their reasons, the largest functions and the longest
// files. `make test` prints it and fails on an upward import, a folder cycle, an unplaced folder or a listed
// subsystem import that is no longer made.
// Run: node eslint/figures.js [src folder]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { dynamicImports, parseModule, resolveImport, staticImports } from './imports.js';
import { folderOf } from './allowedImports.js';
import { importAllowed, layerOf, layerTable } from './layerTable.js';

const isTest = (file) => /\.test\.tsx?$/.test(file);

/** The modules of a source tree. */
export function modulesOf(srcDir) {
  return fs
    .readdirSync(srcDir, { recursive: true })
    .filter((f) => /\.tsx?$/.test(f) && !f.endsWith('.d.ts'))
    .map((f) => path.join(srcDir, f))
    .sort();
}

/** Every import between two folders: `from → to` with the number of imports. */
function folderImports(srcDir, parsed) {
  const counts = new Map();
  for (const [file, ast] of parsed) {
    const specifiers = [...staticImports(ast.program.body).map((n) => n.source), ...dynamicImports(ast)];
    for (const s of specifiers) {
      const target = resolveImport(file, s.value);
      if (!target) continue;
      const from = folderOf(srcDir, file);
      const to = folderOf(srcDir, target);
      if (to === null || from === to) continue;
      const key = `${from}\t${to}`;
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  return [...counts].map(([key, count]) => {
    const [from, to] = key.split('\t');
    return { from, to, count };
  });
}

/** The strongly connected groups of more than one folder (Tarjan). */
export function folderCycles(edges) {
  const next = new Map();
  for (const { from, to } of edges) next.set(from, [...(next.get(from) ?? []), to]);
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  let counter = 0;
  const visit = (v) => {
    index.set(v, counter);
    low.set(v, counter++);
    stack.push(v);
    onStack.add(v);
    for (const w of next.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) !== index.get(v)) return;
    const group = [];
    let w;
    do {
      w = stack.pop();
      onStack.delete(w);
      group.push(w);
    } while (w !== v);
    if (group.length > 1) groups.push(group.sort());
  };
  for (const v of [...next.keys()].sort()) if (!index.has(v)) visit(v);
  return groups;
}

const FUNCTION_TYPES = new Set([
  'FunctionDeclaration',
  'FunctionExpression',
  'ArrowFunctionExpression',
  'ObjectMethod',
  'ClassMethod',
]);

function nameOf(node, parent) {
  if (node.id?.name) return node.id.name;
  if ((node.type === 'ObjectMethod' || node.type === 'ClassMethod') && node.key?.name) return node.key.name;
  if (parent?.type === 'VariableDeclarator' && parent.id.name) return parent.id.name;
  if (parent?.type === 'ObjectProperty' && parent.key?.name) return parent.key.name;
  if (parent?.type === 'CallExpression' && parent.callee.type === 'Identifier')
    return `(${parent.callee.name} callback)`;
  return '(anonymous)';
}

/** Every function of a module with its length in lines, nested ones included. */
function functionsOf(ast) {
  const found = [];
  const visit = (node, parent) => {
    if (!node || typeof node.type !== 'string') return;
    if (FUNCTION_TYPES.has(node.type)) {
      found.push({ name: nameOf(node, parent), lines: node.loc.end.line - node.loc.start.line + 1 });
    }
    for (const [key, value] of Object.entries(node)) {
      if (key === 'loc' || key.endsWith('Comments')) continue;
      if (Array.isArray(value)) value.forEach((v) => visit(v, node));
      else if (value && typeof value === 'object') visit(value, node);
    }
  };
  visit(ast.program, null);
  return found;
}

/** All figures of the tree in `srcDir`, placed by `table`. */
export function measure(srcDir, table = layerTable) {
  const parsed = new Map(modulesOf(srcDir).map((f) => [f, parseModule(f)]));
  const edges = folderImports(srcDir, parsed).sort((a, b) => a.from.localeCompare(b.from) || a.to.localeCompare(b.to));
  const rank = (folder) => layerOf(table, folder)?.rank;
  const unplaced = [...new Set(edges.flatMap((e) => [e.from, e.to]))].filter((f) => rank(f) === undefined).sort();
  const upward = edges.filter((e) => rank(e.from) !== undefined && rank(e.to) > rank(e.from));
  const between = edges
    .filter((e) => table.subsystems.includes(e.from) && table.subsystems.includes(e.to))
    .map((e) => ({ ...e, reason: importAllowed(table, e.from, e.to).reason }));
  const functions = [];
  const longFiles = [];
  for (const [file, ast] of parsed) {
    if (isTest(file)) continue;
    const rel = path.relative(srcDir, file);
    for (const f of functionsOf(ast)) functions.push({ ...f, file: rel });
    const lines = fs.readFileSync(file, 'utf8').split('\n').length - 1;
    if (lines > 500) longFiles.push({ file: rel, lines });
  }
  functions.sort((a, b) => b.lines - a.lines);
  longFiles.sort((a, b) => b.lines - a.lines);
  const stale = table.subsystemImports.filter((p) => !between.some((e) => e.from === p.from && e.to === p.to));
  return { edges, unplaced, upward, cycles: folderCycles(edges), between, stale, functions, longFiles };
}

const sum = (list) => list.reduce((n, e) => n + e.count, 0);

/** The report as lines of text. */
export function report(m) {
  const out = ['Folder imports (importing folder → imported folder: imports):'];
  for (const e of m.edges) out.push(`  ${e.from} → ${e.to}: ${e.count}`);
  if (m.unplaced.length > 0) out.push(`Folders without a layer: ${m.unplaced.join(', ')}`);
  out.push(`Upward imports: ${sum(m.upward)}`);
  for (const e of m.upward) out.push(`  ${e.from} → ${e.to}: ${e.count}`);
  out.push(`Folder cycles: ${m.cycles.length}`);
  for (const c of m.cycles) out.push(`  ${c.join(' ↔ ')}`);
  out.push(`Subsystem-to-subsystem imports: ${sum(m.between)} over ${m.between.length} pairs`);
  for (const e of m.between) out.push(`  ${e.from} → ${e.to}: ${e.count} (${e.reason ?? 'no reason listed'})`);
  for (const p of m.stale)
    out.push(`Listed in eslint/layerTable.js but no longer made, remove it: ${p.from} → ${p.to}`);
  const [largest] = m.functions;
  if (largest) out.push(`Largest function: ${largest.name} in ${largest.file}, ${largest.lines} lines`);
  const over = (n) => m.functions.filter((f) => f.lines > n).length;
  out.push(`Functions over 100 lines: ${over(100)}, over 200 lines: ${over(200)}`);
  out.push(`Files over 500 lines (tests left out): ${m.longFiles.length}`);
  for (const f of m.longFiles) out.push(`  ${f.file}: ${f.lines}`);
  return out;
}

/** Whether the tree keeps the layers: no upward import, no folder cycle, every folder placed, no stale reason. */
export const keepsLayers = (m) =>
  m.upward.length === 0 && m.cycles.length === 0 && m.unplaced.length === 0 && m.stale.length === 0;

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const srcDir = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '../src'));
  const m = measure(srcDir);
  console.log(report(m).join('\n'));
  process.exitCode = keepsLayers(m) ? 0 : 1;
}
