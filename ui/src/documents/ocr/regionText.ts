// The text inside a frame dragged over the preview: OCR word boxes and ordinary text runs whose centre
// lies inside it, in reading order, and what a bookkeeper copies out of it.
import { findIbans } from '../../model/iban';
import { amountPattern, amountText, parseAmountText } from '../../model/amountSyntax';

/** A rectangle in viewport coordinates. */
export interface Frame {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** A frame narrower or lower than this is a click, not a frame. */
export const MIN_FRAME = 4;

export function isFrame(f: Frame): boolean {
  return f.right - f.left >= MIN_FRAME && f.bottom - f.top >= MIN_FRAME;
}

export interface Token {
  text: string;
  x: number;
  y: number;
  height: number;
}

function centreInside(r: DOMRect, f: Frame): boolean {
  // Text that is not laid out (hidden, collapsed) has no place on the screen.
  if (r.width === 0 && r.height === 0) return false;
  const cx = r.left + r.width / 2;
  const cy = r.top + r.height / 2;
  return cx >= f.left && cx <= f.right && cy >= f.top && cy <= f.bottom;
}

/** Rows by top: a token joins the row whose first token's top lies within half that token's height. */
export function tokenRows(tokens: readonly Token[]): string {
  const rows: Token[][] = [];
  for (const t of [...tokens].sort((a, b) => a.y - b.y || a.x - b.x)) {
    const row = rows[rows.length - 1];
    if (row && Math.abs(row[0].y - t.y) < 0.5 * row[0].height) row.push(t);
    else rows.push([t]);
  }
  return rows
    .map((r) =>
      r
        .sort((a, b) => a.x - b.x)
        .map((t) => t.text)
        .join(' '),
    )
    .join('\n');
}

export function regionText(root: Element, frame: Frame): string {
  const tokens: Token[] = [];
  const doc = root.ownerDocument;
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const range = doc.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.nodeValue ?? '';
    const box = node.parentElement?.closest('[data-ocr-box]');
    if (box && root.contains(box)) {
      const trimmed = text.trim();
      const r = box.getBoundingClientRect();
      if (trimmed && centreInside(r, frame)) tokens.push({ text: trimmed, x: r.left, y: r.top, height: r.height });
      continue;
    }
    for (const m of text.matchAll(/\S+/g)) {
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      const r = range.getBoundingClientRect();
      if (centreInside(r, frame)) tokens.push({ text: m[0], x: r.left, y: r.top, height: r.height });
    }
  }
  return tokenRows(tokens);
}

export interface RegionFindings {
  text: string;
  ibans: string[];
  amounts: string[];
  dates: string[];
}

const DATE_RE = /\b(\d{1,2}[-/.]\d{1,2}[-/.]\d{4}|\d{4}-\d{2}-\d{2})\b/g;

export function regionFindings(text: string): RegionFindings {
  const amounts = new Set<string>();
  for (const m of text.matchAll(amountPattern())) {
    const value = parseAmountText(m[0]);
    if (value !== undefined) amounts.add(amountText(value));
  }
  const dates = new Set<string>();
  for (const m of text.matchAll(DATE_RE)) dates.add(m[1]);
  return { text, ibans: findIbans(text), amounts: [...amounts], dates: [...dates] };
}
