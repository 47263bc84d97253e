// ".xfc" archives written by Debian's zip, an independent writer, plus hand-damaged copies of them.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { constants, deflateRawSync } from 'node:zlib';
import { afterAll, describe, expect, it } from 'vitest';
import { decodeAuditfileText } from '../decode';
import { readAuditfile } from '../read';
import { FILE_TOO_LARGE, readChosenFile, readExample, EXAMPLE_FAILED } from './readChosenFile';
import {
  ZIP_DAMAGED,
  ZIP_ENCRYPTED,
  ZIP_NO_AUDITFILE,
  ZIP_TOO_LARGE,
  ZIP_UNKNOWN_METHOD,
  unpackAuditfile,
} from './xfc';

const dir = mkdtempSync(join(tmpdir(), 'od-xfc-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const SMALL = '<?xml version="1.0"?><auditfile><header><fiscalYear>2024</fiscalYear></header></auditfile>';
const LARGE = `<?xml version="1.0"?><auditfile><header><fiscalYear>2025</fiscalYear></header>${'<!-- vulling -->'.repeat(400)}</auditfile>`;

let serial = 0;
/** A ZIP file of these entries, made by the zip command with its options. */
function zip(entries: Record<string, string | Uint8Array>, options: string[] = []): Uint8Array {
  const work = mkdtempSync(join(dir, 'z'));
  for (const [name, content] of Object.entries(entries)) writeFileSync(join(work, name), content);
  const out = join(dir, `${++serial}.zip`);
  execFileSync('zip', ['-q', '-X', ...options, out, ...Object.keys(entries)], { cwd: work });
  return new Uint8Array(readFileSync(out));
}

/** A one-entry ZIP file by hand, deflated, declaring any unpacked size. */
function zipOfOne(name: string, packed: Uint8Array, size: number): Uint8Array {
  const n = new TextEncoder().encode(name);
  const out = new Uint8Array(30 + n.length + packed.length + 46 + n.length + 22);
  const v = new DataView(out.buffer);
  v.setUint32(0, 0x04034b50, true);
  v.setUint16(8, 8, true);
  v.setUint32(18, packed.length, true);
  v.setUint32(22, size, true);
  v.setUint16(26, n.length, true);
  out.set(n, 30);
  out.set(packed, 30 + n.length);
  const c = 30 + n.length + packed.length;
  v.setUint32(c, 0x02014b50, true);
  v.setUint16(c + 10, 8, true);
  v.setUint32(c + 20, packed.length, true);
  v.setUint32(c + 24, size, true);
  v.setUint16(c + 28, n.length, true);
  out.set(n, c + 46);
  const e = c + 46 + n.length;
  v.setUint32(e, 0x06054b50, true);
  v.setUint16(e + 8, 1, true);
  v.setUint16(e + 10, 1, true);
  v.setUint32(e + 12, 46 + n.length, true);
  v.setUint32(e + 16, c, true);
  return out;
}

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const u16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const setU32 = (b: Uint8Array, at: number, v: number) => new DataView(b.buffer, b.byteOffset).setUint32(at, v, true);
/** Offset of the first central directory entry, from the end record. */
const central = (b: Uint8Array) => new DataView(b.buffer, b.byteOffset).getUint32(b.length - 22 + 16, true);

describe('unpacking a ZIP-packed auditfile', () => {
  it.each([
    ['an auditfile beside a readme', { 'audit.xaf': SMALL, 'readme.txt': 'lees mij' }, [], SMALL],
    ['the larger of two auditfiles', { 'klein.xaf': SMALL, 'groot.XML': LARGE }, [], LARGE],
    ['a stored entry, not inflated', { 'audit.xaf': LARGE }, ['-0'], LARGE],
    ['a deflated entry', { 'audit.adf': LARGE }, ['-9'], LARGE],
  ])('%s', async (_, entries, options, expected) => {
    expect(text(await unpackAuditfile(zip(entries, options)))).toBe(expected);
  });

  it('a stored entry is really stored and a deflated one deflated', () => {
    expect(u16(zip({ 'a.xaf': LARGE }, ['-0']), 8)).toBe(0);
    expect(u16(zip({ 'a.xaf': LARGE }), 8)).toBe(8);
  });

  it.each<[string, () => Uint8Array, string]>([
    ['no auditfile inside', () => zip({ 'readme.txt': 'lees mij' }), ZIP_NO_AUDITFILE],
    ['a password', () => zip({ 'audit.xaf': LARGE }, ['-P', 'geheim']), ZIP_ENCRYPTED],
    ['bzip2 (method 12)', () => zip({ 'audit.xaf': LARGE }, ['-Z', 'bzip2']), ZIP_UNKNOWN_METHOD],
    [
      'more than 64 KB after the directory',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        const out = new Uint8Array(z.length + 70_000);
        out.set(z);
        return out;
      },
      ZIP_DAMAGED,
    ],
    [
      'a file cut short',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        return z.slice(0, z.length - 30);
      },
      ZIP_DAMAGED,
    ],
    [
      'a local header offset past the end',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        setU32(z, central(z) + 42, z.length + 10);
        return z;
      },
      ZIP_DAMAGED,
    ],
    [
      'a compressed size past the end',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        setU32(z, central(z) + 20, z.length);
        return z;
      },
      ZIP_DAMAGED,
    ],
    [
      'a local header without its signature',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        z[0] = 0;
        return z;
      },
      ZIP_DAMAGED,
    ],
    [
      'an entry count larger than the directory',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        z[z.length - 22 + 10] = 2;
        return z;
      },
      ZIP_DAMAGED,
    ],
    [
      'a declared size larger than the data inflates to',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        setU32(z, central(z) + 24, LARGE.length + 1);
        return z;
      },
      ZIP_DAMAGED,
    ],
    [
      'a broken deflate stream',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        const start = 30 + u16(z, 26) + u16(z, 28);
        z.fill(0xff, start, start + 8);
        return z;
      },
      ZIP_DAMAGED,
    ],
    [
      'an unpacked size above the limit',
      () => {
        const z = zip({ 'audit.xaf': LARGE });
        setU32(z, central(z) + 24, 524_288_001);
        return z;
      },
      ZIP_TOO_LARGE,
    ],
  ])('refuses %s', async (_, make, error) => {
    await expect(unpackAuditfile(make())).rejects.toThrow(error);
  });

  it('a zip bomb declaring 1 KB stops at 1 KB instead of inflating its 4 GB', async () => {
    // 4,096 flushed deflate blocks of 1 MB of zeros each, then an empty final block: about 4 MB packed.
    const block = deflateRawSync(new Uint8Array(1 << 20), {
      flush: constants.Z_SYNC_FLUSH,
      finishFlush: constants.Z_SYNC_FLUSH,
    });
    const packed = new Uint8Array(block.length * 4096 + 5);
    for (let i = 0; i < 4096; i++) packed.set(block, i * block.length);
    packed.set([1, 0, 0, 0xff, 0xff], block.length * 4096);
    await expect(unpackAuditfile(zipOfOne('audit.xaf', packed, 1024))).rejects.toThrow(ZIP_DAMAGED);
  });

  it('damaged at random, an archive gives the packed auditfile or one of the Dutch texts, nothing else', async () => {
    const good = zip({ 'audit.xaf': LARGE, 'readme.txt': 'lees mij' });
    const texts = new Set([ZIP_DAMAGED, ZIP_ENCRYPTED, ZIP_NO_AUDITFILE, ZIP_TOO_LARGE, ZIP_UNKNOWN_METHOD]);
    let seed = 38;
    const next = () => (seed = (seed * 1103515245 + 12345) >>> 0);
    for (let round = 0; round < 400; round++) {
      const bad = good.slice(0, round % 5 === 0 ? next() % good.length : good.length);
      for (let k = 0; k < 1 + (round % 4); k++) if (bad.length) bad[next() % bad.length] = next() & 0xff;
      const outcome = await unpackAuditfile(bad).then(
        (bytes) => (bytes.length <= 524_288_000 ? 'gelezen' : 'te groot'),
        (e: Error) => (texts.has(e.message) ? 'geweigerd' : e.message),
      );
      expect(['gelezen', 'geweigerd']).toContain(outcome);
    }
  });

  it('a password is refused before the method and the size before the method', async () => {
    const both = zip({ 'audit.xaf': LARGE }, ['-P', 'geheim', '-Z', 'bzip2']);
    await expect(unpackAuditfile(both)).rejects.toThrow(ZIP_ENCRYPTED);
    const big = zip({ 'audit.xaf': LARGE }, ['-Z', 'bzip2']);
    setU32(big, central(big) + 24, 600_000_000);
    await expect(unpackAuditfile(big)).rejects.toThrow(ZIP_TOO_LARGE);
  });
});

