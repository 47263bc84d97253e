// Which side a VAT amount written with a minus beside its side stands on. XAF reads "-19.93" typed "D" as
// 19.93 credit; a package that writes a return's VAT so (on a revenue line booked debit) means 19.93
// debit. The amount alone cannot tell; the VAT booked on the VAT accounts in its transaction, or else in
// its period, can, and is the only evidence taken: the line's own side is no proof, since a sale's VAT
// may stand on its cash line.
import { formatCents, formatNumber } from './labels';
import { lineAccount, lineText, transactionAt } from './lineStore';
import type { Auditfile, VatSides } from './model';
import { textAt } from './textTable';

const SHOWN = 3;

/**
 * Settles the VAT entries `candidates` (by index among all entries, ascending) of `af`, read as XAF reads
 * them: `turn`s those that the VAT booked in their transaction, else in their period, shows on the side
 * written, and notes the rest as in doubt.
 */
export function settleVatSides(af: Auditfile, candidates: readonly number[], turn: (k: number) => void): void {
  if (!candidates.length) return;
  const accountsOf = new Map<string, string[]>();
  for (const c of af.vatCodes) {
    const accounts = [c.payAccount, c.claimAccount].map((a) => a?.trim() ?? '').filter((a) => a);
    if (accounts.length) accountsOf.set(c.id.trim(), accounts);
  }
  const sides: VatSides = {
    sideWritten: 0,
    turned: 0,
    settledIn: [],
    settledTransactions: 0,
    settledPeriods: [],
    doubtful: [],
  };
  const settle = (entries: number[], ranges: [number, number][]): boolean => {
    const reading = bookedReading(af, accountsOf, ranges, entries);
    if (reading === 'sideWritten') entries.forEach(turn);
    if (reading !== undefined) sides[reading] += entries.length;
    return reading !== undefined;
  };
  // By transaction: the entries of one transaction follow each other.
  const rest = new Map<string, number[]>();
  for (const [tx, entries] of byTransaction(af, candidates)) {
    const t = transactionAt(af.transactions, tx);
    if (settle(entries, [[t.firstLine, t.firstLine + t.lineCount]])) {
      if (sides.settledTransactions++ < SHOWN) sides.settledIn.push(tx);
      continue;
    }
    const period = t.period?.trim() ?? '';
    if (period) listIn(rest, period).push(...entries);
    else sides.doubtful.push(...entries);
  }
  // Then by period, for VAT booked in a transaction of its own.
  if (rest.size) {
    const ranges = new Map<string, [number, number][]>();
    for (let tx = 0; tx < af.transactions.count; tx++) {
      const t = transactionAt(af.transactions, tx);
      const period = t.period?.trim() ?? '';
      if (rest.has(period)) listIn(ranges, period).push([t.firstLine, t.firstLine + t.lineCount]);
    }
    for (const [period, entries] of rest) {
      if (settle(entries, ranges.get(period) ?? [])) sides.settledPeriods.push(period);
      else sides.doubtful.push(...entries);
    }
    sides.doubtful.sort((a, b) => a - b);
  }
  af.vatSides = sides;
}

/** The entries `candidates` (ascending) by the transaction their line stands in. */
function byTransaction(af: Auditfile, candidates: readonly number[]): Map<number, number[]> {
  const { lines } = af;
  const out = new Map<number, number[]>();
  let line = 0;
  for (const k of candidates) {
    while (lines.vatStart[line + 1] <= k) line++;
    listIn(out, lines.tx[line]).push(k);
  }
  return out;
}

function listIn<K, V>(map: Map<K, V[]>, key: K): V[] {
  let list = map.get(key);
  if (!list) map.set(key, (list = []));
  return list;
}

/**
 * Which reading of the entries `unsure` the VAT booked on the lines `ranges` agrees with, when exactly one
 * does: every VAT entry of those lines has a code with a VAT account, and the lines on those accounts add
 * up to the entries' VAT read one way and not the other.
 */
