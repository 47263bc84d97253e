import { describe, expect, it } from 'vitest';
import { checkUtf8, decodeAuditfileHead, decodeAuditfileText, detectAuditfile, NotUtf8 } from './decode';

const bytes = (...parts: (string | number[])[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === 'string' ? [...new TextEncoder().encode(p)] : p)));
const utf16le = (s: string) => [0xff, 0xfe, ...[...s].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])];
const utf16be = (s: string) => [0xfe, 0xff, ...[...s].flatMap((c) => [c.charCodeAt(0) >> 8, c.charCodeAt(0) & 0xff])];

describe('decodeAuditfileText', () => {
  it.each([
    ['UTF-16LE by its mark', bytes(utf16le('<auditfile>é')), '<auditfile>é'],
    ['UTF-16BE by its mark', bytes(utf16be('<auditfile>é')), '<auditfile>é'],
    [
      'a declared single-byte encoding wins over valid UTF-8',
      bytes('<?xml version="1.0" encoding="windows-1252"?><a>', [0xc3, 0xa9], '</a>'),
      '<?xml version="1.0" encoding="windows-1252"?><a>Ã©</a>',
    ],
    ['ISO-8859-1 in another spelling', bytes("<?xml encoding='Latin1' ?>", [0xe9]), "<?xml encoding='Latin1' ?>é"],
    ['invalid UTF-8 without a declaration', bytes('<a>', [0xe9], '</a>'), '<a>é</a>'],
    ['Windows-1252 has the euro sign at 0x80', bytes('<a>', [0x80], '</a>'), '<a>€</a>'],
    ['a UTF-8 mark is dropped', bytes([0xef, 0xbb, 0xbf], 'CLAIR1.00.00'), 'CLAIR1.00.00'],
    ['UTF-8 declared as such', bytes('<?xml encoding="utf-8"?>é'), '<?xml encoding="utf-8"?>é'],
  ])('%s', (_, input, text) => {
    expect(decodeAuditfileText(input)).toBe(text);
  });

  it('decodes the first bytes of a file without taking a cut-off character for bad UTF-8', () => {
    // "é" cut after its first byte: the head must still read as UTF-8, not turn into Windows-1252.
    expect(decodeAuditfileHead(bytes('<a>ë', [0xc3]))).toBe('<a>ë');
    expect(decodeAuditfileHead(bytes(utf16le('<auditfile>')).subarray(0, 7))).toBe('<a');
  });
});

describe('detectAuditfile', () => {
  it.each([
    ['CLAIR1.00.00 Boekhouding', 'adf'],
    ['\uFEFFCLAIR1.00.00 Boekhouding', 'adf'],
    ['<auditfile>', 'xml'],
    ['<auditfile/>', 'xml'],
    ['<?xml version="1.0"?>\n<!-- export -->\n<x:AUDITFILE xmlns:x="urn:a">', 'xml'],
    ['\uFEFF  <?xml version="1.0"?><?pi x?>\r\n<auditfile\txmlns="urn:a">', 'xml'],
    ['<auditfileX>', null],
    ['<!DOCTYPE auditfile><auditfile>', null],
    ['<?xml version="1.0"?><invoice/>', null],
    ['<!-- not closed <auditfile>', null],
    ['<auditfile', null],
    ['hello', null],
    [' CLAIR1.00.00', null],
  ])('%j is %s', (text, kind) => {
    expect(detectAuditfile(text)).toBe(kind);
  });
});

describe('checkUtf8', () => {
  const strict = new TextDecoder('utf-8', { fatal: true });
  const isUtf8 = (b: Uint8Array) => {
    try {
      strict.decode(b);
      return true;
    } catch {
      return false;
    }
  };
  const passes = (b: Uint8Array) => {
    try {
      return checkUtf8(b, 0, true) === b.length;
    } catch (e) {
      if (e instanceof NotUtf8) return false;
      throw e;
    }
  };

  it('agrees with a strict decoder at any alignment, with the bad byte anywhere', () => {
    // Mostly ASCII, as a file is, so the four-bytes-at-a-time path runs between the characters.
    const pieces = ['abcdefgh', 'é', '€', '😀', '<a>', '\u00a0'].map((p) => new TextEncoder().encode(p));
    const bad = [[0xc3], [0xe2, 0x82], [0xc0, 0x80], [0xed, 0xa0, 0x80], [0xf4, 0x90, 0x80, 0x80], [0xff], [0x80]];
    let seed = 7;
    const random = (n: number) => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % n;
    for (let round = 0; round < 300; round++) {
      const parts: number[] = [];
      for (let k = random(12); k >= 0; k--) parts.push(...pieces[random(pieces.length)]);
      if (round % 2) parts.splice(random(parts.length + 1), 0, ...bad[random(bad.length)]);
      // Placed at every offset in a larger buffer: the aligned words start at different bytes.
      const offset = round % 5;
      const buffer = new Uint8Array(offset + parts.length + 3);
      buffer.set(parts, offset);
      const b = buffer.subarray(offset, offset + parts.length);
      expect(passes(b), `${parts}`).toBe(isUtf8(b));
    }
  });

  it('stops before a character the bytes still to come may finish, unless they are all there', () => {
    const b = new Uint8Array([0x61, 0x62, 0x63, 0x64, 0x65, 0xe2, 0x82]);
    expect(checkUtf8(b, 0, false)).toBe(5);
    expect(() => checkUtf8(b, 5, true)).toThrow(NotUtf8);
    expect(checkUtf8(new Uint8Array([0x61, 0xe2, 0x82, 0xac]), 1, false)).toBe(1);
    expect(checkUtf8(new Uint8Array([0x61, 0xe2, 0x82, 0xac, 0x61]), 1, false)).toBe(5);
  });
});
