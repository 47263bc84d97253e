import { describe, expect, test } from 'vitest';
import { newFileEntry, type FileEntry } from '../model/fileEntry';
import { fakeHost } from '../platform/fakeHost';
import { createConversions } from './conversions';
import { createFileConverter, type FileConverter } from './fileConversions';
import { convertFilesCommand } from './services';

function file(name: string, location = 'C:\\Data'): FileEntry {
  return newFileEntry(`${location}\\${name}`, location, 10);
}

function converter(host: ReturnType<typeof fakeHost>, inShell = true) {
  const demoCalls: string[] = [];
  const demo: FileConverter = {
    convertFiles: async (entries, target) => {
      demoCalls.push(`${target} ${entries.map((e) => e.name).join(',')}`);
      return { created: [], failed: [], warnings: [] };
    },
  };
  const native = createConversions({
    convertCommand: (paths, target) => convertFilesCommand(paths, target, host.invoke),
  });
  return { demoCalls, convert: createFileConverter({ inShell, native, demo: () => demo }) };
}

describe('converting files where they lie', () => {
  test('an empty selection sends nothing', async () => {
    const host = fakeHost();
    const { convert, demoCalls } = converter(host);
    await expect(convert.convertFiles([], 'pdf', {})).resolves.toEqual({ created: [], failed: [], warnings: [] });
    expect(host.calls).toEqual([]);
    expect(demoCalls).toEqual([]);
  });

  test('files on disk go to the back end', async () => {
    const host = fakeHost({
      convert_files: [{ source: 'C:\\Data\\a.sta', created: 'C:\\Data\\a.xml', error: null, warnings: [] }],
    });
    const out = await converter(host).convert.convertFiles([file('a.sta')], 'camt053', {});
    expect(host.calls).toEqual([{ command: 'convert_files', args: { paths: ['C:\\Data\\a.sta'], target: 'camt053' } }]);
    expect(out.created.map((e) => e.name)).toEqual(['a.xml']);
  });

  test.each([
    ['a demo folder inside the program', true, 'demo:bank'],
    ['any folder outside the program', false, 'C:\\Data'],
  ])('%s goes to the demo', async (_what, inShell, location) => {
    const host = fakeHost();
    const { convert, demoCalls } = converter(host, inShell);
    await convert.convertFiles([{ ...file('a.sta'), location }], 'camt053', {});
    expect(demoCalls).toEqual(['camt053 a.sta']);
    expect(host.calls).toEqual([]);
  });
});
