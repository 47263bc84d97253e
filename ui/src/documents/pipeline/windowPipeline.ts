// The field pipeline of this window, with its real sources: the back end's VAT checks and OCR, pdf.js
// for text layers, the content index for every reading.
import type { FileEntry } from '../../model/fileEntry';
import { fileUrl } from '../../model/fileContents';
import { contentIndex, indexDocumentFields } from '../../model/contentIndex';
import { loadVatCheck } from '../../model/vatCheckStore';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { afterFirstPage, openPdfDocument, withPdfDocument } from '../pdfDocument';
import { readingText, type OcrReading } from '../ocr/ocrReadings';
import { windowOcr as ocr } from '../ocr/windowOcr';
import { pageRenderer } from '../ocr/renderPage';
import { ocrFields } from './ocrFields';
import { extractDocumentFields } from '../recognition/extract';
import type { DocumentFields } from '../../model/documentFields';
import { createFieldsPipeline, fileKey, type PdfMode } from './fieldsPipeline';
import { isPossibleUbl } from '../../model/readableDocument';
import { readUbl } from '../ubl/readUbl';
import { ublFields } from '../ubl/ublFields';
import { bankXmlFields } from './bankXml';
import type { ReadingSources } from './documentReading';
import { pdfErrorText } from './pdfErrors';
import { pdfText, sharedPdfText, TEXT_PAGES } from './pdfText';

export const NO_PATH_TEXT = 'Bestand heeft geen pad op schijf';

let statementFields: (file: FileEntry) => Promise<DocumentFields | null> = async () => null;

/** The reader of bank statements, given by the bookkeeping formats at start-up; it never rejects. */
export function provideStatementFields(read: (file: FileEntry) => Promise<DocumentFields | null>): void {
  statementFields = read;
}

/** OCR of the first pages of a PDF without a text layer; the language is the first page's. */
async function scannedPdfFields(file: FileEntry, doc: PDFDocumentProxy, today: Date): Promise<DocumentFields | null> {
  const key = fileKey(file);
  const pages: OcrReading[] = [];
  for (let n = 1; n <= Math.min(doc.numPages, TEXT_PAGES); n++)
    pages.push(await ocr.ocrPdfPage(pageRenderer(doc, n), n, key));
  const text = pages.map(readingText).join('\n');
  if (!text.trim()) {
    indexDocumentFields(file, null, text);
    return null;
  }
  const found = extractDocumentFields(text, 'ocr', today);
  const fields = found ? { ...found, ocrLanguage: pages[0].language } : null;
  indexDocumentFields(file, fields, text);
  return fields;
}

export async function pdfFields(file: FileEntry, mode: PdfMode, today = new Date()): Promise<DocumentFields | null> {
  if (!file.path) throw new Error(NO_PATH_TEXT);
  const url = fileUrl(file);
  const read = async (doc: PDFDocumentProxy, text: string) => {
    if (text.trim()) {
      const fields = extractDocumentFields(text, 'pdf-tekst', today) ?? null;
      indexDocumentFields(file, fields, text);
      return fields;
    }
    if (ocr.available()) return scannedPdfFields(file, doc, today);
    indexDocumentFields(file, null, text);
    return null;
  };
  let doc: PDFDocumentProxy;
  let text: string;
  if (mode === 'los') {
    let opened = false;
    try {
      return await withPdfDocument(url, async (d) => {
        opened = true;
        let t: string;
        try {
          t = await pdfText(d);
        } catch (e) {
          throw new Error(pdfErrorText(e));
        }
        return read(d, t);
      });
    } catch (e) {
      // Failures after the opening carry their own text (OCR answers in Dutch).
      throw opened ? e : new Error(pdfErrorText(e));
    }
  }
  try {
    [doc, text] = await Promise.all([openPdfDocument(fileKey(file), url), sharedPdfText(fileKey(file), url)]);
  } catch (e) {
    throw new Error(pdfErrorText(e));
  }
  return read(doc, text);
}

async function imageFields(file: FileEntry): Promise<DocumentFields | null> {
  const reading = await ocr.ocrFileReading(file);
  const fields = await ocrFields(file, reading, ocr);
  indexDocumentFields(file, fields, readingText(reading));
  return fields;
}

export const windowPipeline = createFieldsPipeline({
  loadVatCheck,
  pdfFields: (file, mode) => pdfFields(file, mode),
  imageFields: ocr.available() ? imageFields : null,
  ublFields: async (file) => {
    const invoice = await readUbl(file);
    return invoice ? ublFields(invoice) : null;
  },
  bankFields: async (file) => (await statementFields(file)) ?? bankXmlFields(file),
  index: indexDocumentFields,
  readEmpty: (file) => contentIndex().indexedFields(file)?.empty === true,
});

/** The data panel's readings: a PDF from the documents the preview shares, anything else as the list reads it. */
export const readingSources: ReadingSources = {
  async read(file) {
    if (file.kind === 'pdf' && file.path) return { fields: await pdfFields(file, 'gedeeld') };
    if (isPossibleUbl(file) && file.path) {
      // The data panel shows why an e-invoice could not be read; the list goes on to the bank test.
      const invoice = await readUbl(file);
      if (invoice) return { fields: ublFields(invoice) };
    }
    return windowPipeline.fieldsForFile(file);
  },
  // A PDF's check waits for the page the preview is drawing, as its text does: the answer renders the
  // window again, on the thread that draws the page and hands the file to the renderer.
  async loadVatCheck(file) {
    if (file.kind === 'pdf' && file.path) await afterFirstPage(fileKey(file));
    return loadVatCheck(file);
  },
};
