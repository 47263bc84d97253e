import { describe, expect, test } from 'vitest';
import { newFileEntry, type FileEntry } from '../model/fileEntry';
import type { AuditfileConverter } from './services';
import { createConversions } from './conversions';
import { convertFilesCommand, type DocumentConverters } from './services';
import { fakeHost } from '../platform/fakeHost';

function file(name: string, extra: Partial<FileEntry> = {}): FileEntry {
  return { ...newFileEntry(`C:\\Data\\${name}`, 'C:\\Data', 10), ...extra };
}

function conversions(
  host: ReturnType<typeof fakeHost>,
  converters: Partial<DocumentConverters> = {},
  auditfile?: AuditfileConverter,
) {
  return createConversions({
    convertCommand: (paths, target) => convertFilesCommand(paths, target, host.invoke),
    converters: async () => converters as DocumentConverters,
    auditfile: async () => auditfile as AuditfileConverter,
  });
}

describe('convertFiles split', () => {
  const img1 = file('img1.jpg');
  const img2 = file('img2.png');
  const ubl = file('e-factuur.xml');
  const docx = file('brief.docx');
  const odt = file('memo.odt');
  const pathless = { ...file('los.docx'), path: undefined };

  function setup(imageBatch: () => Promise<FileEntry[]>, records: unknown[]) {
    const seen: string[] = [];
    const host = fakeHost({ convert_files: () => records });
    const fs = conversions(host, {
      convertImagesToPdf: async (files) => {
        seen.push(`images:${files.map((f) => f.name).join(',')}`);
        return { created: await imageBatch(), failed: [] };
      },
      convertUblToPdf: async (f) => {
        seen.push(`ubl:${f.name}`);
        return { created: file('e-factuur.pdf'), warnings: ['geen bijlage'] };
      },
    });
    return { fs, host, seen };
  }

  test('one image batch, UBL one by one, the rest in one command', async () => {
    const { fs, host, seen } = setup(
      async () => [file('img1.pdf')],
      [
        { source: docx.path, created: 'C:\\Data\\brief.pdf', error: null, warnings: ['lettertype vervangen'] },
        { source: odt.path, created: null, error: null, warnings: [] },
      ],
    );
    const out = await fs.convertFiles([img1, img2, ubl, docx, odt, pathless], 'pdf', {});
    expect(seen).toEqual(['images:img1.jpg,img2.png', 'ubl:e-factuur.xml']);
    expect(host.calls).toEqual([{ command: 'convert_files', args: { paths: [docx.path, odt.path], target: 'pdf' } }]);
    expect(out.created.map((e) => e.name)).toEqual(['img1.pdf', 'e-factuur.pdf', 'brief.pdf']);
    expect(out.failed).toEqual([{ file: odt, error: 'Omzetten mislukt' }]);
    // One UBL file: no prefix; two files went to the command: prefixed.
    expect(out.warnings).toEqual(['geen bijlage', 'brief.docx: lettertype vervangen']);
  });

  test('a failing image batch fails every image, and the rest still converts', async () => {
    const { fs, host } = setup(async () => {
      throw new Error('PDF maken mislukt');
    }, [{ source: docx.path, created: 'C:\\Data\\brief.pdf', error: null, warnings: [] }]);
    const out = await fs.convertFiles([img1, img2, docx], 'pdf', {});
    expect(out.failed).toEqual([
      { file: img1, error: 'PDF maken mislukt' },
      { file: img2, error: 'PDF maken mislukt' },
    ]);
    expect(out.created.map((e) => e.name)).toEqual(['brief.pdf']);
    expect(host.calls).toHaveLength(1);
  });

  test('a failing convert_files call fails its files, keeps what the window wrote; path-less entries alone send nothing', async () => {
    const host = fakeHost({
      convert_files: () => {
        throw 'Onbekend doel';
      },
    });
    const fs = conversions(host, { convertImagesToPdf: async () => ({ created: [file('img.pdf')], failed: [] }) });
    const sta = file('a.sta');
    await expect(fs.convertFiles([sta], 'camt053', {})).resolves.toEqual({
      created: [],
      failed: [{ file: sta, error: 'Onbekend doel' }],
      warnings: [],
    });
    const docx = file('brief.docx');
    const out = await fs.convertFiles([file('img.png'), docx], 'pdf', {});
    expect(out.created.map((e) => e.name)).toEqual(['img.pdf']);
    expect(out.failed).toEqual([{ file: docx, error: 'Onbekend doel' }]);
    host.calls.length = 0;
    await expect(fs.convertFiles([pathless], 'pdf', {})).resolves.toEqual({ created: [], failed: [], warnings: [] });
    expect(host.calls).toEqual([]);
  });

  test.each([
    ['jpg', ['a.pdf', 'b.pdf', 'c.sta'], ['jpg:a.pdf', 'jpg:b.pdf'], ['c.sta']],
    ['xaf40', ['a.xaf', 'b.xaf'], ['xaf:a.xaf', 'xaf:b.xaf'], []],
    ['mt940', ['a.camt', 'b.jpg'], [], ['a.camt', 'b.jpg']],
  ] as const)(
    'target %s: what the window converts and what goes to the command',
    async (target, names, local, sent) => {
      const seen: string[] = [];
      const host = fakeHost({
        convert_files: (args?: Record<string, unknown>) =>
          (args!.paths as string[]).map((p) => ({ source: p, created: `${p}.uit`, error: null, warnings: [] })),
      });
      const fs = conversions(
        host,
        {
          convertPdfToJpg: async (f: FileEntry) => {
            seen.push(`jpg:${f.name}`);
            return { created: [file(`${f.name}-1.jpg`)], failed: [] };
          },
        },
        {
          convertAuditfileToXaf40: async (f: FileEntry) => {
            seen.push(`xaf:${f.name}`);
            return { created: file(`${f.name} (XAF 4.0).xaf`), warnings: ['oud'] };
          },
        },
      );
      const out = await fs.convertFiles(
        names.map((n) => file(n)),
        target,
        {},
      );
      expect(seen).toEqual(local);
      expect(host.calls.flatMap((c) => (c.args!.paths as string[]).map((p) => p.replace('C:\\Data\\', '')))).toEqual(
        sent,
      );
      expect(out.created).toHaveLength(names.length);
      if (target === 'xaf40') expect(out.warnings).toEqual(['a.xaf: oud', 'b.xaf: oud']);
    },
  );
});
