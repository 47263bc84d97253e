import { describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { OcrReading } from '../ocr/ocrReadings';
import { ocrFields } from './ocrFields';

const today = new Date('2026-06-01T12:00:00Z');

/** A reading with one word box per line of text. */
const reading = (lines: string[], language = 'nl'): OcrReading => ({
  text: lines.join('\n'),
  width: 1000,
  height: 1000,
  language,
  rotation: 0,
  lines: lines.map((text, i) => ({ text, words: [{ text, x: 10, y: 20 + 30 * i, width: 400, height: 20 }] })),
});

const photo = { id: 'b', name: 'bon.jpg', path: '/m/bon.jpg', modifiedAt: 't' } as FileEntry;
const head = ['Bakkerij Jansen', 'Kerkstraat 4, Utrecht', 'Kassabon 2026-118', 'Datum 03-04-2026'];
const consistent = reading([...head, 'Subtotaal 10,33', 'Btw 21% 2,17', 'Totaal 12,50']);
// The amounts of the receipt were not read at all.
const garbled = reading(head);

describe('fields from OCR', () => {
  test('a consistent first reading needs no alternatives', async () => {
    const extraReadings = vi.fn(async () => [garbled]);
    const fields = await ocrFields(photo, consistent, { extraReadings, available: () => true }, today);
    expect(fields).toMatchObject({ source: 'ocr', totalAmount: 12.5, amountsConsistent: true, ocrLanguage: 'nl' });
    expect(extraReadings).not.toHaveBeenCalled();
  });

  test("amounts that do not add up take the alternatives' vote, keeping the first reading's other fields", async () => {
    const first = await ocrFields(photo, garbled, { extraReadings: async () => [], available: () => true }, today);
    expect(first?.amountsConsistent).not.toBe(true);
    const merged = await ocrFields(
      photo,
      garbled,
      { extraReadings: async () => [consistent, reading([])], available: () => true },
      today,
    );
    expect(merged).toMatchObject({ totalAmount: 12.5, vatAmount: 2.17, amountsConsistent: true });
    expect(merged?.counterparty).toBe(first?.counterparty);
    expect(merged?.documentDate).toBe(first?.documentDate);
  });

  test('an empty reading gives no fields; without OCR no alternatives are asked', async () => {
    const extraReadings = vi.fn(async () => [consistent]);
    expect(await ocrFields(photo, reading([]), { extraReadings, available: () => true }, today)).toBeNull();
    await ocrFields(photo, garbled, { extraReadings, available: () => false }, today);
    expect(extraReadings).not.toHaveBeenCalled();
  });
});
