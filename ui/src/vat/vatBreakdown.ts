// One document reduced for the VAT totals: its euro amounts split by VAT class, a confidence score
// with the reasons that lowered it, and whether it counts by default. A confirmed check replaces
// what was recognised. Pure: the rates come in as a quote function, the date as `today`.
import type { FileEntry } from '../model/fileEntry';
import { formatDate, formatMoney } from '../model/format';
import type { DocumentFields } from '../model/documentFields';
import { roundCents } from '../model/amountSyntax';
import { levyText } from '../documents/fields/fieldRows';
import { CHECK_WORD, figureProblem } from '../model/figureCheck';
import type { FieldsReading } from '../documents/pipeline/fieldsPipeline';
import { vatCheckToFields, type VatCheck } from '../model/vatCheck';
import { sideHintOf, type FolderSide } from '../model/folderMarkings';
import { dutchRatesOn } from '../model/dutchRates';
import { vatNumberStatus } from '../documents/recognition/vatNumbers';
import {
  bucketOfLine,
  chargesForeignVat,
  DUTCH_VAT_BUCKETS,
  lineRates,
  percentText,
  vatParts,
  withExempt,
  withExportOutsideEu,
  withReverseChargeAbroad,
  type VatPart,
} from './vatParts';

// The parts of a document, as every caller of the breakdown speaks of them.
export {
  bucketLabel,
  bucketOfAmounts,
  bucketOfLine,
  bucketOrder,
  chargesForeignVat,
  percentText,
  vatBuckets,
  vatParts,
  type VatBucket,
  type VatPart,
} from './vatParts';

const CHECK_TEXT = `${CHECK_WORD[0].toUpperCase()}${CHECK_WORD.slice(1)}`;

export const vatIssueTexts = {
  unreadable: 'niet te lezen',
  'no-text': 'geen tekst gevonden',
  statement: 'bankafschrift',
  'no-amounts': 'geen bedragen gevonden',
  'not-invoice': 'lijkt geen factuur of bon',
  duplicate: 'dubbel',
  'same-amount': 'zelfde datum en bedrag als een ander document',
  ocr: 'gelezen met OCR',
  inconsistent: 'excl. + btw is niet gelijk aan het totaal',
  unchecked: 'bedragen niet onderling te controleren',
  guessed: 'geen totaalregel, grootste bedrag genomen',
  'vat-unknown': 'geen btw-bedrag gevonden',
  mixed: '21% en 9% zonder specificatie',
  'foreign-rate': 'buitenlands of afwijkend tarief',
  implausible: 'btw-bedrag past bij geen tarief',
  'currency-assumed': 'geen valutateken, euro aangenomen',
  'currency-from-text': 'valuta afgeleid uit adres of land',
  'currency-ambiguous': "valutateken $ van meer valuta's",
  converted: 'omgerekend naar euro',
  'vat-in-euro': 'btw in euro van de factuur zelf',
  'no-rate': 'geen wisselkoers',
  'no-date': 'geen datum gevonden',
  'cross-border': 'intracommunautair of uitvoer (rubriek 3 of 4b)',
  'rubric-unsure': 'rubriek van de 0% niet zeker',
  'vat-from-rate': 'btw berekend uit het tarief op de bon',
  levy: 'heffing of statiegeld, geen btw',
} as const;

export type VatIssueKey = keyof typeof vatIssueTexts;

export interface VatIssue {
  key: VatIssueKey;
  text: string;
}

/** A rate of foreign units per euro on a table date. */
export interface RateQuote {
  currency: string;
  rate: number;
  date: string;
  source: string;
}

/** No rate because the rate table ends on `tableEnd`, more than two weeks before the document's date. */
export interface StaleRates {
  currency: string;
  tableEnd: string;
}

export type QuoteFn = (currency: string, date: string) => RateQuote | StaleRates | null | undefined;

export interface VatDocument {
  file: FileEntry;
  state: 'klaar' | 'bezig';
  currency: string;
  base: number;
  vat: number;
  incl?: number;
  parts: VatPart[];
  confidence: number;
  issues: VatIssue[];
  includeByDefault: boolean;
  sideHint?: FolderSide;
  fields?: DocumentFields;
  check?: VatCheck;
  date?: string;
  conversion?: RateQuote;
  /** The rate table's last date, when it ends too long before the document for a rate. */
  ratesEnd?: string;
  /** Why the figures cannot all be right: the document counts in no total until a check is confirmed. */
  unverified?: string;
}

