import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { auditfileClient, type WorkerLike } from './client';
import { auditfileConversion, xaf40TargetPath } from './convert';
import { auditfileWorkerHandler, type AuditfileWorkerReply, type AuditfileWorkerRequest } from './protocol';
import { writeXaf40 } from './writeXaf40';

/** The worker's handler run in this thread with the real writer. */
const inline = (): WorkerLike => {
  const handle = auditfileWorkerHandler(writeXaf40);
  const w: WorkerLike = {
    onmessage: null,
    onerror: null,
    postMessage(message: AuditfileWorkerRequest, transfer: Transferable[]) {
      const reply = handle(structuredClone(message, { transfer }));
      if (reply) queueMicrotask(() => w.onmessage?.({ data: reply } as MessageEvent<AuditfileWorkerReply>));
    },
    terminate() {},
  };
  return w;
};

const XAF32 =
  '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header><fiscalYear>2023</fiscalYear><startDate>2023-01-01</startDate>' +
  '<endDate>2023-12-31</endDate><curCode>EUR</curCode><softwareDesc>X</softwareDesc></header><company>' +
  '<companyName>A</companyName><taxRegistrationCountry>NL</taxRegistrationCountry><taxRegIdent>1</taxRegIdent>' +
  '<commerceNr>1</commerceNr></company></auditfile>';

function setup(content: string, version: () => Promise<string | null> = async () => '2.1.0') {
  const writes: { path: string; text: string }[] = [];
  const convert = auditfileConversion({
    read: async () => new TextEncoder().encode(content),
    write: async (path, bytes) => {
      writes.push({ path, text: new TextDecoder().decode(bytes) });
      return path.replace('.xaf', ' (2).xaf');
    },
    client: auditfileClient(inline),
    version,
    today: () => new Date(2024, 5, 30),
  });
  return { writes, convert: convert.convertAuditfileToXaf40 };
}

const file = (extra: Partial<FileEntry> = {}): FileEntry => ({
  id: '/d/boek.xaf',
  name: 'boek.xaf',
  extension: 'xaf',
  kind: 'other',
  size: 10,
  modifiedAt: '',
  status: null,
  location: '/d',
  path: '/d/boek.xaf',
  ...extra,
});

describe('converting an auditfile to XAF 4.0', () => {
  it('writes beside the source under the name the back end makes free, and reports what had no place', async () => {
    const { writes, convert } = setup(XAF32);
    const r = await convert(file());
    expect(writes.map((w) => w.path)).toEqual(['/d/boek (XAF 4.0).xaf']);
    expect(writes[0].text).toContain('Omgezet naar XAF 4.0 door Orvalde 2.1.0 op 2024-06-30, uit XAF 3.2 (boek.xaf).');
    expect(r.created.path).toBe('/d/boek (XAF 4.0) (2).xaf');
    expect(r.warnings).toEqual(['Omgezet uit XAF 3.2; alles had een plek in XAF 4.0.']);
  });

  it('counts the notes in its message and names the product alone when the version is unknown', async () => {
    const { writes, convert } = setup(XAF32.replace('<companyName>A</companyName>', ''), async () => {
      throw new Error('geen versie');
    });
    const r = await convert(file());
    expect(writes[0].text).toContain('door Orvalde op 2024-06-30');
    expect(r.warnings[0]).toBe(
      'Omgezet uit XAF 3.2, met 1 opmerking: die staan in het Overzicht van het nieuwe bestand.',
    );
    expect(r.warnings).toHaveLength(2);
  });

  it.each([
    ['a file without a path', XAF32, { path: undefined }, 'Alleen voor bestanden op schijf'],
    [
      'a file above 500 MB',
      XAF32,
      { size: 524_288_001 },
      'Deze auditfile is te groot om om te zetten (meer dan 500 MB).',
    ],
    ['an XAF 4.0 file', XAF32.replace('XAF/3.2', 'XAF/4.0'), {}, 'Deze auditfile is al XAF 4.0'],
    ['no auditfile', '<Invoice/>', {}, 'Dit is geen auditfile'],
  ])('refuses %s', async (_, content, extra, error) => {
    const { writes, convert } = setup(content);
    await expect(convert(file(extra))).rejects.toThrow(error);
    expect(writes).toEqual([]);
  });

  it.each([
    ['/d/boek.xaf', 'boek.xaf', '/d/boek (XAF 4.0).xaf'],
    ['C:\\Boeken\\jaar.2023.adf', 'jaar.2023.adf', 'C:\\Boeken\\jaar.2023 (XAF 4.0).xaf'],
    ['/d/zonder', 'zonder', '/d/zonder (XAF 4.0).xaf'],
  ])('the target of %s is %s', (path, name, target) => {
    expect(xaf40TargetPath(path, name)).toBe(target);
  });
});
