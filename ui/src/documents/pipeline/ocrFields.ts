// Fields from OCR readings: the first reading, and when its amounts do not add up, the alternative
// readings of the same image merged with it by a vote on the total.
import type { FileEntry } from '../../model/fileEntry';
import type { Ocr, OcrReading } from '../ocr/ocrReadings';
import { readingText } from '../ocr/ocrReadings';
import { extractDocumentFields } from '../recognition/extract';
import type { DocumentFields } from '../../model/documentFields';
import { mergeReadings } from './mergeReadings';

export function readingFields(reading: OcrReading, today: Date): DocumentFields | null {
  const text = readingText(reading);
  if (!text.trim()) return null;
  const fields = extractDocumentFields(text, 'ocr', today);
  return fields ? { ...fields, ocrLanguage: reading.language } : null;
}

export async function ocrFields(
  file: FileEntry,
  reading: OcrReading,
  ocr: Pick<Ocr, 'extraReadings' | 'available'>,
  today = new Date(),
): Promise<DocumentFields | null> {
  const primary = readingFields(reading, today);
  if (!primary || primary.amountsConsistent === true || !ocr.available()) return primary;
  const others = (await ocr.extraReadings(file, reading))
    .map((r) => readingFields(r, today))
    .filter((f): f is DocumentFields => f !== null);
  return others.length ? mergeReadings([primary, ...others]) : primary;
}