function sumRounded(parts: readonly VatPart[], pick: (p: VatPart) => number): number {
  return roundCents(parts.reduce((s, p) => s + pick(p), 0));
}

function convertedText(q: RateQuote): string {
  return `Omgerekend uit ${q.currency}: 1 EUR = ${q.rate.toFixed(4).replace('.', ',')} ${q.currency} (${q.source}, ${formatDate(q.date)})`;
}

function noRateText(currency: string, stale: StaleRates | null | undefined, dated: boolean): string {
  if (!stale) return `Geen wisselkoers voor ${currency}; niet meegeteld`;
  const end = formatDate(stale.tableEnd);
  // Without a date of its own the document was quoted on today.
  const when = dated
    ? `de koerstabel loopt tot ${end}, meer dan twee weken voor de documentdatum`
    : `geen documentdatum, en de koerstabel loopt tot ${end}, meer dan twee weken voor vandaag`;
  return `Geen wisselkoers voor ${currency}: ${when}; niet meegeteld tot de koersen zijn vernieuwd`;
}

function euroVatText(vat: number): string {
  return `Btw ${formatMoney(vat, 'EUR')} zoals de factuur zelf in euro vermeldt`;
}

function rateInBrackets(rate: number | undefined): string {
  return rate !== undefined && Number.isFinite(rate) ? ` (${percentText(rate)})` : '';
}

/** The document states its untaxed turnover as exempt or out of scope only (E, O), never as 0%. */
function untaxedIsExempt(recognised: DocumentFields | null): boolean {
  const untaxed = (recognised?.vatLines ?? []).filter(
    (l) => l.rate === 0 && !['AE', 'K', 'G'].includes(l.category ?? ''),
  );
  return untaxed.length > 0 && untaxed.every((l) => l.category === 'E' || l.category === 'O');
}

function checkBreakdown(
  doc: VatDocument,
  check: VatCheck,
  recognised: DocumentFields | null,
  quote: QuoteFn,
  today: string,
): VatDocument {
  const fields = vatCheckToFields(check, recognised);
  doc.fields = fields;
  doc.check = check;
  if (fields.documentDate) doc.date = fields.documentDate;
  doc.currency = fields.currency;
  let factor = 1;
  if (doc.currency !== 'EUR') {
    const q = quote(doc.currency, doc.date ?? today);
    if (!q || !('rate' in q)) {
      doc.ratesEnd = q?.tableEnd;
      doc.issues = [{ key: 'no-rate', text: noRateText(doc.currency, q, doc.date !== undefined) }];
      return doc;
    }
    factor = 1 / q.rate;
    doc.conversion = q;
    doc.issues.push({ key: 'converted', text: convertedText(q) });
  }
  const intra = fields.intraCommunity === true;
  const verlegd = check.verlegd === true;
  const rates = dutchRatesOn(check.datum, today);
  doc.parts =
    check.regels.length > 0
      ? check.regels.map((l) => ({
          bucket: bucketOfLine(
            l.tarief,
            verlegd,
            undefined,
            intra,
            lineRates(l.tarief, rates, fields.supplyDate, today),
          ),
          rate: l.tarief,
          base: roundCents(l.grondslag * factor),
          vat: roundCents(l.btw * factor),
        }))
      : [
          {
            bucket: intra ? 'eu' : verlegd ? 'verlegd' : '0',
            rate: 0,
            base: roundCents(check.totaal * factor),
            vat: 0,
          },
        ];
  doc.parts = withExempt(withExportOutsideEu(withReverseChargeAbroad(doc.parts, fields), fields), fields);
  // A check has rates, not categories: what the document calls exempt stays out of 1e once checked.
  if (untaxedIsExempt(recognised))
    doc.parts = doc.parts.map((p) => (p.bucket === '0' ? { ...p, bucket: 'vrijgesteld' } : p));
  if (chargesForeignVat(fields))
    doc.parts = doc.parts.map((p) => (DUTCH_VAT_BUCKETS.has(p.bucket) ? { ...p, bucket: 'ander' } : p));
  const stated = doc.conversion && fields.vatInEuro !== undefined ? withEuroVat(doc.parts, fields.vatInEuro) : null;
  if (stated) {
    doc.parts = stated;
    doc.issues.push({ key: 'vat-in-euro', text: euroVatText(fields.vatInEuro!) });
  }
  for (const p of doc.parts) {
    if (p.bucket === 'ander')
      doc.issues.push({
        key: 'foreign-rate',
        text: oneStopShop(fields)
          ? `Btw via de ${oneStopShopNumber(fields)!.imports ? 'invoerregeling (IOSS)' : 'EU-éénloketregeling'} (${percentText(p.rate ?? 0)}): geen Nederlandse voorbelasting`
          : `Ander tarief (${percentText(p.rate ?? 0)}): ${notDutchText(fields)}`,
      });
  }
  doc.base = sumRounded(doc.parts, (p) => p.base);
  doc.vat = sumRounded(doc.parts, (p) => p.vat);
  doc.incl = roundCents(check.totaal * factor);
  doc.confidence = 100;

  const conflict = check.regels.find((l) => {
    const expected = roundCents((l.grondslag * l.tarief) / 100);
    if (l.tarief === 0) return Math.abs(l.btw) >= 0.005;
    return Math.abs(expected - l.btw) > Math.max(0.05, Math.abs(expected) * 0.005);
  });
  const verlegdWithVat = verlegd && check.regels.every((l) => l.tarief > 0);
  if (conflict || verlegdWithVat || fields.checkConflict) {
    const text = conflict
      ? `Gecontroleerd, maar ${formatMoney(conflict.btw, check.valuta)} btw is geen ${percentText(conflict.tarief)} van ${formatMoney(conflict.grondslag, check.valuta)}; controleer opnieuw`
      : (fields.checkConflict ?? 'Gecontroleerd als verlegd, maar met btw erop; controleer opnieuw');
    doc.confidence = 50;
    doc.issues.unshift({ key: 'inconsistent', text });
  }
  return doc;
}

