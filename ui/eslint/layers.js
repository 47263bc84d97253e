// The interface's import rules: the layers of src/ (see src/README.md) and no import cycles.
// Babel parses the TypeScript: it needs no TypeScript package, and the TypeScript-ESLint parser does
// not accept the TypeScript version of this project.
import babelParser from '@babel/eslint-parser';
import typescript from '@babel/preset-typescript';
import importPlugin from 'eslint-plugin-import';
import { noCycle } from './noCycle.js';

const subsystems = ['explorer', 'documents', 'archives', 'bookkeeping', 'vat', 'rates'];

/** The rules for the tree whose src/ lies in `basePath`. */
export function layersConfig(basePath) {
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
      plugins: { import: importPlugin, layers: { rules: { 'no-cycle': noCycle } } },
      settings: {
        'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js'] } },
        'import/extensions': ['.ts', '.tsx', '.js'],
      },
      linterOptions: { reportUnusedDisableDirectives: 'error' },
      rules: {
        'layers/no-cycle': 'error',
        'import/no-restricted-paths': [
          'error',
          {
            basePath,
            zones: [
              ...subsystems.map((s) => ({
                target: `./src/${s}`,
                from: './src/shell',
                message: 'A subsystem does not import the shell: what several need belongs in platform or common.',
              })),
              {
                target: './src/platform',
                from: './src',
                except: ['./platform', './common'],
                message: 'platform imports only platform and common.',
              },
              {
                target: './src/common',
                from: './src',
                except: ['./common'],
                message: 'common imports nothing of the interface.',
              },
            ],
          },
        ],
      },
    },
  ];
}
