// Word documents as HTML for the quick view: mammoth converts, and a whitelist keeps only plain
// structure, so nothing in a document from outside can run or load anything.
import { readFileBytes } from '../../model/fileContents';
import type { FileEntry } from '../../model/fileEntry';
import { promiseCache } from '../../common/fifoPromiseCache';

const KEPT = new Set(
  'P H1 H2 H3 H4 H5 H6 STRONG B EM I U S SUB SUP BR UL OL LI TABLE THEAD TBODY TFOOT TR TD TH A IMG BLOCKQUOTE PRE CODE'.split(
    ' ',
  ),
);
const REMOVED = new Set('SCRIPT STYLE IFRAME OBJECT EMBED LINK META FORM INPUT BUTTON SVG MATH'.split(' '));
const IMAGE_DATA = /^data:image\/(png|jpg|jpeg|gif|bmp|webp);/i;
const LINK = /^(https?:|mailto:)/i;

function keepAttribute(el: Element, name: string, value: string): boolean {
  const tag = el.tagName.toUpperCase();
  if (name === 'colspan' || name === 'rowspan') return /^\d+$/.test(value);
  if (tag === 'IMG' && name === 'alt') return true;
  if (tag === 'IMG' && name === 'src') return IMAGE_DATA.test(value);
  if (tag === 'A' && name === 'href') return LINK.test(value);
  return false;
}

function clean(parent: Element): void {
  for (const el of Array.from(parent.children)) {
    const tag = el.tagName.toUpperCase();
    if (REMOVED.has(tag)) {
      el.remove();
      continue;
    }
    clean(el);
    if (!KEPT.has(tag)) {
      el.replaceWith(...Array.from(el.childNodes));
      continue;
    }
    for (const attr of Array.from(el.attributes)) {
      if (!keepAttribute(el, attr.name.toLowerCase(), attr.value)) el.removeAttribute(attr.name);
    }
    if (tag === 'IMG' && !el.hasAttribute('src')) el.remove();
  }
}

export function sanitizeWordHtml(html: string): string {
  // A parsed document is inert: nothing in it runs while it is cleaned.
  const doc = new DOMParser().parseFromString(`<!doctype html><html><body>${html}</body></html>`, 'text/html');
  clean(doc.body);
  return doc.body.innerHTML;
}

interface Mammoth {
  convertToHtml(input: { arrayBuffer: ArrayBuffer }): Promise<{ value: string }>;
}

async function loadMammoth(): Promise<Mammoth> {
  const mod = (await import('mammoth/mammoth.browser.js')) as { default?: Mammoth } & Partial<Mammoth>;
  return (mod.default ?? mod) as Mammoth;
}

const wordCache = promiseCache<string>(20);

export function wordHtml(file: FileEntry): Promise<string> {
  return wordCache(`${file.path}|${file.modifiedAt}`, async () => {
    const [mammoth, bytes] = await Promise.all([loadMammoth(), readFileBytes(file)]);
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
    const result = await mammoth.convertToHtml({ arrayBuffer: buffer });
    return sanitizeWordHtml(result.value);
  });
}

export const PROTECTED_TEXT =
  'Dit document is niet te lezen (beveiligd met een wachtwoord of beschadigd). Probeer de exacte weergave.';

export function wordErrorText(message: string): string {
  return /password|encrypt|corrupt|zip/i.test(message) ? PROTECTED_TEXT : message;
}
