// Amounts printed below their labels: a heading row ("Nettobetrag  MwSt-Betrag
// MwSt-%  Endbetrag") over rows of figures, matched by column. Only a text
// that kept its layout (a PDF's text layer) has the columns to match.

import {
  type AmountMatch,
  amountsMatch,
  findAmountMatches,
  parseAmountText,
  roundCents,
} from '../../model/amountSyntax';
import { type Cell, cellsOf } from './layout';
import type { VatLine } from '../../model/documentFields';

type Role = 'net' | 'vat' | 'total' | 'rate';

export interface ColumnReading {
  net?: number;
  vat?: number;
  total?: number;
  /** Per-rate rows whose VAT is the rate of their base. */
  pairs: VatLine[];
}

const RATE_HEAD_RE = /%|satz\b|\brate\b|\btaux\b|stawka|tarief/i;
const AMOUNT_NOUN_RE = /betrag|bedrag|amount|montant|kwota|wert|summe|\bsum\b/i;
const NET_HEAD_RE =
  /netto|\bnet\b|excl|exkl|\bht\b|hors\s+tax|grondslag|\bbasis|\bbase\b|taxable|sub\s*-?\s*total|zwischensumme|warto[śs][ćc]\s+netto/i;
const GROSS_HEAD_RE = /brutto|bruto|\bincl|\binkl|\bttc\b|\bgross\b/i;
const VAT_HEAD_RE = /\b(?:btw|vat|mwst|ust|tva|tax|taxe|moms|mva|iva|podatek|ptu)\b|steuer/i;
const TOTAL_HEAD_RE =
  /endbetrag|gesamt|\btotal|totaal|summe|\brazem\b|amount\s+due|te\s+betalen|zahlbetrag|rechnungsbetrag|[àa]\s+payer/i;

// "VAT 20%", "MwSt. 19 %": the heading of a VAT amount at that rate.
const HEAD_RATE_RE = /(\d{1,2}(?:[.,]\d{1,2})?)\s?%/;

function roleOf(text: string): Role | undefined {
  if (text.length > 40) return undefined;
  if (RATE_HEAD_RE.test(text) && !AMOUNT_NOUN_RE.test(text) && !(HEAD_RATE_RE.test(text) && VAT_HEAD_RE.test(text))) {
    return 'rate';
  }
  if (NET_HEAD_RE.test(text)) return 'net';
  if (GROSS_HEAD_RE.test(text)) return 'total';
  if (VAT_HEAD_RE.test(text)) return 'vat';
  if (TOTAL_HEAD_RE.test(text)) return 'total';
  return undefined;
}

interface Heading extends Cell {
  role?: Role;
  /** The rate a VAT heading names. */
  rate?: number;
}

