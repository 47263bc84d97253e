// The selection bar's totals: per currency, over the selected documents that were read as invoices.
import type { FileEntry } from '../../model/fileEntry';
import { formatCount } from '../../model/format';
import type { IndexedFields } from '../../model/contentIndex';

export interface CurrencyTotal {
  currency: string;
  total: number;
  /** Only when every counted document in this currency has both. */
  excl?: number;
  vat?: number;
}

export interface SelectionTotals {
  totals: CurrencyTotal[];
  unread: number;
  /** Documents whose figures do not add up: left out of the totals until they are checked. */
  unsure: number;
}

export function selectionTotals(
  selected: readonly FileEntry[],
  fieldsOf: (entry: FileEntry) => IndexedFields | undefined,
  readable: (entry: FileEntry) => boolean,
): SelectionTotals {
  const per = new Map<string, { total: number; excl: number; vat: number; split: boolean }>();
  let unread = 0;
  let unsure = 0;
  for (const entry of selected) {
    if (!readable(entry)) continue;
    const f = fieldsOf(entry);
    if (!f) {
      unread++;
      continue;
    }
    if (f.total === undefined || f.notInvoice) continue;
    if (f.figures !== undefined) {
      unsure++;
      continue;
    }
    let t = per.get(f.currency);
    if (!t) per.set(f.currency, (t = { total: 0, excl: 0, vat: 0, split: true }));
    t.total += f.total;
    if (f.excl !== undefined && f.vat !== undefined) {
      t.excl += f.excl;
      t.vat += f.vat;
    } else {
      t.split = false;
    }
  }
  // Sums of cents, so 0.1 + 0.2 shows as 0.30.
  const cents = (x: number) => Math.round(x * 100) / 100;
  const totals = [...per].map(([currency, t]) =>
    t.split
      ? { currency, total: cents(t.total), excl: cents(t.excl), vat: cents(t.vat) }
      : { currency, total: cents(t.total) },
  );
  return { totals, unread, unsure };
}

export function selectedCountText(n: number): string {
  return n === 1 ? '1 bestand geselecteerd' : `${formatCount(n)} bestanden geselecteerd`;
}

export function unsureText(n: number): string {
  return `${formatCount(n)} niet meegeteld: bedragen kloppen niet`;
}

export function unreadText(n: number): string {
  return `${formatCount(n)} nog niet gelezen`;
}