const scoreRules: readonly {
  key: VatIssueKey;
  text: string;
  deduction: number;
  when: (f: DocumentFields) => boolean;
}[] = [
  { key: 'ocr', text: 'Gelezen met OCR', deduction: 15, when: (f) => f.source === 'ocr' },
  {
    key: 'inconsistent',
    text: 'Excl. + btw is niet gelijk aan het totaal',
    deduction: 40,
    when: (f) => f.source !== 'demo' && f.amountsConsistent === false,
  },
  {
    key: 'unchecked',
    text: 'Bedragen niet onderling te controleren',
    deduction: 15,
    when: (f) => f.source !== 'demo' && f.amountsConsistent === undefined,
  },
  {
    key: 'guessed',
    text: 'Geen totaalregel gevonden; het grootste bedrag is genomen',
    deduction: 25,
    when: (f) => f.totalGuessed === true,
  },
  {
    key: 'vat-from-rate',
    text: 'Btw-bedrag niet leesbaar; berekend uit het tarief op de bon en het totaal',
    deduction: 15,
    when: (f) => f.vatFromRate === true,
  },
  {
    key: 'currency-assumed',
    text: 'Geen valutateken gevonden; euro aangenomen',
    deduction: 5,
    when: (f) => f.currencyConfidence === 'laag',
  },
  {
    // "USA" in a customer's address makes dollars of a Dutch invoice's amounts: a guess, not a reading.
    key: 'currency-from-text',
    text: 'Geen valutateken bij de bedragen; de valuta is afgeleid uit een adres of land',
    deduction: 20,
    when: (f) => f.currencyConfidence === 'middel' && f.currency !== 'EUR' && !f.currencyAmbiguous,
  },
  {
    key: 'currency-ambiguous',
    text: "Het teken $ bij de bedragen is van meer valuta's; de valuta is afgeleid uit het document",
    deduction: 20,
    when: (f) => f.currencyConfidence === 'middel' && f.currency !== 'EUR' && f.currencyAmbiguous === true,
  },
  { key: 'no-date', text: 'Geen datum gevonden', deduction: 10, when: (f) => !f.documentDate },
];

