// The VAT classes of a document's amounts: per VAT line or from the amounts alone, by the Dutch rates
// of the document's date, with the VAT of a supplier abroad never taken for Dutch VAT.
import type { DocumentFields } from '../model/documentFields';
import { roundCents } from '../model/amountSyntax';
import { dutchRateKind, dutchRatesOn, localToday, type DutchRates } from '../model/dutchRates';
import { VAT_STANDARD_RATES, vatNumberStatus } from '../documents/recognition/vatNumbers';
/** "21" holds the Dutch general rate and "9" the reduced rate of each document's date (19% and 6% in 2011). */
export type VatBucket =
  '21' | '9' | 'gemengd' | '0' | 'vrijgesteld' | 'eu' | 'export' | 'verlegd' | 'buiten-eu' | 'ander' | 'onbekend';

/** In display order; the rates in the labels are today's (see `bucketLabel` for other dates). */
export const vatBuckets: Record<VatBucket, string> = {
  '21': '21% (hoog)',
  '9': '9% (laag)',
  gemengd: '21% en 9% gemengd',
  '0': '0% of geen btw',
  vrijgesteld: 'Vrijgesteld of buiten de btw',
  eu: '0%, binnen de EU (intracommunautair)',
  export: '0%, uitvoer buiten de EU',
  verlegd: 'Btw verlegd',
  'buiten-eu': 'Btw verlegd, buiten de EU',
  ander: 'Ander tarief (buitenland)',
  onbekend: 'Btw onbekend',
};

export const bucketOrder = Object.keys(vatBuckets) as VatBucket[];

export interface VatPart {
  bucket: VatBucket;
  rate?: number;
  base: number;
  vat: number;
}

/** 21 → "21%", 15.5 → "15,5%". */
export function percentText(rate: number): string {
  return `${rate.toFixed(1).replace('.', ',').replace(/,0$/, '')}%`;
}

/** The label of a bucket for the rates its parts had: "19% (hoog)" for parts of 2011. */
export function bucketLabel(bucket: VatBucket, rates: readonly number[] = []): string {
  if ((bucket !== '21' && bucket !== '9') || rates.length === 0) return vatBuckets[bucket];
  const shown = [...new Set(rates)].sort((a, b) => a - b).map(percentText);
  return `${shown.join(' en ')} (${bucket === '21' ? 'hoog' : 'laag'})`;
}

/** The bucket of a VAT line at `rate`, judged by the Dutch rates of the document's date. */
export function bucketOfLine(
  rate: number,
  reverseCharge: boolean,
  category: string | undefined,
  intraCommunity: boolean,
  rates: DutchRates = dutchRatesOn(undefined),
): VatBucket {
  // Exempt and out-of-scope supplies are turnover of no box of the return, unlike 0%.
  if (category === 'E' || category === 'O') return 'vrijgesteld';
  if (category === 'AE') return 'verlegd';
  if (category === 'K') return 'eu';
  if (category === 'G') return 'export';
  if (rate === 0) return intraCommunity ? 'eu' : reverseCharge ? 'verlegd' : '0';
  const kind = dutchRateKind(rate, rates);
  if (kind === 'hoog') return '21';
  if (kind === 'laag') return '9';
  return 'ander';
}

export function bucketOfAmounts(
  base: number,
  vat: number,
  fields: DocumentFields,
  rates: DutchRates = dutchRatesOn(fields.documentDate),
): VatPart {
  if (Math.abs(vat) < 0.005) {
    const bucket = fields.intraCommunity ? 'eu' : fields.reverseCharge ? 'verlegd' : '0';
    return { bucket, rate: 0, base, vat: 0 };
  }
  const tolerance = Math.max(0.03, Math.abs(base) * 0.0002);
  for (const [rate, bucket] of [
    [rates.high, '21'],
    [rates.low, '9'],
  ] as const) {
    if (Math.abs(vat - (base * rate) / 100) <= tolerance) return { bucket, rate, base, vat };
  }
  const effective = base === 0 ? NaN : (vat / base) * 100;
  if (effective > rates.low && effective < rates.high && fields.currency === 'EUR')
    return { bucket: 'gemengd', rate: effective, base, vat };
  const part: VatPart = { bucket: 'ander', base, vat };
  if (Number.isFinite(effective)) part.rate = effective;
  return part;
}

