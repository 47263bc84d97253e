// Import cycles among the interface's own modules, type-only imports included: a cycle of types still
// ties two modules to each other. Dynamic imports are left out; they are how code is loaded later on purpose.
import fs from 'node:fs';
import path from 'node:path';
import { parseModule, resolveImport, staticImports } from './imports.js';

// Parsed modules by path, kept while their modification time stays: one lint run reads each file once.
const parsed = new Map();

function dependencies(file) {
  const mtime = fs.statSync(file).mtimeMs;
  const known = parsed.get(file);
  if (known && known.mtime === mtime) return known.deps;
  const deps = staticImports(parseModule(file).program.body)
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
        for (const node of staticImports(program.body)) {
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
