// The boxes of the Dutch VAT return from the documents of a selection: totals per VAT class and side,
// the balance, a weighted confidence and the warnings, and the whole-euro figures rounded in the
// filer's favour that the user copies into the return.
import { roundCents } from '../model/amountSyntax';
import type { FolderSide } from '../model/folderMarkings';
import { formatDate, formatMoney } from '../model/format';
import {
  chargesForeignVat,
  oneStopShopNumber,
  type VatBucket,
  type VatDocument,
  type VatIssueKey,
} from './vatBreakdown';

/** "alle", "zonder-datum" or a quarter "YYYY-Qn". */
export type VatPeriod = string;

export function quarterOf(date: string | undefined): string | undefined {
  const m = date ? /^(\d{4})-(\d{2})/.exec(date) : null;
  if (!m) return undefined;
  return `${m[1]}-Q${Math.ceil(Number(m[2]) / 3)}`;
}

export function periodLabel(period: VatPeriod): string {
  if (period === 'alle') return 'Alle datums';
  if (period === 'zonder-datum') return 'Zonder datum';
  const m = /^(\d{4})-Q([1-4])$/.exec(period);
  return m ? `Q${m[2]} ${m[1]}` : period;
}

export function inPeriod(doc: VatDocument, period: VatPeriod): boolean {
  if (period === 'alle') return true;
  if (period === 'zonder-datum') return !doc.date;
  return quarterOf(doc.date) === period;
}

export type RoundKind = 'omzet' | 'btw' | 'voorbelasting';

/** Whole euros: input VAT up, turnover and VAT owed down; amounts whole after cent rounding stay. */
export function roundInFavour(amount: number, kind: RoundKind): number {
  const x = roundCents(amount);
  const whole = kind === 'voorbelasting' ? Math.ceil(x - 1e-6) : Math.floor(x + 1e-6);
  return whole === 0 ? 0 : whole;
}

export interface BucketTotal {
  base: number;
  vat: number;
  count: number;
  /** The distinct rates of its parts: a low-rate bucket over 2018 and 2019 holds 6% and 9%. */
  rates: number[];
}

export interface SideTotals {
  buckets: Partial<Record<VatBucket, BucketTotal>>;
  vat: number;
  count: number;
}

/** A number, null (the user fills it in) or undefined (no such cell on the line). */
export type RubriekCell = number | null | undefined;

export interface RubriekLine {
  group?: string;
  code: string;
  label: string;
  omzet?: number | null;
  btw?: number | null;
  hint?: string;
  computed?: boolean;
}

export interface VatReturnTotals {
  verkoop: SideTotals;
  inkoop: SideTotals;
  rubrieken: RubriekLine[];
  balance: number;
  confidence: number | null;
  pending: number;
  included: VatDocument[];
  /** Counted documents whose figures do not add up: left out of every total until checked. */
  unverified: VatDocument[];
  issueCounts: Partial<Record<VatIssueKey, number>>;
  warnings: string[];
}

const OWED_VAT_BUCKETS: readonly VatBucket[] = ['21', '9', 'gemengd'];

export function sideTotals(docs: readonly VatDocument[]): SideTotals {
  const buckets: Partial<Record<VatBucket, BucketTotal>> = {};
  for (const d of docs) {
    for (const p of d.parts) {
      const t = (buckets[p.bucket] ??= { base: 0, vat: 0, count: 0, rates: [] });
      t.base = roundCents(t.base + p.base);
      t.vat = roundCents(t.vat + p.vat);
      t.count++;
      if (p.rate !== undefined && !t.rates.includes(p.rate)) t.rates.push(p.rate);
    }
  }
  const vat = roundCents(OWED_VAT_BUCKETS.reduce((s, b) => s + (buckets[b]?.vat ?? 0), 0));
  return { buckets, vat, count: docs.length };
}

export interface WholeEuros {
  verschuldigd: number;
  voorbelasting: number;
  eindtotaal: number;
}

