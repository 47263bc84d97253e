// Import cycles among the interface's own modules, type-only imports included: a cycle of types still
// ties two modules to each other. Dynamic imports are left out; they are how code is loaded later on purpose.
import fs from 'node:fs';
import path from 'node:path';
import { parseSync } from '@babel/core';
import typescript from '@babel/preset-typescript';

const EXTENSIONS = ['.ts', '.tsx', '.js', '.jsx'];

function isFile(p) {
  try {
    return fs.statSync(p).isFile();
  } catch {
    return false;
  }
}

/** The script a relative specifier names, or null for a package, a style sheet or a file that is not there. */
export function resolveImport(from, specifier) {
  if (!specifier.startsWith('.')) return null;
  const base = path.resolve(path.dirname(from), specifier);
  const candidates = [base, ...EXTENSIONS.map((e) => base + e), ...EXTENSIONS.map((e) => path.join(base, `index${e}`))];
  return candidates.find((c) => EXTENSIONS.includes(path.extname(c)) && isFile(c)) ?? null;
}

/** The static import and re-export statements of a module body. */
function importsOf(body) {
  return body.filter(
    (n) =>
      (n.type === 'ImportDeclaration' || n.type === 'ExportNamedDeclaration' || n.type === 'ExportAllDeclaration') &&
      n.source,
  );
}

// Parsed modules by path, kept while their modification time stays: one lint run reads each file once.
const parsed = new Map();

function dependencies(file) {
  const mtime = fs.statSync(file).mtimeMs;
  const known = parsed.get(file);
  if (known && known.mtime === mtime) return known.deps;
  const ast = parseSync(fs.readFileSync(file, 'utf8'), {
    filename: file,
    babelrc: false,
    configFile: false,
    sourceType: 'module',
    presets: [[typescript, { onlyRemoveTypeImports: true }]],
  });
  const deps = importsOf(ast.program.body)
    .map((n) => resolveImport(file, n.source.value))
    .filter((d) => d !== null);
  parsed.set(file, { mtime, deps });
  return deps;
}

/** The modules from `start` back to `goal`, or null when none leads there. */
function pathBack(start, goal) {
  const cameFrom = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const at = queue.shift();
    if (at === goal) {
      const trail = [];
      for (let m = at; m !== null; m = cameFrom.get(m)) trail.unshift(m);
      return trail;
    }
    for (const next of dependencies(at)) {
      if (!cameFrom.has(next)) {
        cameFrom.set(next, at);
        queue.push(next);
      }
    }
  }
  return null;
}

export const noCycle = {
  meta: {
    type: 'problem',
    docs: { description: 'Forbids import cycles between the modules of the project, type-only imports included.' },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const root = context.cwd;
    return {
      'Program:exit'(program) {
        for (const node of importsOf(program.body)) {
          const target = resolveImport(file, node.source.value);
          const trail = target && pathBack(target, file);
          if (!trail) continue;
          const shown = [file, ...trail].map((m) => path.relative(root, m)).join(' → ');
          context.report({ node: node.source, message: `Import cycle: ${shown}` });
        }
      },
    };
  },
};