/**
 * One document for the totals. `checkProblem` says why a check stored in the file could not be read:
 * such a document counts in no total until it is checked again.
 */
export function vatBreakdown(
  file: FileEntry,
  result: FieldsReading | null | undefined,
  quote: QuoteFn,
  today: string,
  check?: VatCheck | null,
  checkProblem?: string,
): VatDocument {
  const doc = documentBreakdown(file, result, quote, today, check);
  if (check || checkProblem === undefined || doc.state !== 'klaar') return doc;
  doc.unverified = `Opgeslagen btw-controle niet te lezen: ${checkProblem}`;
  doc.issues.unshift({ key: 'unreadable', text: doc.unverified });
  return doc;
}

function documentBreakdown(
  file: FileEntry,
  result: FieldsReading | null | undefined,
  quote: QuoteFn,
  today: string,
  check?: VatCheck | null,
): VatDocument {
  const doc: VatDocument = {
    file,
    state: 'klaar',
    currency: 'EUR',
    base: 0,
    vat: 0,
    parts: [],
    confidence: 0,
    issues: [],
    includeByDefault: true,
  };
  const hint = sideHintOf(file);
  if (hint) doc.sideHint = hint;
  if (check) return checkBreakdown(doc, check, result?.fields ?? null, quote, today);
  if (!result) {
    doc.state = 'bezig';
    return doc;
  }
  if (result.error !== undefined) {
    doc.issues.push({ key: 'unreadable', text: `Niet te lezen: ${result.error}` });
    return doc;
  }
  const fields = result.fields;
  if (!fields) {
    if (result.skipped !== undefined) {
      doc.includeByDefault = false;
      doc.issues.push({ key: 'not-invoice', text: result.skipped });
    } else {
      const text =
        file.kind === 'image' ? 'Geen tekst herkend in de afbeelding' : 'Geen tekst gevonden (scan zonder OCR?)';
      doc.issues.push({ key: 'no-text', text });
    }
    return doc;
  }
  doc.fields = fields;
  if (fields.documentDate) doc.date = fields.documentDate;
  doc.currency = fields.currency;
  if (fields.isStatement) {
    doc.includeByDefault = false;
    doc.issues.push({ key: 'statement', text: 'Bankafschrift of betaaloverzicht, geen factuur' });
    return doc;
  }
  if (fields.totalAmount === undefined && fields.vatAmount === undefined) {
    if (fields.invoiceHeading && !fields.notInvoice) {
      doc.issues.push({ key: 'no-amounts', text: 'Factuur of bon, maar geen bedragen gevonden' });
    } else {
      doc.includeByDefault = false;
      doc.issues.push({ key: 'no-amounts', text: 'Geen bedragen gevonden' });
    }
    return doc;
  }

  let score = 100;
  let cap = 100;
  const add = (key: VatIssueKey, text: string, deduction = 0) => {
    doc.issues.push({ key, text });
    score -= deduction;
  };
  // Figures that cannot all be right take the deduction of amounts that do not add up, with the reason.
  const problem = figureProblem(fields);
  for (const r of scoreRules) {
    if (problem && (r.key === 'inconsistent' || r.key === 'unchecked')) continue;
    if (r.when(fields)) add(r.key, r.text, r.deduction);
  }
  if (problem) {
    add('inconsistent', `${CHECK_TEXT}: ${problem}`, 40);
    doc.unverified = problem;
  }

  let factor = 1;
  if (doc.currency !== 'EUR') {
    const q = quote(doc.currency, doc.date ?? today);
    if (q && 'rate' in q) {
      factor = 1 / q.rate;
      doc.conversion = q;
      add('converted', convertedText(q), 5);
    } else {
      factor = 0;
      cap = 0;
      doc.ratesEnd = q?.tableEnd;
      add('no-rate', noRateText(doc.currency, q, doc.date !== undefined));
    }
  }

  doc.parts = vatParts(fields, today).map((p) => {
    if (p.bucket === 'ander' && (p.rate === undefined || p.rate < 0 || p.rate > 30)) {
      add(
        'implausible',
        `Btw-bedrag past bij geen enkel tarief${rateInBrackets(p.rate)}; waarschijnlijk verkeerd gelezen`,
      );
      cap = Math.min(cap, 20);
      return { ...p, bucket: 'onbekend', base: roundCents((p.base + p.vat) * factor), vat: 0 };
    }
    return { ...p, base: roundCents(p.base * factor), vat: roundCents(p.vat * factor) };
  });
  const stated = doc.conversion && fields.vatInEuro !== undefined ? withEuroVat(doc.parts, fields.vatInEuro) : null;
  if (stated && fields.vatInEuro !== undefined) {
    const converted = sumRounded(doc.parts, (p) => p.vat);
    doc.parts = stated;
    const off = Math.abs(fields.vatInEuro - converted);
    add('vat-in-euro', euroVatText(fields.vatInEuro));
    // The invoice may use another day's or its bank's rate, not a rate a tenth away.
    if (off > Math.max(0.05, Math.abs(converted) * 0.1))
      add(
        'vat-in-euro',
        `De btw in euro op de factuur wijkt af van de btw omgerekend tegen de koers (${formatMoney(converted, 'EUR')}); controleer`,
        25,
      );
  }
  doc.base = sumRounded(doc.parts, (p) => p.base);
  doc.vat = sumRounded(doc.parts, (p) => p.vat);
  if (fields.totalAmount !== undefined) doc.incl = roundCents(fields.totalAmount * factor);

  for (const p of doc.parts) {
    if (p.bucket === 'onbekend') {
      cap = Math.min(cap, 30);
      if (!doc.issues.some((i) => i.key === 'implausible'))
        add(
          'vat-unknown',
          fields.vatUnread
            ? 'Btw-bedrag op de bon niet te lezen; niet meegeteld in de btw'
            : 'Geen btw-bedrag gevonden; niet meegeteld in de btw',
        );
    } else if (p.bucket === 'gemengd') {
      const { high, low } = dutchRatesOn(fields.documentDate, today);
      const mix = `${percentText(high)} en ${percentText(low)}`;
      add('mixed', `${mix} door elkaar zonder specificatie (gemiddeld ${percentText(p.rate ?? 0)})`, 15);
    } else if (p.bucket === 'ander' && !oneStopShop(fields)) {
      if (rateUntold(fields, p, today)) {
        add(
          'foreign-rate',
          'Tarief niet te bepalen: een deel is vrijgesteld en de btw staat niet per tarief; niet meegeteld in de btw',
          5,
        );
        cap = Math.min(cap, 50);
      } else add('foreign-rate', `Ander tarief${rateInBrackets(p.rate)}: ${notDutchText(fields)}`, 5);
    }
  }
  const crossBorder =
    (fields.vatLines ?? []).some((l) => l.category === 'K' || l.category === 'G') ||
    doc.parts.some((p) => p.bucket === 'buiten-eu' || p.bucket === 'export') ||
    ((fields.intraCommunity === true || fields.reverseCharge === true) && doc.parts.some((p) => p.bucket === 'eu'));
  if (crossBorder) add('cross-border', 'Intracommunautair of uitvoer: telt in rubriek 3a/3b (bij inkoop 4a/4b)');
  const unsure = rubricUnsure(fields, doc.parts);
  if (unsure) {
    add('rubric-unsure', unsure);
    cap = Math.min(cap, 50);
  }
  // With VAT lines the document says itself what carries VAT; a levy is explained where it stands apart.
  if (fields.levies?.length && !fields.vatLines?.length)
    add('levy', `${levyText(fields)}: geen btw, dus geen voorbelasting`);

  if (fields.notInvoice) {
    doc.includeByDefault = false;
    doc.issues.unshift({ key: 'not-invoice', text: `${fields.notInvoice}, geen factuur` });
  } else if (!fields.invoiceLike && (fields.totalGuessed || fields.vatAmount === undefined)) {
    doc.includeByDefault = false;
    doc.issues.unshift({ key: 'not-invoice', text: 'Lijkt geen factuur of bon' });
  }
  if (problem && doc.includeByDefault) {
    // The first thing the table says of the document.
    const at = doc.issues.findIndex((i) => i.key === 'inconsistent');
    doc.issues.unshift(...doc.issues.splice(at, 1));
  }
  doc.confidence = Math.max(0, Math.min(score, cap));
  return doc;
}

