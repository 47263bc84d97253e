// The field pipeline of this window, with its real sources: the back end's VAT checks and OCR, pdf.js
// for text layers, the content index for every reading.
import type { FileEntry } from '../../explorer/model/fileEntry';
import { fileUrl } from '../../explorer/model/fileContents';
import { indexDocumentFields } from '../../explorer/state/contentIndex';
import { loadVatCheck } from '../../vat/vatCheckStore';
import { withPdfDocument } from '../pdfDocument';
import { extractDocumentFields } from '../recognition/extract';
import type { DocumentFields } from '../recognition/record';
import { createFieldsPipeline, fileKey, type PdfMode } from './fieldsPipeline';
import { isPossibleUbl } from '../services';
import { readUbl } from '../ubl/readUbl';
import { ublFields } from '../ubl/ublFields';
import { bankXmlFields } from './bankXml';
import type { LiveSources } from './liveFields';
import { pdfErrorText } from './pdfErrors';
import { pdfText, sharedPdfText } from './pdfText';

export const NO_PATH_TEXT = 'Bestand heeft geen pad op schijf';

export async function pdfFields(file: FileEntry, mode: PdfMode, today = new Date()): Promise<DocumentFields | null> {
  if (!file.path) throw new Error(NO_PATH_TEXT);
  const url = fileUrl(file);
  let text: string;
  try {
    text =
      mode === 'gedeeld' ? await sharedPdfText(fileKey(file), url) : await withPdfDocument(url, (doc) => pdfText(doc));
  } catch (e) {
    throw new Error(pdfErrorText(e));
  }
  if (!text.trim()) return null;
  const fields = extractDocumentFields(text, 'pdf-tekst', today) ?? null;
  indexDocumentFields(file, fields, text);
  return fields;
}

export const windowPipeline = createFieldsPipeline({
  loadVatCheck,
  pdfFields: (file, mode) => pdfFields(file, mode),
  imageFields: null,
  ublFields: async (file) => {
    const invoice = await readUbl(file);
    return invoice ? ublFields(invoice) : null;
  },
  bankFields: (file) => bankXmlFields(file),
  index: indexDocumentFields,
});

/** The data panel's readings: a PDF from the documents the preview shares, anything else as the list reads it. */
export const liveSources: LiveSources = {
  async read(file) {
    if (file.kind === 'pdf' && file.path) return { fields: await pdfFields(file, 'gedeeld') };
    if (isPossibleUbl(file) && file.path) {
      // The data panel shows why an e-invoice could not be read; the list goes on to the bank test.
      const invoice = await readUbl(file);
      if (invoice) return { fields: ublFields(invoice) };
    }
    return windowPipeline.fieldsForFile(file);
  },
  loadVatCheck,
};