/**
 * A Dutch VAT number written without its country code ("820098395B01"), when its check holds; another
 * number without a country code (Belgium's "0403.019.261") stays of no known country.
 */
function isBareDutchVatNumber(id: string): boolean {
  const compact = id.replace(/[\s.]/g, '');
  return /^\d{9}B\d{2}$/.test(compact) && vatNumberStatus(`NL${compact}`) === 'geldig';
}

/** A Dutch VAT number whose check holds, with or without its country code. */
function isSurelyDutchVatNumber(id: string | undefined): boolean {
  const compact = id?.trim().toUpperCase().replace(/[\s.]/g, '');
  if (!compact) return false;
  return compact.startsWith('NL') ? vatNumberStatus(compact) === 'geldig' : isBareDutchVatNumber(compact);
}

/**
 * VAT charged by a supplier with a foreign VAT number (not reverse charged) is that country's VAT,
 * whatever its rate: it is reclaimed there, never as Dutch input VAT.
 */
export function chargesForeignVat(fields: DocumentFields): boolean {
  const id = fields.vatNumber?.trim().toUpperCase();
  if (!id || id.startsWith('NL') || isBareDutchVatNumber(id)) return false;
  // A Dutch tax representative accounts for the VAT of a supplier abroad: that VAT is Dutch, at a Dutch rate.
  if (isSurelyDutchVatNumber(fields.taxRepresentativeVatNumber)) return false;
  // An e-invoice's number is its supplier's own and each VAT line names its category: the VAT it charges beside a
  // reverse-charged or intra-EU part is still its country's.
  return fields.source === 'ubl' || (fields.reverseCharge !== true && fields.intraCommunity !== true);
}

// Greek VAT numbers start with EL, yet the country's own code GR is written before them too.
const vatCountry = (id: string | undefined) => {
  const country = /^[A-Z]{2}/.exec(id?.trim().toUpperCase() ?? '')?.[0];
  return country === 'GR' ? 'EL' : country;
};

/**
 * Where VAT reverse-charged to the customer goes when a party is abroad, by the country of the VAT
 * numbers (the supplier's address where its number names none): a supplier abroad (the return's 4b from
 * the EU, 4a from outside it), or a Dutch supplier's customer abroad (3b within the EU, no box outside it).
 * Undefined for the domestic reverse charge, and when the supplier's country is unknown.
 */
export function reverseChargeAbroad(fields: DocumentFields): 'eu' | 'buiten-eu' | undefined {
  const supplier = vatCountry(fields.vatNumber) ?? vatCountry(fields.supplierCountry);
  const customer = vatCountry(fields.customerVatNumber);
  const abroad = supplier !== 'NL' ? supplier : customer !== 'NL' ? customer : undefined;
  if (abroad === undefined) return undefined;
  // The rate table holds the VAT numbers of the member states (and Northern Ireland's, XI).
  return abroad in VAT_STANDARD_RATES ? 'eu' : 'buiten-eu';
}

/** The reverse-charged parts moved to the bucket of the party abroad, if any. */
export function withReverseChargeAbroad(parts: VatPart[], fields: DocumentFields): VatPart[] {
  const abroad = reverseChargeAbroad(fields);
  return abroad ? parts.map((p) => (p.bucket === 'verlegd' ? { ...p, bucket: abroad } : p)) : parts;
}

/**
 * The 0% parts of a document that says its goods leave the EU: export (3a). With words of a supply within
 * the EU as well, those stand (3b) and the breakdown says it is not sure.
 */
export function withExportOutsideEu(parts: VatPart[], fields: DocumentFields): VatPart[] {
  if (!fields.exportOutsideEu || fields.intraCommunity) return parts;
  return parts.map((p) => (p.bucket === '0' ? { ...p, bucket: 'export' } : p));
}

