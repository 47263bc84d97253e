// Reading the interface's own imports: which module a specifier names, and every import of a module body.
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
export function staticImports(body) {
  return body.filter(
    (n) =>
      (n.type === 'ImportDeclaration' || n.type === 'ExportNamedDeclaration' || n.type === 'ExportAllDeclaration') &&
      n.source,
  );
}

/** Parses a module as the build does: TypeScript with its type-only imports kept. */
export function parseModule(file) {
  return parseSync(fs.readFileSync(file, 'utf8'), {
    filename: file,
    babelrc: false,
    configFile: false,
    sourceType: 'module',
    presets: [[typescript, { onlyRemoveTypeImports: true }]],
  });
}

/** The specifier nodes of `import('…')` calls with a literal specifier, anywhere in the tree. */
export function dynamicImports(ast) {
  const found = [];
  const visit = (node) => {
    if (!node || typeof node.type !== 'string') return;
    if (node.type === 'ImportExpression' && node.source?.type === 'StringLiteral') found.push(node.source);
    if (
      node.type === 'CallExpression' &&
      node.callee.type === 'Import' &&
      node.arguments[0]?.type === 'StringLiteral'
    ) {
      found.push(node.arguments[0]);
    }
    for (const [key, value] of Object.entries(node)) {
      if (key === 'loc' || key === 'leadingComments' || key === 'trailingComments') continue;
      if (Array.isArray(value)) value.forEach(visit);
      else if (value && typeof value === 'object') visit(value);
    }
  };
  visit(ast.program);
  return found;
}