/**
 * Whole-euro owed VAT, input VAT and end total. `mixedSalesVat` is the sales VAT at mixed 21%/9% that
 * belongs to none of the lines 1 to 4 but is owed all the same: leaving it out would declare too little.
 */
export function returnWholeEuros(rubrieken: readonly RubriekLine[], mixedSalesVat = 0): WholeEuros {
  let verschuldigd = 0;
  for (const l of rubrieken) {
    if (/^[1-4]/.test(l.code) && typeof l.btw === 'number') verschuldigd += roundInFavour(l.btw, 'btw');
  }
  if (mixedSalesVat !== 0) verschuldigd += roundInFavour(mixedSalesVat, 'btw');
  const line5b = rubrieken.find((l) => l.code === '5b');
  const voorbelasting = typeof line5b?.btw === 'number' ? roundInFavour(line5b.btw, 'voorbelasting') : 0;
  return { verschuldigd, voorbelasting, eindtotaal: verschuldigd - voorbelasting };
}

/** The whole-euro figures of a totals result, its mixed sales VAT included. */
export function totalsWholeEuros(totals: VatReturnTotals): WholeEuros {
  return returnWholeEuros(totals.rubrieken, totals.verkoop.buckets.gemengd?.vat ?? 0);
}

const SELF = 'btw zelf berekenen';

function rubrieken(S: SideTotals, P: SideTotals, balance: number): RubriekLine[] {
  const s = (b: VatBucket) => S.buckets[b];
  const p = (b: VatBucket) => P.buckets[b];
  const base = (t: BucketTotal | undefined) => t?.base ?? 0;
  const vat = (t: BucketTotal | undefined) => t?.vat ?? 0;
  const pVerlegd = p('verlegd') !== undefined;
  const pEu = p('eu') !== undefined;
  const pOutsideEu = p('buiten-eu') !== undefined;
  return [
    {
      group: 'Rubriek 1: Prestaties binnenland',
      code: '1a',
      label: 'Leveringen/diensten belast met hoog tarief',
      omzet: base(s('21')),
      btw: vat(s('21')),
    },
    { code: '1b', label: 'Leveringen/diensten belast met laag tarief', omzet: base(s('9')), btw: vat(s('9')) },
    { code: '1c', label: 'Leveringen/diensten belast met overige tarieven, behalve 0%', omzet: null, btw: null },
    { code: '1d', label: 'Privégebruik', omzet: null, btw: null },
    {
      code: '1e',
      label: 'Leveringen/diensten belast met 0% of niet bij u belast',
      omzet: roundCents(base(s('0')) + base(s('verlegd'))),
    },
    {
      group: 'Rubriek 2: Verleggingsregelingen binnenland',
      code: '2a',
      label: 'Leveringen/diensten waarbij de omzetbelasting naar u is verlegd',
      omzet: base(p('verlegd')),
      btw: pVerlegd ? null : 0,
      ...(pVerlegd ? { hint: SELF } : {}),
    },
    {
      group: 'Rubriek 3: Prestaties naar of in het buitenland',
      code: '3a',
      label: 'Leveringen naar landen buiten de EU (uitvoer)',
      omzet: base(s('export')),
    },
    { code: '3b', label: 'Leveringen naar of diensten in landen binnen de EU', omzet: base(s('eu')) },
    { code: '3c', label: 'Installatie/afstandsverkopen binnen de EU', omzet: null },
    {
      group: 'Rubriek 4: Prestaties vanuit het buitenland aan u verricht',
      code: '4a',
      label: 'Leveringen/diensten uit landen buiten de EU',
      omzet: pOutsideEu ? base(p('buiten-eu')) : null,
      btw: null,
      ...(pOutsideEu ? { hint: SELF } : {}),
    },
    {
      code: '4b',
      label: 'Leveringen/diensten uit landen binnen de EU',
      omzet: pEu ? base(p('eu')) : null,
      btw: null,
      ...(pEu ? { hint: SELF } : {}),
    },
    {
      group: 'Rubriek 5: Voorbelasting, kleineondernemersregeling en eindtotaal',
      code: '5a',
      label: 'Verschuldigde omzetbelasting (rubrieken 1 t/m 4)',
      btw: S.vat,
      computed: true,
    },
    { code: '5b', label: 'Voorbelasting', btw: P.vat },
    { code: '5d', label: 'Vermindering volgens de kleineondernemersregeling', btw: null },
    { code: '', label: 'Eindtotaal', btw: balance, computed: true },
  ];
}

