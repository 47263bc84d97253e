// @vitest-environment happy-dom
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { testEntry } from './testEntry';
import type { AuditfileClient } from './client';
import { auditfileLoader, type AuditfileLoad, type AuditfileSource } from './load';
import { emptyAuditfile, type Auditfile } from './model';
import { useReport, type XbrlReader } from './useReport';
import { xbrlLoader, type XbrlSource } from '../xbrl/load';
import { ReportPreview } from './viewer/ReportPreview';

afterEach(cleanup);

const XAF = '<auditfile xmlns="http://www.auditfiles.nl/XAF/4.0"></auditfile>';
const entry = testEntry;

function fakes(contents: Record<string, Uint8Array>) {
  const reads: string[] = [];
  const source: AuditfileSource = {
    readHead: async (f, limit) => contents[f.name].slice(0, limit),
    readAll: async (f) => {
      reads.push(f.name);
      if (!contents[f.name]) throw new Error('Kan niet lezen');
      return contents[f.name].slice();
    },
  };
  const client = {
    read: async (bytes: Uint8Array | Promise<Uint8Array>) => ({
      ...emptyAuditfile('4.0'),
      company: { name: `${(await bytes).length}`, addresses: [] },
    }),
    readChunks: async (size: number, chunks: (onChunk: (chunk: Uint8Array) => void) => Promise<void>) => {
      let length = 0;
      await chunks((chunk) => (length += chunk.length));
      return { ...emptyAuditfile('4.0'), company: { name: `${length} van ${size}`, addresses: [] } };
    },
    convert: async () => {
      throw new Error('niet nodig');
    },
  } as AuditfileClient;
  return { reads, source, client };
}

const utf8 = (s: string) => new TextEncoder().encode(s);

/** XBRL reports read from the same fake files, without the Dutch taxonomy's tables. */
function xbrlReader(source: AuditfileSource): XbrlReader {
  const xbrlSource: XbrlSource = {
    readHead: source.readHead,
    readAll: (f) => source.readAll(f, () => {}),
    readPath: async () => null,
    pathStyle: () => 'posix',
  };
  return { source: xbrlSource, load: xbrlLoader(xbrlSource, async () => ({})) };
}
/** The same auditfile as UTF-16 with its mark, and as UTF-8 with a mark: both must be recognised. */
const utf16 = (s: string) => new Uint8Array([0xff, 0xfe, ...[...s].flatMap((c) => [c.charCodeAt(0), 0])]);
const withBom = (s: string) => new Uint8Array([0xef, 0xbb, 0xbf, ...utf8(s)]);

describe('loading an auditfile', () => {
  it('keeps the last two files, drops the oldest, and tries a failed one again', async () => {
    const { reads, source, client } = fakes({ 'a.xaf': utf8(XAF), 'b.xaf': utf16(XAF), 'c.xaf': withBom(XAF) });
    const load = auditfileLoader(source, client);
    for (const name of ['a.xaf', 'b.xaf', 'a.xaf', 'b.xaf', 'c.xaf', 'b.xaf', 'a.xaf'])
      expect(await load(entry(name))).not.toBeNull();
    expect(reads).toEqual(['a.xaf', 'b.xaf', 'c.xaf', 'a.xaf']);

    const broken = fakes({});
    broken.source.readHead = async () => utf8(XAF);
    const retry = auditfileLoader(broken.source, broken.client);
    await expect(retry(entry('x.xaf'))).rejects.toThrow('Kan niet lezen');
    await expect(retry(entry('x.xaf'))).rejects.toThrow('Kan niet lezen');
    expect(broken.reads).toEqual(['x.xaf', 'x.xaf']);
  });

  it('hands the chunks of a source that streams to the worker as they come, with progress', async () => {
    const { source, client } = fakes({ 'a.xaf': utf8(XAF) });
    const chunked: AuditfileSource = {
      ...source,
      readChunks: async (_, onChunk) => [utf8(XAF.slice(0, 10)), utf8(XAF.slice(10))].forEach(onChunk),
    };
    const progress: number[] = [];
    const af = await auditfileLoader(chunked, client)(entry('a.xaf', { size: XAF.length }), (n) => progress.push(n));
    expect(af?.company.name).toBe(`${XAF.length} van ${XAF.length}`);
    expect(progress).toEqual([10, XAF.length]);

    // A read that needs the file whole after all takes its chunks again: progress starts over, never past the size.
    const twice = {
      ...client,
      readChunks: async (size: number, chunks: Parameters<typeof client.readChunks>[1]) => {
        await chunks(() => {});
        return client.readChunks(size, chunks);
      },
    } as AuditfileClient;
    progress.length = 0;
    await auditfileLoader(chunked, twice)(entry('a.xaf', { size: XAF.length, modifiedAt: '2024-01-02 10:00' }), (n) =>
      progress.push(n),
    );
    expect(progress).toEqual([10, XAF.length, 10, XAF.length]);
  });

  it('refuses a file above 500 MB and gives none for a file that is no auditfile', async () => {
    const { reads, source, client } = fakes({ 'a.xml': utf8('<invoice/>') });
    const load = auditfileLoader(source, client);
    await expect(load(entry('big.xaf', { size: 524_288_001 }))).rejects.toThrow(
      'Deze auditfile is te groot om hier te tonen (meer dan 500 MB).',
    );
    expect(await load(entry('a.xml'))).toBeNull();
    expect(reads).toEqual([]);
  });
});