/** Why VAT of another rate is not counted: a supplier abroad charges its country's VAT, else the rate is not Dutch. */
function notDutchText(fields: DocumentFields): string {
  if (chargesForeignVat(fields)) return 'geen Nederlandse btw';
  return `geen Nederlands tarief ${fields.documentDate ? 'op de documentdatum' : 'van vandaag'}`;
}

/**
 * A rate worked out over a net that the document partly calls exempt, no line giving it: the taxed part and its
 * rate cannot be told apart (1.000 exempt rent beside 100 at 21% reads as 1,9%).
 */
function rateUntold(fields: DocumentFields, part: VatPart, today: string): boolean {
  if (!fields.vatExempt || part.rate === undefined || part.rate <= 0) return false;
  if ((fields.vatLines ?? []).some((l) => l.rate === part.rate)) return false;
  return part.rate < dutchRatesOn(fields.documentDate, today).high;
}

/** The supplier's VAT number is one of the EU's one-stop shop for a supplier from outside the EU ("EU372…"). */
const oneStopShop = (fields: DocumentFields): boolean => oneStopShopNumber(fields) !== undefined;

/** The supplier's one-stop-shop number: of the EU's (a service from outside the EU) or of its import scheme (IOSS). */
export function oneStopShopNumber(fields: DocumentFields): { id: string; imports: boolean } | undefined {
  const id = fields.vatNumber?.replace(/\s/g, '').toUpperCase() ?? '';
  if (/^EU\d{9}$/.test(id)) return { id, imports: false };
  if (/^IM\d{10}$/.test(id)) return { id, imports: true };
  return undefined;
}