function counted(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

type OtherVat = 'buitenland' | 'eenloket' | 'invoer' | 'tarief';

function otherVatKind(d: VatDocument): OtherVat {
  const shop = d.fields ? oneStopShopNumber(d.fields) : undefined;
  if (shop) return shop.imports ? 'invoer' : 'eenloket';
  // Without the document's fields nothing says otherwise than the class's name: VAT of abroad.
  return !d.fields || chargesForeignVat(d.fields) ? 'buitenland' : 'tarief';
}

/**
 * Why purchase VAT of another rate is no input VAT, each kind with its own amount: VAT of a supplier abroad is
 * reclaimed in its country, VAT through a one-stop shop nowhere, and a rate that is not Dutch on the document's
 * date, from a supplier not known to be abroad, is only that.
 */
function otherPurchaseVatWarnings(purchases: readonly VatDocument[]): string[] {
  const sums = new Map<OtherVat, number>();
  for (const d of purchases) {
    const parts = d.parts.filter((p) => p.bucket === 'ander');
    if (parts.length === 0) continue;
    const kind = otherVatKind(d);
    sums.set(kind, roundCents((sums.get(kind) ?? 0) + parts.reduce((s, p) => s + p.vat, 0)));
  }
  const said: Record<OtherVat, (vat: string) => string> = {
    buitenland: (vat) =>
      `${vat} buitenlandse btw op inkopen is geen voorbelasting; die vraag je terug in het land zelf.`,
    eenloket: (vat) =>
      `${vat} btw via de EU-éénloketregeling is geen voorbelasting en ook niet terug te vragen in een ander land.`,
    invoer: (vat) =>
      `${vat} btw via de invoerregeling (IOSS) is geen voorbelasting en ook niet terug te vragen in een ander land.`,
    tarief: (vat) =>
      `${vat} btw op inkopen zonder herkend Nederlands tarief van de documentdatum is niet meegeteld als voorbelasting; controleer het tarief op het document.`,
  };
  return (['buitenland', 'eenloket', 'invoer', 'tarief'] as const)
    .filter((k) => sums.has(k))
    .map((k) => said[k](formatMoney(sums.get(k)!)));
}

function warnings(
  S: SideTotals,
  P: SideTotals,
  otherPurchaseVat: string[],
  undatedOutside: number,
  quarter: boolean,
): string[] {
  const out: string[] = [];
  const s = S.buckets;
  const p = P.buckets;
  if (s.gemengd)
    out.push(
      `Verkoop met 21% en 9% door elkaar (${formatMoney(s.gemengd.vat)} btw) telt mee in 5a, maar de verdeling over 1a en 1b is onbekend.`,
    );
  if (s.ander)
    out.push(
      `Verkoop met een buitenlands of afwijkend tarief (${formatMoney(s.ander.vat)} btw) is niet meegeteld in 5a.`,
    );
  out.push(...otherPurchaseVat);
  if (p.verlegd)
    out.push(
      `Inkoop met verlegde btw (${formatMoney(p.verlegd.base)}): bereken de btw zelf voor 2a (of 4a/4b bij buitenland); dezelfde btw is aftrekbaar in 5b.`,
    );
  if (s['buiten-eu'])
    out.push(
      `Verkoop met verlegde btw aan afnemers buiten de EU (${formatMoney(s['buiten-eu'].base)}) staat in geen rubriek; ga na of die in de aangifte hoort.`,
    );
  const unknown = (s.onbekend?.count ?? 0) + (p.onbekend?.count ?? 0);
  if (unknown > 0) {
    const base = roundCents((s.onbekend?.base ?? 0) + (p.onbekend?.base ?? 0));
    const [noun, verb] = unknown === 1 ? ['document', 'telt'] : ['documenten', 'tellen'];
    out.push(`${unknown} ${noun} zonder btw-bedrag (${formatMoney(base)}) ${verb} niet mee in de btw.`);
  }
  if (quarter && undatedOutside > 0) {
    const verb = undatedOutside === 1 ? 'valt' : 'vallen';
    out.push(`${counted(undatedOutside, 'document', 'documenten')} zonder datum ${verb} buiten deze periode.`);
  }
  return out;
}

/**
 * Sales reverse-charged without the customer's VAT number: whether the customer is Dutch (1e) or in
 * another EU country (3b) the document does not say.
 */
function reverseChargeWithoutCustomerWarning(sales: readonly VatDocument[]): string[] {
  const parts = sales
    .filter((d) => d.fields && !d.fields.customerVatNumber)
    .flatMap((d) => d.parts.filter((p) => p.bucket === 'verlegd'));
  if (parts.length === 0) return [];
  const base = roundCents(parts.reduce((sum, p) => sum + p.base, 0));
  return [
    `Verkoop met verlegde btw zonder btw-nummer van de afnemer (${formatMoney(base)}) staat in 1e; is de afnemer gevestigd in een ander EU-land, dan hoort die in 3b.`,
  ];
}

/** The documents left out because their figures do not add up (an unreadable check is said apart). */
function unverifiedWarning(all: readonly VatDocument[]): string[] {
  const docs = all.filter((d) => !d.issues.some((i) => i.key === 'unreadable'));
  if (docs.length === 0) return [];
  const [noun, verb] = docs.length === 1 ? ['document', 'telt'] : ['documenten', 'tellen'];
  const total = roundCents(docs.reduce((s, d) => s + (d.incl ?? 0), 0));
  const names = docs.slice(0, 5).map((d) => d.file.name);
  if (docs.length > 5) names.push(`en ${docs.length - 5} meer`);
  return [
    `${docs.length} ${noun} waarvan de bedragen niet kloppen (${formatMoney(total)}) ${verb} niet mee tot de btw is gecontroleerd: ${names.join(', ')}.`,
  ];
}

/** Documents in another currency without a rate count as nothing: the return names them, not only their rows. */
function noRateWarning(docs: readonly VatDocument[]): string[] {
  const missing = docs.filter((d) => d.issues.some((i) => i.key === 'no-rate'));
  if (missing.length === 0) return [];
  const currencies = [...new Set(missing.map((d) => d.currency))].sort().join(', ');
  const [noun, verb] = missing.length === 1 ? ['document', 'telt'] : ['documenten', 'tellen'];
  const names = missing.slice(0, 5).map((d) => d.file.name);
  if (missing.length > 5) names.push(`en ${missing.length - 5} meer`);
  const ends = missing.map((d) => d.ratesEnd).filter((e): e is string => !!e);
  const stale = ends.length > 0 ? ` De koerstabel loopt tot ${formatDate(ends[0])}: vernieuw de koersen.` : '';
  return [
    `${missing.length} ${noun} in ${currencies} zonder wisselkoers van de dag ${verb} niet mee: ${names.join(', ')}.${stale}`,
  ];
}

/** Documents read without any amount count as nothing: the return names them, as it names those without a rate. */
function noAmountsWarning(docs: readonly VatDocument[]): string[] {
  const empty = docs.filter(
    (d) => d.parts.length === 0 && d.issues.some((i) => ['unreadable', 'no-text', 'no-amounts'].includes(i.key)),
  );
  if (empty.length === 0) return [];
  const [noun, verb] = empty.length === 1 ? ['document', 'telt'] : ['documenten', 'tellen'];
  const names = empty.slice(0, 5).map((d) => d.file.name);
  if (empty.length > 5) names.push(`en ${empty.length - 5} meer`);
  return [`${empty.length} ${noun} zonder gelezen bedragen ${verb} niet mee: ${names.join(', ')}.`];
}

function weightedConfidence(docs: readonly VatDocument[]): number | null {
  if (docs.length === 0) return null;
  const amounts = docs
    .filter((d) => d.incl !== undefined)
    .map((d) => Math.abs(d.incl!))
    .sort((a, b) => a - b);
  const median = amounts.length > 0 ? amounts[Math.floor(amounts.length / 2)] : 100;
  let sum = 0;
  let weights = 0;
  for (const d of docs) {
    const w = d.incl !== undefined ? Math.max(1, Math.abs(d.incl)) : median;
    sum += d.confidence * w;
    weights += w;
  }
  return Math.round(sum / weights);
}

export function vatReturnTotals(
  docs: readonly VatDocument[],
  included: (d: VatDocument) => boolean,
  side: (d: VatDocument) => FolderSide,
  period: VatPeriod,
): VatReturnTotals {
  const considered = docs.filter((d) => included(d) && (d.state === 'bezig' || inPeriod(d, period)));
  const pending = considered.filter((d) => d.state === 'bezig').length;
  const read = considered.filter((d) => d.state === 'klaar');
  const unverified = read.filter((d) => d.unverified !== undefined);
  const countedDocs = read.filter((d) => d.unverified === undefined);
  const S = sideTotals(countedDocs.filter((d) => side(d) === 'verkoop'));
  const P = sideTotals(countedDocs.filter((d) => side(d) === 'inkoop'));
  const balance = roundCents(S.vat - P.vat);

  const issueCounts: Partial<Record<VatIssueKey, number>> = {};
  for (const d of countedDocs) {
    for (const key of new Set(d.issues.map((i) => i.key))) issueCounts[key] = (issueCounts[key] ?? 0) + 1;
  }
  const quarter = period !== 'alle' && period !== 'zonder-datum';
  const undated = docs.filter((d) => d.state === 'klaar' && included(d) && !d.date).length;
  return {
    verkoop: S,
    inkoop: P,
    rubrieken: rubrieken(S, P, balance),
    balance,
    confidence: weightedConfidence(countedDocs),
    pending,
    included: countedDocs,
    unverified,
    issueCounts,
    warnings: [
      ...unverifiedWarning(unverified),
      ...noRateWarning(countedDocs),
      ...noAmountsWarning(countedDocs),
      ...warnings(S, P, otherPurchaseVatWarnings(countedDocs.filter((d) => side(d) === 'inkoop')), undated, quarter),
      ...reverseChargeWithoutCustomerWarning(countedDocs.filter((d) => side(d) === 'verkoop')),
    ],
  };
}

function cellText(line: RubriekLine, field: 'omzet' | 'btw', whole: WholeEuros): string {
  const value = line[field];
  if (value === undefined) return '';
  if (value === null) return line.hint ?? 'zelf invullen';
  if (field === 'btw' && line.code === '5a') return String(whole.verschuldigd);
  if (field === 'btw' && line.code === '' && line.computed) return String(whole.eindtotaal);
  return String(roundInFavour(value, field === 'btw' && line.code === '5b' ? 'voorbelasting' : field));
}

/** The return as TAB-separated text in whole euros, for pasting elsewhere. */
export function vatReturnText(totals: VatReturnTotals, title: string, period: VatPeriod): string {
  const whole = totalsWholeEuros(totals);
  const lines = [
    `Btw-aangifte ${title} (${periodLabel(period)}), in hele euro's`,
    ['Rubriek', 'Omschrijving', 'Omzet', 'Omzetbelasting'].join('\t'),
  ];
  for (const l of totals.rubrieken) {
    if (l.group) lines.push('', l.group);
    lines.push([l.code, l.label, cellText(l, 'omzet', whole), cellText(l, 'btw', whole)].join('\t'));
  }
  lines.push('', `Zekerheid\t${totals.confidence ?? '-'}%`, `Documenten meegeteld\t${totals.included.length}`);
  lines.push(...totals.warnings);
  return lines.join('\n');
}
