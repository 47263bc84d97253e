// The text layer of a PDF's first pages, as the recognition reads it.
import { LruCache } from '../../common/lruCache';
import { afterFirstPage, openPdfDocument } from '../pdfDocument';

export const TEXT_PAGES = 5;

/** What the text reading needs of a pdf.js document. */
export interface TextDocument {
  numPages: number;
  getPage(n: number): Promise<{ getTextContent(): Promise<{ items: readonly object[] }> }>;
}

/**
 * Items in content order: a line feed after an item that ends a line, else a blank, and a line feed
 * after each page. Blanks and tabs before a line feed are dropped.
 */
export async function pdfText(doc: TextDocument, pages = TEXT_PAGES): Promise<string> {
  let out = '';
  for (let n = 1; n <= Math.min(doc.numPages, pages); n++) {
    const content = await (await doc.getPage(n)).getTextContent();
    for (const item of content.items) {
      if (!('str' in item) || typeof item.str !== 'string') continue;
      out += item.str + ('hasEOL' in item && item.hasEOL ? '\n' : ' ');
    }
    out += '\n';
  }
  return out.replace(/[ \t]+\n/g, '\n');
}

const texts = new LruCache<Promise<string>>(6);

/** The text of the shared document under `key`, kept for the six most recent files. */
export function sharedPdfText(key: string, url: string): Promise<string> {
  const cached = texts.get(key);
  if (cached) return cached;
  const text = openPdfDocument(key, url).then(async (doc) => {
    await afterFirstPage(key);
    return pdfText(doc);
  });
  text.catch(() => {
    if (texts.get(key) === text) texts.delete(key);
  });
  texts.set(key, text);
  return text;
}
