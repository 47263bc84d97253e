// The program runs on Linux: no text it shows names Windows, its Explorer or the Microsoft Store,
// except a text that is about Windows itself (its file names, its store links). Reads every text in the
// interface's source and the back end's string literals.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, test } from 'vitest';

const root = join(__dirname, '..', '..', '..');
const windowsWords = /\b(Windows(?!-125\d)|Verkenner|Explorer|Microsoft Store|Store-)/;

// Texts about Windows, shown where they apply there.
const aboutWindows = [
  /gereserveerde naam in Windows/, // a name Windows refuses, for files that travel there
  /kan niet in Windows/,
  /Tekens die Windows niet toestaat/,
  /Microsoft Store-koppelingen/, // a store link only Windows opens
  /ms-windows-store:/,
  /HEIF-afbeeldingsextensies|HEVC-video-extensies/, // the store's products, offered on Windows only
];

function files(dir: string, keep: (name: string) => boolean): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' ? [] : files(path, keep);
    return keep(e.name) ? [path] : [];
  });
}

/** The texts of a source file: its string literals and, in TSX, the text between tags. */
export function sourceTexts(source: string, jsx: boolean): string[] {
  const code = source.replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1');
  const texts = [...code.matchAll(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g)].map((m) => m[0]);
  if (jsx) texts.push(...[...code.matchAll(/>([^<>{}=;()]+)</g)].map((m) => m[1]));
  return texts;
}

function offending(paths: string[], jsx: (path: string) => boolean): string[] {
  return paths.flatMap((path) =>
    sourceTexts(readFileSync(path, 'utf8'), jsx(path))
      .filter((t) => windowsWords.test(t) && !aboutWindows.some((a) => a.test(t)))
      .map((t) => `${relative(root, path)}: ${t.trim()}`),
  );
}

const notTest = (n: string) => !/\.test\.tsx?$|_test\.cpp$/.test(n);

describe('texts shown on Linux', () => {
  test('the interface names no Windows program', () => {
    const paths = files(join(root, 'ui', 'src'), (n) => /\.tsx?$/.test(n) && notTest(n));
    expect(offending(paths, (p) => p.endsWith('.tsx'))).toEqual([]);
  });

  test('the back end names no Windows program', () => {
    const paths = files(join(root, 'src'), (n) => /\.(cpp|hpp)$/.test(n) && notTest(n));
    expect(offending(paths, () => false)).toEqual([]);
  });

  test.each([
    ["label: 'Tonen in Verkenner', // a comment", ["'Tonen in Verkenner'"]],
    ['<p>\n  meldt dat met een\n  Windows-melding\n</p>', ['\n  meldt dat met een\n  Windows-melding\n']],
    ['const x: ExplorerStore = y; // Windows paths', []],
    ['return fail("Hiervoor is \\"Windows\\" nodig");', ['"Hiervoor is \\"Windows\\" nodig"']],
  ])('finds the texts of %j', (source, texts) => {
    expect(sourceTexts(source, true).filter((t) => windowsWords.test(t))).toEqual(texts);
  });
});
