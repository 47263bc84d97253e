// The amount highlighter: every amount in the preview coloured like a highlighter pen. Text is marked
// with a CSS custom highlight (no change to the page's own DOM, so text selection and the PDF text
// layer keep working); OCR boxes, which hold one reading each, are marked as a whole.
import { useEffect, type RefObject } from 'react';
import type { AmountHighlight } from '../../model/displayPrefs';
import { findAmountMatches } from '../../model/amountSyntax';

export const HIGHLIGHT_NAME = 'od-bedragen';
const STYLE_ID = 'od-bedragen-style';

/** The colours a user can choose, with their labels. */
export const highlightChoices: readonly { key: Exclude<AmountHighlight, 'uit'>; label: string; colour: string }[] = [
  { key: 'geel', label: 'Geel', colour: '#fff066' },
  { key: 'groen', label: 'Groen', colour: '#a6f5b8' },
  { key: 'roze', label: 'Roze', colour: '#ffa8d8' },
  { key: 'blauw', label: 'Blauw', colour: '#a8d8ff' },
  { key: 'oranje', label: 'Oranje', colour: '#ffc978' },
];

export function highlightColour(setting: AmountHighlight): string | null {
  return highlightChoices.find((c) => c.key === setting)?.colour ?? null;
}

/** An OCR box is an amount only when the amount is all it holds. */
const WHOLE_BOX_AMOUNT = /^[€$£]?\s*-?\d{1,3}(?:[.,'\u00a0\u202f]\d{3})*[.,]\d{2}-?$/;

export function isWholeBoxAmount(text: string): boolean {
  return WHOLE_BOX_AMOUNT.test(text.trim());
}

const SKIPPED = '[data-ocr-box], input, textarea, button, select';
const HAS_AMOUNT = /\d[.,]\d{2}/;

/** The ranges of every amount in the container's own text (OCR boxes and form controls left out). */
export function amountRanges(container: Element): Range[] {
  const doc = container.ownerDocument;
  const walker = doc.createTreeWalker(container, 4 /* NodeFilter.SHOW_TEXT */);
  const ranges: Range[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.nodeValue ?? '';
    if (!HAS_AMOUNT.test(text) || node.parentElement?.closest(SKIPPED)) continue;
    for (const m of findAmountMatches(text)) {
      const range = doc.createRange();
      range.setStart(node, m.start);
      range.setEnd(node, m.end);
      ranges.push(range);
    }
  }
  return ranges;
}

function markBoxes(container: Element, on: boolean): void {
  for (const box of container.querySelectorAll('[data-ocr-box]')) {
    if (on && isWholeBoxAmount(box.textContent ?? '')) box.setAttribute('data-bedrag', '');
    else box.removeAttribute('data-bedrag');
  }
}

interface Registered {
  ranges: Range[];
  observer: MutationObserver | null;
  frame: number | null;
}

// One highlight for the whole document: every registered container adds its ranges to it.
const registered = new Map<Element, Registered>();
let current: AmountHighlight = 'uit';

interface HighlightRegistry {
  set(name: string, highlight: unknown): void;
  delete(name: string): void;
}

function highlightRegistry(): { registry: HighlightRegistry; make: (ranges: Range[]) => unknown } | null {
  const css = (globalThis as { CSS?: { highlights?: HighlightRegistry } }).CSS;
  const Ctor = (globalThis as { Highlight?: new (...ranges: Range[]) => unknown }).Highlight;
  if (!css?.highlights || !Ctor) return null;
  return { registry: css.highlights, make: (ranges) => new Ctor(...ranges) };
}

function styleElement(): HTMLStyleElement {
  let style = document.getElementById(STYLE_ID) as HTMLStyleElement | null;
  if (!style) {
    style = document.createElement('style');
    style.id = STYLE_ID;
    document.head.appendChild(style);
  }
  return style;
}

function apply(): void {
  const colour = highlightColour(current);
  const all = colour ? [...registered.values()].flatMap((r) => r.ranges) : [];
  const api = highlightRegistry();
  if (api) {
    if (all.length > 0) api.registry.set(HIGHLIGHT_NAME, api.make(all));
    else api.registry.delete(HIGHLIGHT_NAME);
  }
  styleElement().textContent = colour
    ? `::highlight(${HIGHLIGHT_NAME}) { background-color: ${colour}8c; } ` +
      `[data-ocr-box][data-bedrag] { background-color: ${colour}8c; border-radius: 2px; }`
    : '';
}

function compute(container: Element, entry: Registered): void {
  entry.frame = null;
  entry.ranges = amountRanges(container);
  markBoxes(container, true);
  apply();
}

const nextFrame = (fn: () => void): number =>
  typeof requestAnimationFrame === 'function' ? requestAnimationFrame(fn) : (setTimeout(fn, 16) as unknown as number);
const cancelFrame = (id: number): void =>
  typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(id) : clearTimeout(id);

function register(container: Element): () => void {
  const entry: Registered = { ranges: [], observer: null, frame: null };
  registered.set(container, entry);
  // Content changes come in bursts (a PDF page's text layer, an OCR reading): once per frame is enough.
  const schedule = () => {
    if (entry.frame === null) entry.frame = nextFrame(() => compute(container, entry));
  };
  if (typeof MutationObserver !== 'undefined') {
    entry.observer = new MutationObserver(schedule);
    entry.observer.observe(container, { childList: true, subtree: true, characterData: true });
  }
  compute(container, entry);
  return () => {
    entry.observer?.disconnect();
    if (entry.frame !== null) cancelFrame(entry.frame);
    registered.delete(container);
    markBoxes(container, false);
    apply();
  };
}

/** Highlights the amounts in the container while the setting names a colour. */
export function useAmountHighlight(container: RefObject<Element | null>, setting: AmountHighlight): void {
  useEffect(() => {
    current = setting;
    const el = container.current;
    if (!el) return;
    if (setting === 'uit') {
      markBoxes(el, false);
      apply();
      return;
    }
    return register(el);
  }, [container, setting]);
}
