// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { testEntry } from '../auditfile/testEntry';
import type { FileEntry } from '../../model/fileEntry';
import { xbrlLoader, type XbrlSource } from './load';

const utf8 = (s: string) => new TextEncoder().encode(s);

const INSTANCE = (padding = 0) =>
  `<?xml version="1.0"?><!--${' '.repeat(padding)}--><xbrl xmlns="http://www.xbrl.org/2003/instance" xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:t="http://example.com/t">
<link:schemaRef xlink:href="t.xsd"/>
<context id="c"><entity><identifier scheme="s">1</identifier></entity><period><instant>2024-12-31</instant></period></context>
<t:Revenue contextRef="c">12</t:Revenue></xbrl>`;

const SCHEMA = `<schema targetNamespace="http://example.com/t"><element id="r" name="Revenue"/><linkbaseRef xlink:href="t-lab.xml"/></schema>`;
const LABELS = `<linkbase><labelLink><loc xlink:label="l" xlink:href="t.xsd#r"/>
<label xlink:label="x" xlink:role="http://www.xbrl.org/2003/role/label" xml:lang="nl">Omzet</label><labelArc xlink:from="l" xlink:to="x"/></labelLink></linkbase>`;

function source(files: Record<string, string>, demo: Record<string, string> = {}) {
  const reads: string[] = [];
  const bytes = (path: string) => {
    if (!(path in files)) throw new Error(`Kan ${path} niet lezen`);
    return utf8(files[path]);
  };
  const s: XbrlSource = {
    readHead: async (file, limit) => bytes(file.path!).subarray(0, limit),
    readAll: async (file) => {
      reads.push(file.path!);
      return bytes(file.path!);
    },
    readPath: async (path) => (path in files ? utf8(files[path]) : null),
    demoText: (file) => demo[file.id] ?? null,
    pathStyle: () => 'posix',
  };
  return { s, reads };
}

const nt = async () => ({ t: { Revenue: 'Omzet uit de tabel' } });

describe('the report loader', () => {
  test('an instance with its own labels and the NT tables; cached by path and modification time', async () => {
    const { s, reads } = source({ '/d/r.xbrl': INSTANCE(), '/d/t.xsd': SCHEMA, '/d/t-lab.xml': LABELS });
    const load = xbrlLoader(s, nt);
    const report = await load(testEntry('r.xbrl'));
    expect(report!.doc.facts[0]).toMatchObject({ value: '12' });
    expect(report!.labels).toEqual({
      nt: { t: { Revenue: 'Omzet uit de tabel' } },
      local: { 'http://example.com/t': { Revenue: 'Omzet' } },
    });
    expect(await load(testEntry('r.xbrl'))).toBe(report);
    await load(testEntry('r.xbrl', { modifiedAt: '2024-02-01 10:00' }));
    expect(reads).toEqual(['/d/r.xbrl', '/d/r.xbrl']);
  });

  test('the declaration deep in the first 16 KB decides as it did when the file was offered', async () => {
    const { s } = source({ '/d/deep.xml': INSTANCE(12_000), '/d/late.xml': INSTANCE(17_000) });
    const load = xbrlLoader(s, nt);
    expect((await load(testEntry('deep.xml')))?.doc.kind).toBe('XBRL');
    expect(await load(testEntry('late.xml'))).toBeNull();
  });

  test.each<[string, FileEntry]>([
    ['another extension', testEntry('r.txt')],
    ['larger than 100 MiB', testEntry('r.xbrl', { size: 104_857_601 })],
    ['no report inside', testEntry('notes.xml')],
  ])('%s: no report', async (_, file) => {
    const { s } = source({ '/d/r.txt': INSTANCE(), '/d/r.xbrl': INSTANCE(), '/d/notes.xml': '<notes/>' });
    expect(await xbrlLoader(s, nt)(file)).toBeNull();
  });

  test('a broken instance fails, and is read again next time', async () => {
    const files = { '/d/r.xbrl': '<xbrl xmlns="http://www.xbrl.org/2003/instance"><a></xbrl>' };
    const { s, reads } = source(files);
    const load = xbrlLoader(s, nt);
    await expect(load(testEntry('r.xbrl'))).rejects.toThrow('Geen geldige XBRL-instantie');
    await expect(load(testEntry('r.xbrl'))).rejects.toThrow('Geen geldige XBRL-instantie');
    expect(reads).toHaveLength(2);
  });

  test('a demo report is read from its generated text', async () => {
    const { s } = source({}, { 'demo:jaar': INSTANCE() });
    const report = await xbrlLoader(s, nt)(testEntry('jaar.xbrl', { id: 'demo:jaar', path: undefined }));
    expect(report!.doc.facts).toHaveLength(1);
    expect(report!.labels.local).toEqual({});
    // With the labels it brings along, and read through the page's files (no path, no text hook).
    const local = { 'http://example.com/t': { Revenue: 'Netto-omzet' } };
    const files = source({});
    files.s.readHead = async (_file, limit) => utf8(INSTANCE()).subarray(0, limit);
    files.s.readAll = async () => utf8(INSTANCE());
    files.s.demoText = undefined;
    files.s.demoLabels = async (file) => (file.id === 'demo:jaar2' ? local : null);
    const labelled = await xbrlLoader(files.s, nt)(testEntry('jaar2.xbrl', { id: 'demo:jaar2', path: undefined }));
    expect(labelled!.labels.local).toEqual(local);
  });
});
