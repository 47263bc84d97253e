// The conversions that run in the window, loaded on first use.
import type { DocumentConverters } from './services';
import { convertImagesToPdf } from './imagesToPdf';
import { convertPdfToJpg } from './pdfToJpg';
import { convertUblToPdf } from './ubl/ublPdf';

export const windowConverters: DocumentConverters = {
  convertImagesToPdf: (files, options) => convertImagesToPdf(files, options),
  convertPdfToJpg: (file) => convertPdfToJpg(file),
  convertUblToPdf: (file) => convertUblToPdf(file),
};
