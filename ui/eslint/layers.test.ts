// The import rules and the figures against a small tree of their own: a broken rule or table would let
// the real tree pass while checking nothing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ESLint } from 'eslint';
import { layersConfig } from './layers.js';
import { measure } from './figures.js';

let root = '';

const table = {
  subsystems: ['explorer', 'vat', 'rates', 'documents'],
  layers: [
    { folders: ['common'], may: [] },
    { folders: ['platform'], may: ['common'] },
    { folders: ['model'], may: ['common', 'platform'] },
    { folders: ['explorer', 'vat', 'rates', 'documents'], may: ['common', 'platform', 'model'] },
    { folders: ['shell'], may: ['common', 'platform', 'model', 'explorer', 'vat', 'rates', 'documents'] },
    { folders: ['.'], may: ['shell'] },
  ],
  subsystemImports: [
    { from: 'rates', to: 'documents', reason: 'amounts are read as documents read them' },
    { from: 'explorer', to: 'vat', reason: 'no longer true' },
  ],
};

const tree: Record<string, string> = {
  'src/common/store.ts': `export const store = 1;`,
  'src/common/bad.ts': `import { invoke } from '../platform/invoke';\nexport const b = invoke;`,
  'src/platform/invoke.ts': `import { store } from '../common/store';\nexport const invoke = store;`,
  'src/platform/bad.ts': `import { entry } from '../model/fileEntry';\nexport const b = entry;`,
  'src/model/lazy.ts': `export const later = () => import('../vat/good');`,
  'src/shell/windowOps.ts': `import { entry } from '../model/fileEntry';\nexport const title = entry;`,
  'src/vat/bad.tsx': `import { title } from '../shell/windowOps';\nexport const B = () => <b>{title}</b>;`,
  'src/vat/good.ts': `import { invoke } from '../platform/invoke';\nimport './style.css';\nexport const g = invoke;`,
  'src/vat/style.css': `b { color: red; }`,
  'src/vat/reads.ts': `import type { Fields } from '../documents/fields';\nexport type F = Fields;`,
  'src/documents/fields.ts': `import { g } from '../vat/good';\nexport interface Fields { g: typeof g }`,
  'src/rates/listed.ts': `import type { Fields } from '../documents/fields';\nexport type R = Fields;`,
  'src/extra/new.ts': `export const n = 1;`,
  'src/model/fileEntry.ts': `import { kind } from './kinds';\nexport const entry = kind;`,
  'src/model/kinds.ts': `import type { Entry } from './types';\nexport const kind = 1;\nexport type K = Entry;`,
  'src/model/types.ts': `import type { K } from './kinds';\nexport interface Entry { k: K }`,
  'src/main.tsx': `import { title } from './shell/windowOps';\nexport const m = title;`,
  'src/explorer/long.ts': `export function long() {\n${'  void 0;\n'.repeat(600)}}\n`,
};

beforeAll(() => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'od-layers-'));
  for (const [file, text] of Object.entries(tree)) {
    fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
    fs.writeFileSync(path.join(root, file), text);
  }
});
afterAll(() => fs.rmSync(root, { recursive: true, force: true }));

describe('interface import rules', () => {
  test('each violation is reported on its file, and nothing else', async () => {
    const eslint = new ESLint({ cwd: root, overrideConfigFile: true, overrideConfig: layersConfig(root, table) });
    const results = await eslint.lintFiles(['src']);
    const found = results
      .flatMap((r) => r.messages.map((m) => `${path.relative(root, r.filePath)} ${m.ruleId ?? m.message}`))
      .sort();
    expect(found).toEqual([
      // A lower layer imports a higher one, statically or when loaded later.
      'src/common/bad.ts layers/allowed-imports',
      // Two subsystems that the table does not pair, in both directions.
      'src/documents/fields.ts layers/allowed-imports',
      // A folder the table does not place.
      'src/extra/new.ts layers/allowed-imports',
      'src/model/kinds.ts layers/no-cycle',
      'src/model/lazy.ts layers/allowed-imports',
      'src/model/types.ts layers/no-cycle',
      'src/platform/bad.ts layers/allowed-imports',
      'src/vat/bad.tsx layers/allowed-imports',
      'src/vat/reads.ts layers/allowed-imports',
    ]);
  });

  test('the figures count upward imports, folder cycles, subsystem pairs with their reasons, stale reasons and long code', () => {
    const m = measure(path.join(root, 'src'), table);
    const pair = (e: { from: string; to: string; count: number }) => `${e.from} → ${e.to}: ${e.count}`;
    expect(m.upward.map(pair)).toEqual([
      'common → platform: 1',
      'model → vat: 1',
      'platform → model: 1',
      'vat → shell: 1',
    ]);
    // The upward imports close one ring through every layer they touch.
    expect(m.cycles).toEqual([['common', 'documents', 'model', 'platform', 'shell', 'vat']]);
    expect(m.between.map((e) => `${pair(e)} ${e.reason ?? '-'}`)).toEqual([
      'documents → vat: 1 -',
      'rates → documents: 1 amounts are read as documents read them',
      'vat → documents: 1 -',
    ]);
    expect(m.stale.map((p) => `${p.from} → ${p.to}`)).toEqual(['explorer → vat']);
    expect(m.unplaced).toEqual([]);
    expect(m.functions[0]).toEqual({ name: 'long', lines: 602, file: 'explorer/long.ts' });
    expect(m.longFiles).toEqual([{ file: 'explorer/long.ts', lines: 602 }]);
  });
});
