// The import rules against a small tree of their own: a broken zone or glob would let the real
// tree pass while checking nothing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ESLint } from 'eslint';
import { layersConfig } from './layers.js';

let root = '';

const tree: Record<string, string> = {
  'src/common/store.ts': `export const store = 1;`,
  'src/common/bad.ts': `import { invoke } from '../platform/invoke';\nexport const b = invoke;`,
  'src/platform/invoke.ts': `import { store } from '../common/store';\nexport const invoke = store;`,
  'src/platform/bad.ts': `import { entry } from '../explorer/model/fileEntry';\nexport const b = entry;`,
  'src/shell/windowOps.ts': `import { entry } from '../explorer/model/fileEntry';\nexport const title = entry;`,
  'src/vat/bad.tsx': `import { title } from '../shell/windowOps';\nexport const B = () => <b>{title}</b>;`,
  'src/vat/good.ts': `import { invoke } from '../platform/invoke';\nimport './style.css';\nexport const g = invoke;`,
  'src/vat/style.css': `b { color: red; }`,
  'src/explorer/model/fileEntry.ts': `import { kind } from './kinds';\nexport const entry = kind;`,
  'src/explorer/model/kinds.ts': `import type { Entry } from './types';\nexport const kind = 1;\nexport type K = Entry;`,
  'src/explorer/model/types.ts': `import type { K } from './kinds';\nexport interface Entry { k: K }`,
  'src/main.tsx': `import { title } from './shell/windowOps';\nexport const m = title;`,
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
    const eslint = new ESLint({ cwd: root, overrideConfigFile: true, overrideConfig: layersConfig(root) });
    const results = await eslint.lintFiles(['src']);
    const found = results
      .flatMap((r) => r.messages.map((m) => `${path.relative(root, r.filePath)} ${m.ruleId ?? m.message}`))
      .sort();
    expect(found).toEqual([
      'src/common/bad.ts import/no-restricted-paths',
      'src/explorer/model/kinds.ts layers/no-cycle',
      'src/explorer/model/types.ts layers/no-cycle',
      'src/platform/bad.ts import/no-restricted-paths',
      'src/vat/bad.tsx import/no-restricted-paths',
    ]);
  });
});