/**
 * Why the box of a document's 0% cannot be told from its text: it names both a supply within the EU and
 * export, or it has a party abroad and names neither (1e, 3a or 3b; on a purchase 4a or 4b).
 */
function rubricUnsure(fields: DocumentFields, parts: readonly VatPart[]): string | undefined {
  if (fields.source === 'ubl' || fields.source === 'demo') return undefined;
  // The one-stop shop is for sales to consumers: a business charged Dutch VAT through it cannot deduct that VAT,
  // and may owe the VAT of a service from outside the EU itself.
  const shop = oneStopShopNumber(fields);
  // Goods bought through the import scheme carry the VAT of their import, paid by the seller for a consumer.
  if (shop?.imports && parts.some((p) => p.bucket === 'ander'))
    return `Btw via de invoerregeling (IOSS, ${shop.id}): de verkoper draagt de btw bij invoer af voor consumenten; geen voorbelasting`;
  if (shop && parts.some((p) => p.bucket === 'ander'))
    return `Btw via de EU-éénloketregeling (${fields.vatNumber!.trim()}): geen Nederlandse voorbelasting; niet zeker of dit als dienst van buiten de EU in rubriek 4a hoort`;
  if (fields.exportOutsideEu && fields.intraCommunity && parts.some((p) => p.bucket === 'eu'))
    return 'Het document noemt zowel een levering binnen de EU als uitvoer buiten de EU: niet zeker of de 0% in rubriek 3b of 3a hoort';
  const untaxed = parts.length > 0 && parts.every((p) => p.bucket === '0');
  if (untaxed && fields.partyAbroad && !fields.reverseCharge && !fields.exportOutsideEu && !fields.intraCommunity)
    return 'Geen btw, met een btw-nummer uit het buitenland, maar zonder vermelding van uitvoer of een intracommunautaire levering: niet zeker of dit in rubriek 1e, 3a of 3b hoort (bij inkoop 4a of 4b)';
  // A party outside the EU (an American SaaS supplier) often prints no VAT number and no words of why 0%.
  if (untaxed && fields.placeOutsideEu && !fields.reverseCharge && !fields.exportOutsideEu && !fields.intraCommunity)
    return 'Geen btw, met een adres buiten de EU, maar zonder vermelding van uitvoer of verlegde btw: niet zeker in welke rubriek dit hoort (bij inkoop van een dienst van buiten de EU in 4a, btw zelf berekenen)';
  // A Dutch supplier reverse-charging (2a) prints its VAT number; without one read, the supplier may be abroad.
  if (!fields.vatNumber && parts.some((p) => p.bucket === 'verlegd'))
    return `Btw verlegd, maar zonder btw-nummer van de leverancier${fields.placeOutsideEu ? ', met een adres buiten de EU' : ''}: niet zeker of dit binnenland is (rubriek 2a, bij verkoop 1e) of een dienst uit het buitenland (4a of 4b)`;
  return undefined;
}