// Cells a row of figures may hold besides amounts: rates, counts, currency codes and marks.
const FIGURE_CELL_RE = /^(?:[-+]?[\d.,'\u00a0 ]+\s?%?|[A-Z]{3}|[€$£]|%|-)$/;

interface Row {
  net?: number;
  vat?: number;
  total?: number;
  rate?: number;
}

const RATE_VALUE_RE = /^(\d{1,2}(?:[.,]\d{1,2})?)\s?%?$/;

function headingOf(line: string): Heading[] | undefined {
  const cells = cellsOf(line);
  if (cells.length < 2 || findAmountMatches(line).length > 0) return undefined;
  const headings = cells.map((c): Heading => {
    const role = roleOf(c.text);
    const rate = role === 'vat' ? HEAD_RATE_RE.exec(c.text)?.[1] : undefined;
    return rate === undefined ? { ...c, role } : { ...c, role, rate: Number(rate.replace(',', '.')) };
  });
  const amountRoles = new Set(headings.map((h) => h.role).filter((r) => r !== undefined && r !== 'rate'));
  return amountRoles.size >= 2 ? headings : undefined;
}

/** The heading above a figure: the one it overlaps most, else the nearest within three columns. */
function headingAbove(span: { start: number; end: number }, headings: readonly Heading[]): Heading | undefined {
  let best: Heading | undefined;
  let bestOverlap = 0;
  for (const h of headings) {
    const overlap = Math.min(span.end, h.end) - Math.max(span.start, h.start);
    if (overlap > bestOverlap) {
      best = h;
      bestOverlap = overlap;
    }
  }
  if (best) return best;
  let bestGap = 4;
  for (const h of headings) {
    const gap = Math.max(h.start - span.end, span.start - h.end);
    if (gap < bestGap) {
      best = h;
      bestGap = gap;
    }
  }
  return best;
}

// "Umsatzsteuer (S )", "VAT standard", "MwSt. voll": a row's label naming its tax, without figures.
const isVatRowLabel = (text: string): boolean => text.length <= 30 && !/\d/.test(text) && VAT_HEAD_RE.test(text);

// "Razem:", "Total", "Summe": a row of sums below the item rows, under the same headings.
const SUM_LABEL_RE = /^(?:razem|suma|ogó[łl]em|total|totaal|totalen|summe|gesamt|som|sum|totaux|totalt|i alt)\b\s*:?$/i;

/** The row of figures under the headings; `labelled`: its first cell may name it a sum. */
function rowOf(line: string, headings: readonly Heading[], labelled: boolean): Row | undefined {
  let cells = cellsOf(line);
  if (labelled) {
    if (cells.length < 2 || !SUM_LABEL_RE.test(cells[0].text)) return undefined;
    cells = cells.slice(1);
  } else if (cells.length > 2 && isVatRowLabel(cells[0].text)) {
    // "Umsatzsteuer (S )   202,33   7   14,16": a row of a VAT breakdown named by its tax.
    cells = cells.slice(1);
  }
  if (cells.length === 0 || !cells.every((c) => FIGURE_CELL_RE.test(c.text))) return undefined;
  const amounts: AmountMatch[] = findAmountMatches(line).filter((a) => a.start >= cells[0].start);
  if (amounts.length < 2) return undefined;
  const row: Row = {};
  for (const a of amounts) {
    const heading = headingAbove(a, headings);
    const role = heading?.role;
    if (role === undefined || role === 'rate') continue;
    if (row[role] !== undefined) continue;
    row[role] = Math.abs(a.value);
    if (heading?.rate !== undefined) row.rate ??= heading.rate;
  }
  for (const c of cells) {
    const m = RATE_VALUE_RE.exec(c.text);
    if (m && headingAbove(c, headings)?.role === 'rate') row.rate = Number(m[1].replace(',', '.'));
  }
  const roles = [row.net, row.vat, row.total].filter((x) => x !== undefined).length;
  return roles >= 2 && !contradicts(row) ? row : undefined;
}

/** A row whose figures contradict each other (net + VAT is not the total) is read wrong. */
function contradicts(row: Row): boolean {
  if (row.net !== undefined && row.vat !== undefined && row.total !== undefined) {
    return !amountsMatch(roundCents(row.net + row.vat), row.total);
  }
  return false;
}

// Headings as single words at the end of a line, for a text layer that lost the columns: the
// figures of each row below map onto them from the right, where rows are always filled.
const FIGURE_TOKEN_RE = /^(?:[-+]?[\d.,']+%?|[A-Z]{3}|[€$£%]|-)$/;
const AMOUNT_TOKEN_RE = /^[-+]?(?:\d{1,3}(?:[.,']\d{3})+|\d+)[.,]\d{2}$/;

// Headings and rows of figures are short lines.
const MAX_TABLE_LINE = 300;

function trailingRoles(line: string): Role[] | undefined {
  if (line.length > MAX_TABLE_LINE || findAmountMatches(line).length > 0) return undefined;
  const words = line.trim().split(/\s+/);
  const roles: Role[] = [];
  for (let k = words.length - 1; k >= 0; k--) {
    const role = roleOf(words[k]);
    if (role === undefined) break;
    roles.unshift(role);
  }
  return new Set(roles.filter((r) => r !== 'rate')).size >= 2 ? roles : undefined;
}

/** A row of figures read from the right against the trailing headings; only a row that checks out counts. */
function trailingRow(line: string, roles: readonly Role[]): Row | undefined {
  if (line.length > MAX_TABLE_LINE) return undefined;
  const tokens = line.trim().split(/\s+/);
  if (tokens.length < roles.length || !tokens.every((t) => FIGURE_TOKEN_RE.test(t))) return undefined;
  const tail = tokens.slice(tokens.length - roles.length);
  const signed: Row = {};
  roles.forEach((role, k) => {
    const token = tail[k];
    if (role === 'rate') {
      const m = RATE_VALUE_RE.exec(token);
      if (m) signed.rate = Number(m[1].replace(',', '.'));
    } else if (AMOUNT_TOKEN_RE.test(token)) signed[role] = parseAmountText(token);
  });
  const { net, vat, total, rate } = signed;
  const added = net !== undefined && vat !== undefined && total !== undefined;
  const rated = net !== undefined && vat !== undefined && rate !== undefined;
  if (!added && !rated) return undefined;
  if (added && contradicts(signed)) return undefined;
  if (!added && !amountsMatch(roundCents(((net as number) * (rate as number)) / 100), vat as number)) return undefined;
  const row: Row = {};
  if (net !== undefined) row.net = Math.abs(net);
  if (vat !== undefined) row.vat = Math.abs(vat);
  if (total !== undefined) row.total = Math.abs(total);
  if (rate !== undefined) row.rate = rate;
  return row;
}

function trailingRows(lines: readonly string[], from: number, roles: readonly Role[]): Row[] {
  const rows: Row[] = [];
  let blanks = 0;
  for (let k = from; k < lines.length && rows.length < MAX_ROWS; k++) {
    if (lines[k].trim() === '') {
      if (++blanks > MAX_BLANKS) break;
      continue;
    }
    const row = trailingRow(lines[k], roles);
    if (!row) break;
    rows.push(row);
    blanks = 0;
  }
  return rows;
}

const sumOf = (rows: readonly Row[], key: 'net' | 'vat' | 'total'): number | undefined =>
  rows.every((r) => r[key] !== undefined) ? roundCents(rows.reduce((s, r) => s + (r[key] as number), 0)) : undefined;

const sameRow = (a: Row, b: Row): boolean =>
  a.net === b.net && a.vat === b.vat && a.total === b.total && a.rate === b.rate;

function tableReading(rows: Row[]): ColumnReading {
  const distinct = rows.filter((r, i) => !rows.slice(0, i).some((q) => sameRow(q, r)));
  let sum: Row;
  let rateRows: Row[];
  const last = distinct[distinct.length - 1];
  const before = distinct.slice(0, -1);
  const isSumRow =
    before.length > 0 &&
    (['net', 'vat', 'total'] as const).some((k) => {
      const s = sumOf(before, k);
      return s !== undefined && last[k] !== undefined && amountsMatch(s, last[k] as number);
    });
  if (distinct.length === 1) {
    sum = last;
    rateRows = distinct;
  } else if (isSumRow) {
    sum = last;
    rateRows = before;
  } else {
    sum = { net: sumOf(distinct, 'net'), vat: sumOf(distinct, 'vat'), total: sumOf(distinct, 'total') };
    rateRows = distinct;
  }
  const pairs: VatLine[] = [];
  for (const r of rateRows) {
    if (r.rate === undefined || r.net === undefined || r.vat === undefined) continue;
    if (amountsMatch(roundCents((r.net * r.rate) / 100), r.vat)) pairs.push({ rate: r.rate, base: r.net, vat: r.vat });
  }
  const reading: ColumnReading = { pairs };
  if (sum.net !== undefined) reading.net = sum.net;
  if (sum.vat !== undefined) reading.vat = sum.vat;
  if (sum.total !== undefined) reading.total = sum.total;
  return reading;
}

const MAX_BLANKS = 3;
const MAX_ROWS = 8;
// How far below its headings a row of sums may stand, past the item rows.
const MAX_REACH = 40;

/** Every heading row with figures below it, read by column. */
export function readAmountColumns(lines: readonly string[]): ColumnReading[] {
  const out: ColumnReading[] = [];
  for (let i = 0; i < lines.length; i++) {
    // Headings and figures are laid out in columns: a text without runs of blanks has none.
    const headings = lines[i].includes('  ') ? headingOf(lines[i]) : undefined;
    let rows: Row[] = [];
    let k = i + 1;
    if (headings) [rows, k] = rowsBelow(lines, i, headings);
    if (rows.length === 0) {
      const roles = trailingRoles(lines[i]);
      if (roles) rows = trailingRows(lines, i + 1, roles);
      if (rows.length > 0) k = i + 1 + rows.length;
    }
    if (rows.length > 0) out.push(tableReading(rows));
    if (headings || rows.length > 0) i = Math.max(i, k - 1);
  }
  return out;
}

/** The rows of figures under column headings, and the line where the reading stopped. */
function rowsBelow(lines: readonly string[], i: number, headings: readonly Heading[]): [Row[], number] {
  const rows: Row[] = [];
  let blanks = 0;
  let k = i + 1;
  // Rows of figures right below the headings ...
  for (; k < lines.length && rows.length < MAX_ROWS; k++) {
    if (lines[k].trim() === '') {
      if (++blanks > MAX_BLANKS) break;
      continue;
    }
    const row = rowOf(lines[k], headings, false);
    if (!row) break;
    rows.push(row);
    blanks = 0;
  }
  // ... or, below item rows, a row of sums named as such.
  if (rows.length === 0) {
    for (; k < lines.length && k <= i + MAX_REACH; k++) {
      if (lines[k].includes('  ') && headingOf(lines[k])) break;
      const row = rowOf(lines[k], headings, true);
      if (row) {
        rows.push(row);
        break;
      }
    }
  }
  return [rows, k];
}