/** The 0% parts of a document that calls them exempt, unless it is a supply abroad or reverse charged. */
export function withExempt(parts: VatPart[], fields: DocumentFields): VatPart[] {
  if (!fields.vatExempt || fields.intraCommunity || fields.exportOutsideEu || fields.reverseCharge) return parts;
  return parts.map((p) => (p.bucket === '0' ? { ...p, bucket: 'vrijgesteld' } : p));
}

/** The buckets whose VAT is Dutch VAT. */
export const DUTCH_VAT_BUCKETS: ReadonlySet<VatBucket> = new Set(['21', '9', 'gemengd']);

/**
 * The Dutch rates a line at `rate` is judged by: those of the document's date, or those of the day of the supply
 * the document states where the rate is Dutch on that day only (6% on 2018's deliveries invoiced in 2019).
 */
export function lineRates(
  rate: number,
  rates: DutchRates,
  supplyDate: string | undefined,
  today: string = localToday(),
): DutchRates {
  if (supplyDate === undefined || dutchRateKind(rate, rates) !== undefined) return rates;
  const supplied = dutchRatesOn(supplyDate, today);
  return dutchRateKind(rate, supplied) !== undefined ? supplied : rates;
}

/** The parts of a recognised document, in its own currency, judged by the rates of its date. */
export function vatParts(fields: DocumentFields, today: string = localToday()): VatPart[] {
  const dutch = dutchVatParts(fields, dutchRatesOn(fields.documentDate, today), today);
  const parts = withExempt(withExportOutsideEu(withReverseChargeAbroad(dutch, fields), fields), fields);
  if (!chargesForeignVat(fields)) return parts;
  return parts.map((p) => (DUTCH_VAT_BUCKETS.has(p.bucket) ? { ...p, bucket: 'ander' } : p));
}

function dutchVatParts(fields: DocumentFields, rates: DutchRates, today: string): VatPart[] {
  const { vatAmount, amountExclVat, totalAmount } = fields;
  // A document whose only tax is a levy (insurance tax, tourist tax) carries no VAT at all; one whose
  // VAT line could not be read ("Leergutbon 0,25" above "1 MwSt 19% von 3,74") does.
  if (vatAmount === undefined && fields.levies?.length && !fields.vatUnread)
    return [{ bucket: '0', rate: 0, base: totalAmount ?? amountExclVat ?? 0, vat: 0 }];
  if (vatAmount === undefined) return [{ bucket: 'onbekend', base: amountExclVat ?? totalAmount ?? 0, vat: 0 }];
  const net = amountExclVat ?? (totalAmount !== undefined ? roundCents(totalAmount - vatAmount) : undefined);
  const lines = fields.vatLines;
  if (!lines || lines.length === 0) {
    const part = bucketOfAmounts(net ?? 0, vatAmount, fields, rates);
    // A levy inside the amount excluding VAT (a tourist tax) carries no VAT: the rate is of the rest.
    const levy = roundCents((fields.levies ?? []).reduce((sum, l) => sum + l.amount, 0));
    if (levy === 0 || net === undefined || part.bucket === '21' || part.bucket === '9') return [part];
    const taxed = bucketOfAmounts(roundCents(net - levy), vatAmount, fields, rates);
    if (taxed.bucket !== '21' && taxed.bucket !== '9') return [part];
    return [taxed, { bucket: '0', rate: 0, base: levy, vat: 0 }];
  }
  const parts: VatPart[] = lines.map((l) => ({
    bucket: bucketOfLine(
      l.rate,
      l.category === undefined && fields.reverseCharge === true,
      l.category,
      l.category === undefined && fields.intraCommunity === true,
      lineRates(l.rate, rates, fields.supplyDate, today),
    ),
    rate: l.rate,
    base: l.base,
    vat: l.vat,
  }));
  if (net !== undefined) {
    const restBase = roundCents(net - lines.reduce((s, l) => s + l.base, 0));
    const restVat = roundCents(vatAmount - lines.reduce((s, l) => s + l.vat, 0));
    if (Math.abs(restBase) > 0.02 || Math.abs(restVat) > 0.02)
      parts.push(bucketOfAmounts(restBase, restVat, fields, rates));
  }
  return parts;
}