describe('the report hook', () => {
  it('drops a result that arrives after the selection moved on', async () => {
    const { source } = fakes({ 'a.xaf': utf8(XAF), 'b.xaf': utf8(XAF) });
    const pending: Record<string, (af: Auditfile) => void> = {};
    const load: AuditfileLoad = (f) => new Promise((resolve) => (pending[f.name] = resolve));
    const { result, rerender } = renderHook(({ file }) => useReport(file, source, load), {
      initialProps: { file: entry('a.xaf') },
    });
    await act(async () => {});
    expect(result.current.reading).toBe('auditfile');
    rerender({ file: entry('b.xaf') });
    await act(async () => {});
    await act(async () => pending['a.xaf']({ ...emptyAuditfile('3.2'), company: { name: 'A', addresses: [] } }));
    expect(result.current.report).toBeNull();
    await act(async () => pending['b.xaf']({ ...emptyAuditfile('3.2'), company: { name: 'B', addresses: [] } }));
    expect(result.current.report?.kind === 'auditfile' && result.current.report.auditfile.company.name).toBe('B');
  });

  it('shows the ordinary preview for other files and the error for a failed read', async () => {
    const { source, client } = fakes({ 'e.xml': utf8('<Invoice/>'), 'k.xaf': utf8(XAF) });
    const load: AuditfileLoad = async (f) => {
      if (f.name === 'k.xaf') throw new Error('Kapot bestand');
      return auditfileLoader(source, client)(f);
    };
    const xbrl = xbrlReader(source);
    const view = render(
      <ReportPreview file={entry('e.xml')} copy={() => {}} fallback="gewoon" source={source} load={load} xbrl={xbrl} />,
    );
    await screen.findByText('gewoon');
    view.rerender(
      <ReportPreview file={entry('k.xaf')} copy={() => {}} fallback="gewoon" source={source} load={load} xbrl={xbrl} />,
    );
    await screen.findByText('Dit bestand kan niet worden getoond');
    screen.getByText('Kapot bestand');
  });

  it('an XBRL instance is read as a report and shown by the XBRL viewer; a broken one says why', async () => {
    const instance = (name: string) =>
      `<xbrl xmlns="http://www.xbrl.org/2003/instance" xmlns:t="http://example.com/t"><context id="c"><entity><identifier scheme="http://www.kvk.nl/kvk-id">12345678</identifier></entity><period><instant>2024-12-31</instant></period></context><t:LegalEntityName contextRef="c">${name}</t:LegalEntityName></xbrl>`;
    const { source } = fakes({
      'r.xbrl': utf8(instance('Fietsen B.V.')),
      'r.xml': utf8(instance('Ook als xml')),
      'kapot.xbrl': utf8('<xbrl xmlns="http://www.xbrl.org/2003/instance"><a></xbrl>'),
    });
    const load: AuditfileLoad = async () => null;
    const xbrl = xbrlReader(source);
    const preview = (name: string) => (
      <ReportPreview file={entry(name)} copy={() => {}} fallback="gewoon" source={source} load={load} xbrl={xbrl} />
    );
    const view = render(preview('r.xbrl'));
    const region = await screen.findByRole('region', { name: 'XBRL-rapport' });
    expect(region.textContent).toContain('Fietsen B.V.');
    expect(region.textContent).toContain('KvK 12345678');
    view.rerender(preview('r.xml'));
    await screen.findByText('Ook als xml');
    view.rerender(preview('kapot.xbrl'));
    await screen.findByText('Geen geldige XBRL-instantie');
  });
});
