import { describe, expect, test } from 'vitest';
import { newFileEntry } from '../model/fileEntry';
import { paymentReferenceCheckDigit, refusingAuditfileConverter } from './services';

test.each([
  ['000000000000001', 9],
  ['000000000000010', 7],
  ['000000000000006', 1],
  ['000000000000000', 0],
  ['987654321098765', 9],
])('check digit of ?%s is %d', (digits, check) => {
  expect(paymentReferenceCheckDigit(`0${digits}`)).toBe(check);
});

describe('auditfile conversion refusals', () => {
  const converter = refusingAuditfileConverter(async () => ({
    convertAuditfileToXaf40: async (f) => ({ created: f, warnings: [] }),
  }));
  test.each([
    [524_288_000, null],
    [524_288_001, 'Deze auditfile is te groot om om te zetten (meer dan 500 MB).'],
  ])('%d bytes', async (size, refusal) => {
    const file = newFileEntry('/a/boek.xaf', '/a', size);
    const run = converter.convertAuditfileToXaf40(file);
    if (refusal) await expect(run).rejects.toThrow(refusal);
    else await expect(run).resolves.toMatchObject({ created: file });
  });

  test('only files on disk', async () => {
    const file = { ...newFileEntry('/a/boek.xaf', '/a'), path: undefined };
    await expect(converter.convertAuditfileToXaf40(file)).rejects.toThrow('Alleen voor bestanden op schijf');
  });
});