function bookedReading(
  af: Auditfile,
  accountsOf: Map<string, string[]>,
  ranges: [number, number][],
  unsure: number[],
): 'sideWritten' | 'turned' | undefined {
  const { lines } = af;
  const accounts = new Set<string>();
  let entries = 0;
  for (const [from, end] of ranges)
    for (let k = lines.vatStart[from]; k < lines.vatStart[end]; k++) {
      const amount = lines.vatAmount[k];
      if (Number.isNaN(amount)) continue;
      const id = lines.vatId[k] >= 0 ? textAt(lines.tables.vatId, lines.vatId[k]).trim() : '';
      const codeAccounts = accountsOf.get(id);
      if (!codeAccounts) return undefined;
      for (const a of codeAccounts) accounts.add(a);
      entries += amount;
    }
  let booked = 0;
  for (const [from, end] of ranges)
    for (let i = from; i < end; i++) if (accounts.has(lineAccount(lines, i).trim())) booked += lines.amount[i];
  let written = 0;
  for (const k of unsure) written += lines.vatAmount[k];
  const asRead = booked === entries;
  const sideWritten = booked === entries - 2 * written;
  if (written === 0 || asRead === sideWritten) return undefined;
  return sideWritten ? 'sideWritten' : 'turned';
}

/** Where VAT entry k stands and how it was written: "dagboek V, boeking 12, regel 3: "-19.93" D, code 2". */
export function vatEntryPlace(af: Auditfile, k: number): string {
  const { lines } = af;
  let lo = 0;
  let hi = lines.count - 1;
  // The last line whose entries start at or before k.
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (lines.vatStart[mid] <= k) lo = mid;
    else hi = mid - 1;
  }
  const t = transactionAt(af.transactions, lines.tx[lo]);
  const nr = lineText(lines, 'nr', lo)?.trim();
  const code = lines.vatId[k] >= 0 ? textAt(lines.tables.vatId, lines.vatId[k]).trim() : '';
  return (
    `dagboek ${af.journals[t.journal]?.id.trim() || '?'}, boeking ${t.nr.trim() || lines.tx[lo] + 1}` +
    `${nr ? `, regel ${nr}` : ''}: ${vatAsWritten(lines.vatAmount[k])}${code ? `, code ${code}` : ''}`
  );
}

/** An entry read as XAF reads it, as it was written: 19.93 credit was "-19.93" D. */
export const vatAsWritten = (cents: number) => `"-${(Math.abs(cents) / 100).toFixed(2)}" ${cents < 0 ? 'D' : 'C'}`;

/** Per VAT code (trimmed, '' for none): how many of its entries are in doubt, and the cents its VAT moves read the other way. */
export function vatDoubtByCode(af: Auditfile): Map<string, { count: number; shift: number }> {
  const out = new Map<string, { count: number; shift: number }>();
  for (const k of af.vatSides?.doubtful ?? []) {
    const at = af.lines.vatId[k];
    const code = at >= 0 ? textAt(af.lines.tables.vatId, at).trim() : '';
    let d = out.get(code);
    if (!d) out.set(code, (d = { count: 0, shift: 0 }));
    d.count++;
    d.shift -= 2 * af.lines.vatAmount[k];
  }
  return out;
}

/** How VAT would move read the other way: "4,20 meer debet". */
export const vatShiftText = (cents: number) =>
  `${formatCents(Math.abs(cents))} ${cents > 0 ? 'meer debet' : 'meer credit'}`;

