// The conversions that run in the window, loaded on first use.
import type { DocumentConverters } from './services';
import { convertImagesToPdf } from './imagesToPdf';
import { convertPdfToJpg } from './pdfToJpg';

export const windowConverters: DocumentConverters = {
  convertImagesToPdf: (files, options) => convertImagesToPdf(files, options),
  convertPdfToJpg: (file) => convertPdfToJpg(file),
  convertUblToPdf: () => Promise.reject(new Error('E-facturen omzetten naar PDF is nog niet beschikbaar')),
};