describe('reading a chosen file on the page', () => {
  const client = { read: async (bytes: Uint8Array) => readAuditfile(decodeAuditfileText(bytes)) };
  const file = (name: string, bytes: Uint8Array, size = bytes.length) => ({
    name,
    size,
    arrayBuffer: async () => bytes.slice().buffer,
  });
  const random = new Uint8Array(5000).map((_, i) => (i * 7919 + 13) % 251);

  it('an auditfile, packed or not, is read with the chosen file name and size', async () => {
    const packed = zip({ 'audit.xaf': LARGE });
    const ready = await readChosenFile(file('jaar.xfc', packed), client);
    expect(ready).toMatchObject({ name: 'jaar.xfc', size: packed.length });
    expect(ready.auditfile.header.fiscalYear).toBe('2025');
    const utf16 = new Uint8Array([0xff, 0xfe, ...new Uint8Array(Buffer.from(SMALL, 'utf16le'))]);
    expect((await readChosenFile(file('utf16.xaf', utf16), client)).auditfile.header.fiscalYear).toBe('2024');
  });

  it.each([
    ['jaar.XFC', random, 'jaar.XFC is versleuteld voor de Belastingdienst. Maak de auditfile opnieuw aan'],
    ['jaar.xaf', random, 'jaar.xaf is geen auditfile. Kies een XAF-bestand (.xaf, .xfc of .xml) of een ADF-bestand'],
    ['notities.xfc', zip({ 'notities.xml': '<notities/>' }), 'notities.xfc is geen auditfile.'],
  ])('%s is refused with its text', async (name, bytes, error) => {
    await expect(readChosenFile(file(name, bytes), client)).rejects.toThrow(error);
  });

  it('a file above 500 MB is refused before it is read; a reader without an auditfile is named', async () => {
    const huge = { name: 'groot.xaf', size: 524_288_001, arrayBuffer: () => Promise.reject(new Error('gelezen')) };
    await expect(readChosenFile(huge, client)).rejects.toThrow(FILE_TOO_LARGE);
    const none = { read: async () => null };
    await expect(readChosenFile(file('a.xaf', new TextEncoder().encode(SMALL)), none)).rejects.toThrow(
      'a.xaf kon niet als auditfile worden gelezen.',
    );
  });

  it('the example is shown as fictitious, and any failure gives one text', async () => {
    const ready = await readExample(async () => SMALL, client);
    expect(ready).toMatchObject({ name: 'Voorbeeld: Auditfile_2025.xaf (fictief)', size: SMALL.length });
    await expect(readExample(async () => 'geen auditfile', client)).rejects.toThrow(EXAMPLE_FAILED);
    await expect(readExample(() => Promise.reject(new Error('x')), client)).rejects.toThrow(EXAMPLE_FAILED);
  });
});
