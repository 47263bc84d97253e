// @vitest-environment happy-dom
import { cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { conversionOffers } from '../../documents/services';
import type { FileEntry } from '../../model/fileEntry';
import { testEntry } from './testEntry';
import { classifyAuditfiles, classifyHead, useAuditfileKinds } from './classify';

afterEach(cleanup);

const utf8 = (s: string) => new TextEncoder().encode(s);
const utf16 = (s: string) => new Uint8Array([0xff, 0xfe, ...new Uint8Array(Buffer.from(s, 'utf16le'))]);
const XAF32 = '<?xml version="1.0"?><auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header>';
const XAF40 =
  '<?xml version="1.0"?><auditfile xmlns="https://www.odb.belastingdienst.nl/Belastingdienst/BCPP/1.1/structures/XmlauditfileXAF_4.0">';

describe('classifying the head of a file', () => {
  it.each<[string, Uint8Array, string | null]>([
    ['XAF 3.2', utf8(XAF32), 'XAF'],
    ['XAF 4.0 by the tax administration namespace', utf8(XAF40), 'XAF40'],
    ['XAF 4.0 by a "/xaf/4.0" path in any case', utf8('<auditfile xmlns="http://www.auditfiles.nl/XAF/4.0">'), 'XAF40'],
    ['ADF', utf8('CLAIR1.00.00 Voorbeeld'), 'XAF'],
    ['UTF-8 with a byte-order mark', new Uint8Array([0xef, 0xbb, 0xbf, ...utf8(XAF32)]), 'XAF'],
    ['UTF-16 XAF 4.0', utf16(XAF40), 'XAF40'],
    ['other XML', utf8('<?xml version="1.0"?><notities/>'), null],
    ['a cash register auditfile', utf8('<auditfile xmlns="http://www.auditfiles.nl/XAA/3.2"><header>'), null],
    ['a SAF-T file', utf8('<auditfile xmlns="urn:StandardAuditFile-Taxation-CashRegister:NO">'), null],
    ['an OECD SAF-T file', utf8('<AuditFile xmlns="urn:OECD:StandardAuditFile-Tax:PT_1.04_01"><Header>'), null],
    ['a DOCTYPE before the root', utf8('<!DOCTYPE auditfile><auditfile>'), null],
  ])('%s', (_, head, expected) => {
    expect(classifyHead(head)).toBe(expected);
  });
});

const entry = testEntry;

function disk(contents: Record<string, string>) {
  const reads: string[] = [];
  const readHead = async (file: FileEntry, limit: number) => {
    reads.push(file.name);
    if (!(file.name in contents)) throw new Error('Kan niet lezen');
    return utf8(contents[file.name]).slice(0, limit);
  };
  return { reads, readHead };
}

describe('the conversion to XAF 4.0 offered by content', () => {
  const contents = { 'export.xml': XAF32, 'nieuw.xaf': XAF40, 'oud.xaf': XAF32, 'notities.xml': '<notities/>' };
  const files = [
    'export.xml',
    'nieuw.xaf',
    'oud.xaf',
    'notities.xml',
    'kapot.xaf',
    'kapot (XAF 4.0).xaf',
    'factuur.pdf',
  ].map((n) => entry(n));

  it('an auditfile by content is offered whatever its name; XAF 4.0 never; unread files by name', async () => {
    const { readHead } = disk(contents);
    const kinds = await classifyAuditfiles(files, readHead);
    expect(Object.fromEntries(kinds)).toEqual({ '/d/export.xml': 'XAF', '/d/nieuw.xaf': 'XAF40', '/d/oud.xaf': 'XAF' });
    const offer = conversionOffers(files, (f) => kinds.get(f.id) ?? null).find((o) => o.target === 'xaf40');
    expect(offer?.files.map((f) => f.name)).toEqual(['export.xml', 'oud.xaf', 'kapot.xaf']);
  });

  it('looks only at candidates, at most 500, and reads each file once until it changes', async () => {
    const { reads, readHead } = disk(contents);
    const many = Array.from({ length: 600 }, (_, i) => entry(`a${i}.txt`));
    const known = new Map();
    await classifyAuditfiles(
      [entry('map', { kind: 'folder', extension: '' }), entry('los.xaf', { path: '' }), ...many],
      readHead,
      known,
    );
    expect(reads).toHaveLength(500);
    expect(reads[0]).toBe('a0.txt');
    reads.length = 0;
    await classifyAuditfiles([entry('oud.xaf'), entry('kapot.xaf')], readHead, known);
    await classifyAuditfiles([entry('oud.xaf'), entry('kapot.xaf')], readHead, known);
    // A file that failed to read is asked again; a read one only when its modification time changes.
    expect(reads).toEqual(['oud.xaf', 'kapot.xaf', 'kapot.xaf']);
    await classifyAuditfiles([entry('oud.xaf', { modifiedAt: '2024-02-02 09:00' })], readHead, known);
    expect(reads.at(-1)).toBe('oud.xaf');
  });

  it('the hook answers for the current selection and follows it', async () => {
    const { readHead } = disk(contents);
    const { result, rerender } = renderHook(({ sel }) => useAuditfileKinds(sel, readHead), {
      initialProps: { sel: [entry('export.xml')] },
    });
    await waitFor(() => expect(result.current.get('/d/export.xml')).toBe('XAF'));
    rerender({ sel: [entry('nieuw.xaf')] });
    expect(result.current.get('/d/export.xml')).toBeUndefined();
    await waitFor(() => expect(result.current.get('/d/nieuw.xaf')).toBe('XAF40'));
  });
});