/**
 * The euro VAT a document states itself, over its parts in proportion to their converted VAT: the
 * invoice names one euro total, not one per rate. The last part with VAT takes the cents left. Null
 * when no part carries VAT to share it over.
 */
function withEuroVat(parts: VatPart[], vatInEuro: number): VatPart[] | null {
  const weight = parts.reduce((s, p) => s + p.vat, 0);
  let last = -1;
  parts.forEach((p, i) => {
    if (p.vat !== 0) last = i;
  });
  if (last < 0 || Math.abs(weight) < 0.005) return null;
  let left = vatInEuro;
  return parts.map((p, i) => {
    if (p.vat === 0) return p;
    const vat = i === last ? roundCents(left) : roundCents((vatInEuro * p.vat) / weight);
    left -= vat;
    return { ...p, vat };
  });
}

/**
 * Two dates and two VAT numbers that pass their check: invoices of two suppliers that happen to share a number
 * and amount ("2025-001" of € 121,00), or a sale and a purchase. One invoice as PDF and e-invoice has one date.
 */
function twoSuppliers(a: VatDocument, b: VatDocument): boolean {
  if (!a.date || !b.date || a.date === b.date) return false;
  const id = (d: VatDocument) => d.fields?.vatNumber?.replace(/[\s.]/g, '').toUpperCase() ?? '';
  const [x, y] = [id(a), id(b)];
  return x !== '' && y !== '' && x !== y && vatNumberStatus(x) === 'geldig' && vatNumberStatus(y) === 'geldig';
}

const copySuffix = / \(\d+\)(?=(\.[^.]*)?$)/;

/** Marks later copies and repeated invoices as not counted, and flags equal date and amount. */
export function markDuplicates(docs: VatDocument[]): void {
  const candidates = docs
    .filter((d) => d.fields && d.incl !== undefined && d.includeByDefault)
    .sort((a, b) => a.file.name.length - b.file.name.length || a.file.name.localeCompare(b.file.name));
  const byNumber = new Map<string, VatDocument>();
  const byCopy = new Map<string, VatDocument>();
  const bySameAmount = new Map<string, VatDocument>();
  for (const d of candidates) {
    const amount = d.incl!.toFixed(2);
    const number = d.fields?.invoiceNumber?.toLowerCase();
    const numberKey = number ? `${number}|${amount}` : undefined;
    const copyKey = `${d.file.name.replace(copySuffix, '').toLowerCase()}|${amount}|${d.date ?? ''}|${number ?? ''}`;
    const sameNumber = numberKey ? byNumber.get(numberKey) : undefined;
    const copyOf = byCopy.get(copyKey);
    const earlier = [sameNumber, copyOf].find((e) => e !== undefined && !twoSuppliers(e, d));
    if (earlier) {
      const reason = earlier === sameNumber ? 'zelfde factuurnummer en bedrag' : 'kopie met hetzelfde bedrag';
      d.includeByDefault = false;
      d.issues.unshift({ key: 'duplicate', text: `Dubbel: ${reason} als ${earlier.file.name}` });
      continue;
    }
    if (numberKey && !sameNumber) byNumber.set(numberKey, d);
    if (!copyOf) byCopy.set(copyKey, d);
    if (!d.date) continue;
    const sameKey = `${d.date}|${amount}|${d.vat.toFixed(2)}`;
    const first = bySameAmount.get(sameKey);
    if (!first) {
      bySameAmount.set(sameKey, d);
      continue;
    }
    const a = first.fields?.invoiceNumber;
    const b = d.fields?.invoiceNumber;
    if (a && b && a !== b) continue;
    d.issues.push({ key: 'same-amount', text: `Zelfde datum en bedrag als ${first.file.name}` });
    d.confidence = Math.max(0, d.confidence - 10);
  }
}
