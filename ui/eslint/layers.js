// The interface's import rules: each folder imports only what its layer allows (layerTable.js, see
// src/README.md), and no module cycles.
// Babel parses the TypeScript: it needs no TypeScript package, and the TypeScript-ESLint parser does
// not accept the TypeScript version of this project.
import path from 'node:path';
import babelParser from '@babel/eslint-parser';
import typescript from '@babel/preset-typescript';
import { allowedImports } from './allowedImports.js';
import { noCycle } from './noCycle.js';
import { layerTable } from './layerTable.js';

/** The rules for the tree whose src/ lies in `basePath`; `table` is the interface's own unless a test gives one. */
export function layersConfig(basePath, table = layerTable) {
  return [
    { ignores: ['dist/**', 'node_modules/**'] },
    {
      files: ['src/**/*.{ts,tsx}'],
      languageOptions: {
        parser: babelParser,
        parserOptions: {
          requireConfigFile: false,
          babelOptions: {
            babelrc: false,
            configFile: false,
            presets: [[typescript, { onlyRemoveTypeImports: true }]],
          },
        },
      },
      plugins: { layers: { rules: { 'no-cycle': noCycle, 'allowed-imports': allowedImports } } },
      linterOptions: { reportUnusedDisableDirectives: 'error' },
      rules: {
        'layers/no-cycle': 'error',
        'layers/allowed-imports': ['error', { srcDir: path.join(basePath, 'src'), table }],
      },
    },
  ];
}
