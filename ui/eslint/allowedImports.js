// The layer rule: every import of a module goes to a folder its own folder may import (layerTable.js).
import path from 'node:path';
import { importAllowed, layerOf } from './layerTable.js';
import { resolveImport } from './imports.js';

/** The folder of src/ a module lies in ('.' for the entry modules beside the folders), or null outside src/. */
export function folderOf(srcDir, file) {
  const rel = path.relative(srcDir, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
  const parts = rel.split(path.sep);
  return parts.length > 1 ? parts[0] : '.';
}

export const allowedImports = {
  meta: {
    type: 'problem',
    docs: { description: 'Each folder of src/ imports only the folders its layer allows.' },
    schema: [
      {
        type: 'object',
        properties: { srcDir: { type: 'string' }, table: { type: 'object' } },
        required: ['srcDir', 'table'],
      },
    ],
  },
  create(context) {
    const { srcDir, table } = context.options[0];
    const file = context.filename;
    const from = folderOf(srcDir, file);
    if (from === null) return {};
    const check = (source) => {
      if (typeof source?.value !== 'string') return;
      const target = resolveImport(file, source.value);
      const to = target && folderOf(srcDir, target);
      if (!to || importAllowed(table, from, to).allowed) return;
      context.report({
        node: source,
        message: `${from}/ may not import ${to}/: the layers in eslint/layerTable.js do not allow it.`,
      });
    };
    return {
      Program(program) {
        if (!layerOf(table, from)) {
          context.report({
            node: program,
            message: `src/${from}/ has no place in the layers: add it to eslint/layerTable.js.`,
          });
        }
      },
      ImportDeclaration: (n) => check(n.source),
      ExportNamedDeclaration: (n) => check(n.source),
      ExportAllDeclaration: (n) => check(n.source),
      ImportExpression: (n) => check(n.source),
    };
  },
};