/** The entries in doubt as a sentence, where the first stand, and what the other reading would move per code. */
export function vatSidesDoubtText(af: Auditfile): { title: string; detail: string } | undefined {
  const doubtful = af.vatSides?.doubtful ?? [];
  const n = doubtful.length;
  if (!n) return undefined;
  const title =
    n === 1
      ? '1 btw-bedrag staat met een min naast zijn kant: of het debet of credit is, is niet zeker'
      : `${formatNumber(n)} btw-bedragen staan met een min naast hun kant: of ze debet of credit zijn, is niet zeker`;
  const places = doubtful.slice(0, SHOWN).map((k) => vatEntryPlace(af, k));
  const shifts = [...vatDoubtByCode(af)]
    .filter(([, d]) => d.shift !== 0)
    .map(([code, d]) => `${code ? `code ${code}` : 'zonder code'} ${vatShiftText(d.shift)}`);
  return {
    title,
    detail:
      `${places.join('; ')}${n > SHOWN ? '; …' : ''}. Ze tellen zoals XAF het voorschrijft (de min keert de kant om), ` +
      'en de btw op de btw-rekening in dezelfde boeking of periode beslist het niet. Bedoelt het pakket de kant die er staat, ' +
      `dan is de btw per code anders: ${shifts.join(', ')}.`,
  };
}

/** How many were read which way, as parts of a sentence: "3 btw-bedragen op de kant die er staat". */
function settledParts(af: Auditfile, stands: string): string[] {
  const s = af.vatSides;
  if (!s) return [];
  const count = (n: number) => (n === 1 ? '1 btw-bedrag' : `${formatNumber(n)} btw-bedragen`);
  return [
    s.sideWritten ? `${count(s.sideWritten)} op de kant die er ${stands}` : '',
    s.turned ? `${count(s.turned)} met de kant omgekeerd, zoals XAF het voorschrijft` : '',
  ].filter((p) => p);
}

/** The entries that their transaction's booked VAT settled, as a sentence; undefined when there are none. */
export function vatSidesSettledText(af: Auditfile): { title: string; detail: string } | undefined {
  const parts = settledParts(af, 'staat');
  const s = af.vatSides;
  if (!s || !parts.length) return undefined;
  const where = s.settledIn.map((tx) => {
    const t = transactionAt(af.transactions, tx);
    return `dagboek ${af.journals[t.journal]?.id.trim() || '?'}, boeking ${t.nr.trim() || tx + 1}`;
  });
  if (s.settledTransactions > s.settledIn.length) where.push('…');
  where.push(...s.settledPeriods.map((p) => `periode ${p}`));
  return {
    title: `Btw-bedragen met een min naast hun kant: ${parts.join(', ')} gelezen`,
    detail: `Zo klopt de btw op de btw-rekening in ${settledWhere(s)} (${where.join('; ')}).`,
  };
}

/** Where the VAT booked settled them: the same transaction, period, or either. */
const settledWhere = (s: VatSides) =>
  s.settledPeriods.length === 0
    ? 'dezelfde boeking'
    : s.settledTransactions === 0
      ? 'dezelfde periode'
      : 'dezelfde boeking of periode';

/** Why the file cannot be written as XAF 4.0, which holds each VAT amount on one side; undefined when none is in doubt. */
export function vatSidesRefusal(af: Auditfile): string | undefined {
  const doubtful = af.vatSides?.doubtful ?? [];
  const n = doubtful.length;
  if (!n) return undefined;
  const what = n === 1 ? '1 btw-bedrag staat' : `${formatNumber(n)} btw-bedragen staan`;
  const places = doubtful.slice(0, SHOWN).map((k) => vatEntryPlace(af, k));
  return (
    `Niet omgezet: ${what} met een min naast ${n === 1 ? 'zijn' : 'hun'} kant (${places.join('; ')}${n > SHOWN ? '; …' : ''}), ` +
    'en de btw op de btw-rekening in dezelfde boeking of periode zegt niet of dat debet of credit is. XAF 4.0 schrijft elk ' +
    'btw-bedrag zonder min met één kant. Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.'
  );
}

/** The note of a conversion on the entries that their transaction's booked VAT settled. */
export function vatSidesNote(af: Auditfile): string | undefined {
  const parts = settledParts(af, 'stond');
  if (!parts.length) return undefined;
  return `Btw-bedragen met een min naast hun kant zijn overgenomen: ${parts.join(', ')}; zo klopt de btw op de btw-rekening in ${settledWhere(af.vatSides!)}.`;
}
