import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { compile } from '@tailwindcss/node';
import { expect, test } from 'vitest';

const here = dirname(fileURLToPath(import.meta.url));

test('dark utilities key on the "dark" class, never on the colour-scheme media query', async () => {
  const css = readFileSync(join(here, 'styles.css'), 'utf8');
  const compiler = await compile(css, { base: here, onDependency: () => {} });
  const out = compiler.build(['dark:text-amber-300', 'bg-amber-500/10', 'text-fg', 'bg-surface']);
  expect(out).toMatch(/\.dark\\:text-amber-300:where\(\.dark, ?\.dark \*\)/);
  expect(out).not.toContain('prefers-color-scheme');
  expect(out).toMatch(/:root\.dark\s*\{[^}]*--paper: #f3f3f0/);
  expect(out).toMatch(/prefers-reduced-motion: reduce[\s\S]*animation-duration: 0\.01ms/);
});
