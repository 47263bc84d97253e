// Any auditfile the readers understand, written as XAF 4.0. What 4.0 has no place for, what had to be
// assumed and what had to be shortened is written down as a note, in the file's own comment too.
import { joinBytes } from '../../common/joinBytes';
import { formatCents, formatNumber, VERSION_LABELS } from './labels';
import type { AuditAddress, Auditfile, AuditLine, AuditRelation } from './model';
import { lineAccount, linesAt, lineText, transactionAt, transactionText } from './lineStore';
import type { XafConvertOptions } from './protocol';
import { vatSidesNote, vatSidesRefusal } from './vatSides';
import { accountKind } from './accountKinds';

export const XAF40_NAMESPACE =
  'http://www.odb.belastingdienst.nl/Belastingdienst/BCPP/1.1/structures/XmlauditfileXAF_4.0';

const DATE_AS_WRITTEN = /^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?))?(Z|[+-]\d{2}:\d{2})?$/;
const MIDNIGHT = /^00:00(?::00(?:\.0+)?)?$/;

/**
 * The day of a date, also where the exporter wrote a time or a zone beside it ("2023-05-04T00:00:00",
 * "2023-05-04+02:00"), as the viewer shows it: 4.0 holds the day alone. A time of day in a zone does not
 * make the day sure (local midnight written in UTC is the evening before): `sure` is false then.
 */
function writtenDay(d: string | undefined): { day: string; sure: boolean } | undefined {
  const m = DATE_AS_WRITTEN.exec(d?.trim() ?? '');
  if (!m) return undefined;
  const [, day, time, zone] = m;
  return { day, sure: !(time && zone && !MIDNIGHT.test(time)) };
}

const isoDay = (d: string | undefined) => writtenDay(d)?.day;

/** "{n} {one}" or "{n} {many}", the number with Dutch thousands points. */
const count = (n: number, one: string, many: string) => `${formatNumber(n)} ${n === 1 ? one : many}`;

// Characters XML 1.0 does not allow: C0 controls other than tab, line feed and return, and U+FFFE/U+FFFF.
const NOT_XML = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

export function escapeText(s: string): string {
  return s
    .replace(NOT_XML, '')
    .replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
}

/** Cents as "12.34" with "D" or "C" (zero is "D"). */
export function xafAmount(cents: number): [string, 'D' | 'C'] {
  const abs = Math.abs(cents);
  return [`${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`, cents < 0 ? 'C' : 'D'];
}

const code = (letters: number) => (v: string | undefined) => {
  const t = v?.trim() ?? '';
  return new RegExp(`^[A-Za-z]{${letters}}$`).test(t) ? t.toUpperCase() : undefined;
};
const countryCode = code(2);
const currencyCode = code(3);

/** Text pieces encoded to UTF-8 in chunks: the whole text of a large file would pass the engine's string limit. */
class ByteBuilder {
  private pieces: string[] = [];
  private length = 0;
  readonly chunks: Uint8Array[] = [];
  private encoder = new TextEncoder();
  add(s: string): void {
    this.pieces.push(s);
    this.length += s.length;
    if (this.length > 1 << 20) this.flush();
  }
  flush(): void {
    if (this.pieces.length === 0) return;
    this.chunks.push(this.encoder.encode(this.pieces.join('')));
    this.pieces = [];
    this.length = 0;
  }
}

const FIELD_LABELS: Record<string, string> = {
  costID: 'Kostenplaats',
  cost: 'Kostenplaats',
  prodID: 'Product',
  product: 'Product',
  projID: 'Project',
  project: 'Project',
  artGrpID: 'Artikelgroep',
  workCostArrRef: 'Werkkostenregeling',
  qntityID: 'Eenheid',
  qntity: 'Aantal',
  matchKeyID: 'Afletterkenmerk',
  recRef: 'Afletterreferentie',
  orderRef: 'Order',
  receivingDocRef: 'Ontvangstbon',
  shipDocRef: 'Afleverbon',
  bankAccNr: 'Bankrekening',
  bankIdCd: 'BIC',
  offsetBankAccNr: 'Tegenrekening',
  settDate: 'Vereffeningsdatum',
  costDesc: 'Kosten',
  productDesc: 'Product',
  projectDesc: 'Project',
  identificatieJournaalpost: 'Journaalpost',
  soortMutatie: 'Soort mutatie',
  relatieAndereAdministraties: 'Relatie in andere administratie',
  kostensoort: 'Kostensoort',
  kostendrager: 'Kostendrager',
};

/** Extra line fields that have an element in 4.0, by the element they go to. */
const LINE_EXTRA_TARGETS: Record<string, string> = {
  settDate: 'settDate',
  receivingDocRef: 'receivingDocRef',
  shipDocRef: 'shipDocRef',
  workCostArrRef: 'workCostArrRef',
  bankAccNr: 'bankAccNr',
  offsetBankAccNr: 'offsetBankAccNr',
  costID: 'cost',
  cost: 'cost',
  costDesc: 'cost',
  prodID: 'product',
  product: 'product',
  productDesc: 'product',
  projID: 'project',
  project: 'project',
  projectDesc: 'project',
};

/** The optional line elements after `invRef` that extra fields fill, in schema order, with their limits. */
const LINE_EXTRA_ELEMENTS: [element: string, max: number][] = [
  ['receivingDocRef', 255],
  ['shipDocRef', 255],
  ['cost', 999],
  ['product', 999],
  ['project', 999],
  ['workCostArrRef', 255],
  ['bankAccNr', 35],
  ['offsetBankAccNr', 35],
];

const RELATION_CUSTOMER = /debiteur|klant|customer|afnemer|receivable/;
const RELATION_SUPPLIER = /crediteur|leverancier|supplier|payable/;

function relationType(type: string | undefined): string | undefined {
  const t = type?.trim().toUpperCase() ?? '';
  if (t === 'B' || t === 'C' || t === 'S') return t;
  if (t === 'D') return 'C';
  if (t === 'F') return 'S';
  const words = (type ?? '').toLowerCase();
  const customer = RELATION_CUSTOMER.test(words);
  const supplier = RELATION_SUPPLIER.test(words);
  return customer && supplier ? 'B' : customer ? 'C' : supplier ? 'S' : undefined;
}

const guessAccountType = (id: string): 'B' | 'P' => (/^[0-3]/.test(id) ? 'B' : 'P');

const RGS_WORD = /^([BW][A-Z][A-Za-z]{2,})(?![\w])/;

/** The journal type by its letter, else by the first pattern found in its type and description. */
const JOURNAL_PATTERNS: [RegExp, string][] = [
  [/\bbank|giro/, 'B'],
  [/\b(kas|cash)\b/, 'C'],
  [/beginbalans|opening/, 'O'],
  [/inkoop|purchase|crediteur/, 'P'],
  [/verkoop|sales|debiteur/, 'S'],
  [/memoriaal|memo/, 'M'],
  [/loon|salaris|payroll/, 'Y'],
  [/productie/, 'T'],
  [/goederen|voorraad/, 'G'],
];

function journalType(type: string | undefined, description: string | undefined): string | undefined {
  const t = type?.trim().toUpperCase() ?? '';
  if (/^[BCGMOPSTYZ]$/.test(t)) return t;
  const text = `${type ?? ''} ${description ?? ''}`.toLowerCase();
  return JOURNAL_PATTERNS.find(([re]) => re.test(text))?.[1];
}

function firstCodes(codes: string[]): string {
  return codes.slice(0, 8).join(', ') + (codes.length > 8 ? ', …' : '');
}

const NEGATIVE_CREDITS_NOTE =
  'De creditbedragen stonden in het bronbestand als negatieve getallen; ze zijn als credit overgenomen.';
const NEGATIVE_VAT_CREDITS_NOTE =
  'De btw-creditbedragen stonden in het bronbestand als negatieve getallen; ze zijn als credit overgenomen.';

interface YearAndDates {
  fiscalYear: string;
  startDate: string;
  endDate: string;
  currency: string;
  dateCreated: string;
}

/** Debit and credit totals of a list of amounts, both positive. */
function totals(amounts: Iterable<number>): { debit: number; credit: number } {
  let debit = 0;
  let credit = 0;
  for (const a of amounts) {
    if (a >= 0) debit += a;
    else credit -= a;
  }
  return { debit, credit };
}

/** One conversion: the text in pieces, the notes in the order they arise, and what was counted on the way. */
class Xaf40Writer {
  readonly notes: string[] = [];
  readonly out = new ByteBuilder();
  private readonly truncated = new Map<string, number>();
  private readonly dropped = new Map<string, number>();
  private droppedPostal = 0;
  private noDate = 0;
  /** Dates written with a time of day in a zone, whose day is not sure. */
  private readonly zonedDates = new Set<string>();
  private noPeriod = 0;
  private noDocRef = 0;
  private badVat = 0;
  private badForeign = 0;
  private negativeRates = 0;
  /** VAT amounts that 4.0 could not hold, where they stand. */
  readonly lostVat: string[] = [];
  private journalBanks = 0;

  constructor(
    private readonly af: Auditfile,
    private readonly options: XafConvertOptions,
  ) {}

  /** Trimmed, and cut to `max` UTF-16 units without splitting a character; each cut is counted per field. */
  limit(value: string | undefined, max: number, field: string): string | undefined {
    if (value === undefined) return undefined;
    const t = value.trim();
    if (t.length <= max) return t;
    this.truncated.set(field, (this.truncated.get(field) ?? 0) + 1);
    const code = t.charCodeAt(max - 1);
    return t.slice(0, code >= 0xd800 && code <= 0xdbff ? max - 1 : max);
  }
  el(name: string, value: string): void {
    this.out.add(`<${name}>${escapeText(value)}</${name}>`);
  }
  opt(name: string, value: string | undefined): void {
    if (value !== undefined && value !== '') this.el(name, value);
  }
  amount(cents: number, valueName: string, typeName: string): void {
    const [v, tp] = xafAmount(cents);
    this.el(valueName, v);
    this.el(typeName, tp);
  }

  /** The day of a date that is written, noting one whose day is not sure. */
  private dayOf(d: string | undefined): string | undefined {
    const w = writtenDay(d);
    if (w && !w.sure) this.zonedDates.add(d!.trim());
    return w?.day;
  }

  // 1-5: the year, its dates, the currency, the date of creation.
  yearAndDates(): YearAndDates {
    const h = this.af.header;
    let firstIso: string | undefined;
    for (let i = 0; i < this.af.transactions.count && firstIso === undefined; i++) {
      const date = transactionText(this.af.transactions, 'date', i);
      firstIso = isoDay(date);
    }
    const given = h.fiscalYear?.trim() ?? '';
    let fiscalYear: string;
    if (/^\d{4}(-\d{4})?$/.test(given)) fiscalYear = given;
    else {
      fiscalYear =
        /\d{4}/.exec(given)?.[0] ??
        (h.startDate ? h.startDate.slice(0, 4) : undefined) ??
        (firstIso ? firstIso.slice(0, 4) : undefined) ??
        this.options.today.slice(0, 4);
      if (fiscalYear !== given)
        this.notes.push(
          given
            ? `Boekjaar "${given}" is geschreven als ${fiscalYear}.`
            : `Het boekjaar ontbrak; ${fiscalYear} aangenomen.`,
        );
    }
    let startDate = this.dayOf(h.startDate);
    let endDate = this.dayOf(h.endDate);
    if (!startDate || !endDate) {
      const endYear = /^\d{4}-\d{4}$/.test(fiscalYear) ? fiscalYear.slice(5, 9) : fiscalYear.slice(0, 4);
      startDate ??= `${fiscalYear.slice(0, 4)}-01-01`;
      endDate ??= `${endYear}-12-31`;
      this.notes.push(`Begin en einde van het boekjaar ontbraken; ${startDate} tot en met ${endDate} aangenomen.`);
    }
    let currency = currencyCode(h.currency);
    if (!currency) {
      currency = 'EUR';
      this.notes.push('De valuta van de administratie ontbrak; EUR aangenomen.');
    }
    const dateCreated = this.dayOf(h.dateCreated) ?? this.options.today;
    return { fiscalYear, startDate, endDate, currency, dateCreated };
  }

  // 7-8: root and header.
  header(d: YearAndDates): void {
    const h = this.af.header;
    const generator = this.options.generator;
    this.out.add(`<auditfile xmlns="${XAF40_NAMESPACE}"><header>`);
    this.el('fiscalYear', d.fiscalYear);
    this.el('startDate', d.startDate);
    this.el('endDate', d.endDate);
    this.el('curCode', d.currency);
    this.el('dateCreated', d.dateCreated);
    this.el('softwareDesc', this.limit(h.software, 50, 'softwareDesc') || this.limit(generator, 50, 'softwareDesc')!);
    this.el(
      'softwareVersion',
      this.limit(h.softwareVersion, 20, 'softwareVersion') ||
        (h.software ? 'onbekend' : generator.replace(/^\D+/, '') || 'onbekend'),
    );
    this.opt('RGSVersion', this.limit(h.rgsVersion, 20, 'RGSVersion'));
    this.out.add('</header>');
  }

  // 9-10: the company, open until the end.
  company(): void {
    const c = this.af.company;
    this.out.add('<company>');
    this.opt('Commercenr', this.limit(c.commerceNr, 100, 'Commercenr'));
    let name = this.limit(c.name, 255, 'companyName');
    if (!name) {
      name = 'Onbekend';
      this.notes.push('De naam van de onderneming ontbrak; in 4.0 is die verplicht en staat er nu "Onbekend".');
    }
    this.el('companyName', name);
    let country = countryCode(c.taxCountry) ?? countryCode(c.taxId?.trim().slice(0, 2));
    if (!country) {
      country = 'NL';
      this.notes.push('Het land van het btw-nummer van de onderneming ontbrak; NL aangenomen.');
    }
    this.el('taxRegistrationCountry', country);
    const taxId = this.limit(c.taxId, 30, 'taxRegIdent');
    this.el('taxRegIdent', taxId ?? '');
    if (!taxId)
      this.notes.push(
        'Het btw- of fiscale nummer van de onderneming ontbrak; dat veld is verplicht en nu leeg. Vul het zo nodig aan in het boekhoudpakket.',
      );
    if (c.id && !c.commerceNr) this.notes.push(`Het kenmerk van de administratie ("${c.id}") heeft in 4.0 geen plek.`);
    this.addresses(c.addresses);
  }

  addresses(list: AuditAddress[]): void {
    const streets = list.filter((a) => a.kind === 'street');
    const written = streets.length ? streets : list;
    this.droppedPostal += list.length - written.length;
    for (const a of written) {
      this.out.add('<streetAddress>');
      this.opt('streetname', this.limit(a.street, 100, 'streetname'));
      this.opt('number', this.limit(a.number, 15, 'number'));
      const ext = [a.numberExtension, a.property].filter((x) => x?.trim()).join(' ');
      this.opt('numberExtension', this.limit(ext || undefined, 999, 'numberExtension'));
      this.opt('city', this.limit(a.city, 50, 'city'));
      this.opt('postalCode', this.limit(a.postalCode, 10, 'postalCode'));
      this.opt('country', countryCode(a.country));
      this.out.add('</streetAddress>');
    }
  }

  /**
   * Opening and movement per relation from the subledgers, and whether they give the relations'
   * balances: any subledger has lines, and the year opens with nothing on their accounts that no
   * opening subledger splits over the relations.
   */
  private subledgerSums() {
    const opening = new Map<string, number>();
    const movement = new Map<string, number>();
    let any = false;
    let openingSplit = false;
    // Which relations the subledgers cover: "CU" customers, "SU" suppliers, any other type both.
    const kinds = new Set<string>();
    for (const s of this.af.subledgers) {
      const type = s.type.trim().toUpperCase();
      if (type !== 'SU') kinds.add('C');
      if (type !== 'CU') kinds.add('S');
      if (s.lines.length) any = true;
      if (s.opening && s.lines.length) openingSplit = true;
      for (const l of s.lines) {
        if (l.relation === undefined) continue;
        const sums = s.opening ? opening : movement;
        sums.set(l.relation, (sums.get(l.relation) ?? 0) + l.amount);
      }
    }
    const unsplit = any && !openingSplit ? this.unsplitOpening() : [];
    if (unsplit.length) {
      this.notes.push(
        `Het begin- en eindsaldo per relatie is weggelaten: de beginbalans heeft een bedrag op ${unsplit.length === 1 ? 'rekening' : 'rekeningen'} ${firstCodes(unsplit)} van de subadministratie, en de auditfile verdeelt dat niet over de relaties.`,
      );
      any = false;
    }
    return { opening, movement, any, kinds };
  }

  /**
   * The accounts of the subledgers' lines (found through their transaction lines) that open the year
   * with an amount; all opening accounts when no subledger line can be placed, since then any may be one.
   */
  private unsplitOpening(): string[] {
    const af = this.af;
    const openingLines = (af.opening?.lines ?? []).filter((l) => l.amount);
    if (!openingLines.length) return [];
    const key = (journal: string, tx: string, line: string) =>
      `${journal.trim()}\u0000${tx.trim()}\u0000${line.trim()}`;
    const wanted = new Set<string>();
    for (const s of af.subledgers)
      for (const l of s.lines)
        if (!s.opening && l.transaction !== undefined && l.transactionLine !== undefined)
          wanted.add(key(l.journal ?? '', l.transaction, l.transactionLine));
    const accounts = new Set<string>();
    for (let ti = 0; ti < af.transactions.count && wanted.size; ti++) {
      const tx = transactionAt(af.transactions, ti);
      const journal = af.journals[tx.journal]?.id ?? '';
      for (let i = tx.firstLine; i < tx.firstLine + tx.lineCount; i++) {
        const k = key(journal, tx.nr, lineText(af.lines, 'nr', i) ?? '');
        if (wanted.delete(k)) accounts.add(lineAccount(af.lines, i));
      }
    }
    const opened = openingLines.map((l) => l.account ?? '');
    return [...new Set(accounts.size ? opened.filter((a) => accounts.has(a)) : opened)];
  }

  // 11: relations, their balances from the subledgers where they have none of their own.
  relations(): void {
    const af = this.af;
    if (!af.relations.length) return;
    const sums = this.subledgerSums();
    let losing = 0;
    let untyped = 0;
    let uncovered = 0;
    this.out.add('<customersSuppliers>');
    for (const r of af.relations) {
      const type = relationType(r.type);
      // A supplier in a file whose only subledger is of customers (or the other way) has no balance there;
      // 0,00 would be a figure the file never gave.
      const covered = type === undefined || [...(type === 'B' ? 'CS' : type)].every((k) => sums.kinds.has(k));
      const fromSums = sums.any && covered;
      if (sums.any && !covered && (r.openingBalance === undefined || r.closingBalance === undefined)) uncovered++;
      const opening = r.openingBalance ?? (fromSums ? (sums.opening.get(r.id) ?? 0) : undefined);
      const closing =
        r.closingBalance ?? (fromSums ? (sums.opening.get(r.id) ?? 0) + (sums.movement.get(r.id) ?? 0) : undefined);
      if (type === undefined && r.type?.trim()) untyped++;
      if (losesRelationData(r)) losing++;
      this.out.add('<customerSupplier>');
      this.el('custSupID', this.limit(r.id, 35, 'custSupID')!);
      this.opt('custSupName', this.limit(r.name, 50, 'custSupName'));
      this.opt('eMail', r.email?.trim());
      this.opt('commerceNr', this.limit(r.commerceNr, 100, 'commerceNr'));
      this.opt('taxRegistrationCountry', countryCode(r.taxCountry) ?? countryCode(r.taxId?.trim().slice(0, 2)));
      this.opt('taxRegIdent', this.limit(r.taxId, 30, 'taxRegIdent'));
      this.opt('custSupTp', type);
      if (opening !== undefined) this.amount(opening, 'opBalDesc', 'opBalTp');
      if (closing !== undefined) this.amount(closing, 'clBalDesc', 'clBalTp');
      this.addresses(r.addresses);
      this.out.add('</customerSupplier>');
    }
    this.out.add('</customersSuppliers>');
    if (losing)
      this.notes.push(
        `Van ${count(losing, 'relatie', 'relaties')} vallen contactpersoon, telefoon, website, bankrekeningen, kredietlimiet of wijzigingen weg: XAF 4.0 heeft daar geen plek voor.`,
      );
    if (untyped)
      this.notes.push(
        `${count(untyped, 'relatie heeft', 'relaties hebben')} geen soort meer (klant, leverancier of beide): de soort in het origineel kent 4.0 niet.`,
      );
    if (sums.any && !af.relations.some((r) => r.openingBalance !== undefined))
      this.notes.push(
        'Het begin- en eindsaldo per relatie is berekend uit de subadministratie (debiteuren en crediteuren).',
      );
    if (uncovered)
      this.notes.push(
        `Van ${count(uncovered, 'relatie', 'relaties')} is het begin- en eindsaldo weggelaten: de auditfile heeft geen subadministratie van ${sums.kinds.has('C') ? 'crediteuren' : 'debiteuren'}.`,
      );
  }

  /** Accounts that lines or the opening use but the ledger lacks, in order of first use. */
  private missingAccounts(): string[] {
    const af = this.af;
    const known = new Set(af.accounts.map((a) => a.id));
    const missing: string[] = [];
    const see = (id: string | undefined) => {
      if (!id || known.has(id)) return;
      known.add(id);
      missing.push(id);
    };
    for (let i = 0; i < af.lines.count; i++) see(lineAccount(af.lines, i));
    for (const l of af.opening?.lines ?? []) see(l.account);
    return missing;
  }

  private ledgerAccount(id: string, description: string | undefined, type: string, rgs: string | undefined): void {
    this.out.add('<ledgerAccount>');
    this.el('accID', this.limit(id, 35, 'accID')!);
    this.el('accDesc', this.limit(description?.trim() ? description : id, 255, 'accDesc')!);
    this.el('accTp', type);
    this.opt('RGScode', this.limit(rgs, 255, 'RGScode'));
    this.out.add('</ledgerAccount>');
  }

  // 12: the ledger, with the accounts that lines use but the ledger lacks.
  ledger(): void {
    const af = this.af;
    const missing = this.missingAccounts();
    if (af.accounts.length || missing.length) {
      const guessed: string[] = [];
      let rgsTaken = 0;
      this.out.add('<generalLedger>');
      for (const a of af.accounts) {
        let type: string | undefined = accountKind(a);
        if (!type) {
          type = guessAccountType(a.id);
          guessed.push(a.id);
        }
        let rgs = a.rgsCode;
        if (!rgs) {
          rgs = [...(a.taxonomy ?? []), a.leadCode ?? ''].map((text) => RGS_WORD.exec(text)?.[1]).find((w) => w);
          if (rgs) rgsTaken++;
        }
        this.ledgerAccount(a.id, a.description, type, rgs);
      }
      for (const id of missing) {
        guessed.push(id);
        this.ledgerAccount(id, id, guessAccountType(id), undefined);
      }
      this.out.add('</generalLedger>');
      if (missing.length)
        this.notes.push(
          `${count(missing.length, 'rekening stond', 'rekeningen stonden')} niet in het grootboek en is toegevoegd: ${firstCodes(missing)}.`,
        );
      if (guessed.length)
        this.notes.push(
          `Van ${count(guessed.length, 'rekening', 'rekeningen')} was niet bekend of het balans of winst-en-verlies is; geschat op het nummer (0 tot en met 3 balans): ${firstCodes(guessed)}.`,
        );
      if (rgsTaken)
        this.notes.push(
          `Bij ${count(rgsTaken, 'rekening', 'rekeningen')} is de RGS-code overgenomen uit de taxonomie of de leadcode.`,
        );
    }
    if (
      af.accounts.some((a) => a.leadDescription || a.leadReference || a.leadCrossRef || a.history?.length || a.change)
    )
      this.notes.push('Leadcodes, omschrijvingen daarvan en de wijzigingen van rekeningen hebben in 4.0 geen plek.');
    if (af.basics.length)
      this.notes.push(
        `De lijst met kostenplaatsen en andere codes (${formatNumber(af.basics.length)}) heeft in 4.0 geen plek; de codes zelf blijven in de boekingsregels staan.`,
      );
  }

  // 13: VAT codes.
  vatCodes(): void {
    if (!this.af.vatCodes.length) return;
    this.out.add('<vatCodes>');
    for (const v of this.af.vatCodes) {
      this.out.add('<vatCode>');
      this.el('vatID', this.limit(v.id, 35, 'vatID')!);
      this.el('vatDesc', this.limit(v.description?.trim() ? v.description : v.id, 100, 'vatDesc')!);
      this.opt('vatToPayAccID', this.limit(v.payAccount, 35, 'vatToPayAccID'));
      this.opt('vatToClaimAccID', this.limit(v.claimAccount, 35, 'vatToClaimAccID'));
      this.out.add('</vatCode>');
    }
    this.out.add('</vatCodes>');
  }

  // 14: periods with a number and both dates.
  periods(): void {
    const all = this.af.periods;
    const periods = all.filter((p) => /^\d{1,3}$/.test(p.number.trim()) && isoDay(p.startDate) && isoDay(p.endDate));
    if (periods.length < all.length)
      this.notes.push(
        `${count(all.length - periods.length, 'periode zonder', 'perioden zonder')} geldig nummer of begin- en einddatum is weggelaten.`,
      );
    if (!periods.length) return;
    this.out.add('<periods>');
    for (const p of periods) {
      this.out.add('<period>');
      this.el('periodNumber', String(Number(p.number.trim())));
      this.el('startDatePeriod', this.dayOf(p.startDate)!);
      this.el('endDatePeriod', this.dayOf(p.endDate)!);
      this.out.add('</period>');
    }
    this.out.add('</periods>');
  }

  // 15-16: the opening balance; subledgers have no place.
  opening(): void {
    const lines = this.af.opening?.lines ?? [];
    if (lines.length) {
      const t = totals(lines.map((l) => l.amount ?? 0));
      this.out.add('<openingBalance>');
      this.el('linesCount', String(lines.length));
      this.el('totalDebit', xafAmount(t.debit)[0]);
      this.el('totalCredit', xafAmount(t.credit)[0]);
      lines.forEach((l, i) => {
        this.out.add('<obLine>');
        this.el('nr', this.limit(l.nr, 35, 'nr') || String(i + 1));
        this.el('accID', this.limit(l.account ?? '', 35, 'accID')!);
        this.amount(l.amount ?? 0, 'amnt', 'amntTp');
        this.out.add('</obLine>');
      });
      this.out.add('</openingBalance>');
    }
    if (this.af.subledgers.some((s) => s.lines.length))
      this.notes.push(
        'De subadministraties (debiteuren en crediteuren per factuur) hebben in 4.0 geen plek en zijn weggelaten.',
      );
  }

  // 17: journals, transactions and lines.
  transactions(startDate: string): void {
    const af = this.af;
    if (!af.lines.count && !af.journals.length) return;
    const t = totals(af.lines.amount);
    this.out.add('<transactions>');
    this.el('linesCount', String(af.lines.count));
    this.el('totalDebit', xafAmount(t.debit)[0]);
    this.el('totalCredit', xafAmount(t.credit)[0]);
    const byJournal = af.journals.map((): number[] => []);
    af.transactions.journal.forEach((journal, i) => byJournal[journal]?.push(i));
    af.journals.forEach((j, ji) => {
      this.out.add('<journal>');
      this.el('jrnID', this.limit(j.id, 35, 'jrnID') || `J${ji + 1}`);
      this.el('desc', j.description?.trim() || j.id.trim() || `Dagboek ${ji + 1}`);
      this.opt('jrnTp', journalType(j.type, j.description));
      this.opt('offsetAccID', this.limit(j.offsetAccount, 35, 'offsetAccID'));
      if (j.bankAccount) this.journalBanks++;
      for (const ti of byJournal[ji]) this.transaction(ti, startDate);
      this.out.add('</journal>');
    });
    this.out.add('</transactions>');
  }

  private transaction(ti: number, startDate: string): void {
    const tx = transactionAt(this.af.transactions, ti);
    const position = String(ti + 1);
    const lines = linesAt(this.af.lines, tx.firstLine, tx.firstLine + tx.lineCount);
    const day = this.dayOf(tx.date);
    if (!day) this.noDate++;
    const date = day ?? lines.map((l) => isoDay(l.effectiveDate)).find((d) => d) ?? startDate;
    let period = tx.period?.trim() ?? '';
    if (!/^\d{1,3}$/.test(period)) {
      period = this.periodOf(date, startDate);
      this.noPeriod++;
    }
    this.out.add('<transaction>');
    this.el('nr', this.limit(tx.nr, 35, 'nr') || position);
    this.opt('desc', tx.description?.trim());
    this.el('periodNumber', period);
    this.el('trDt', date);
    this.opt('Source', this.limit(tx.source, 999, 'Source'));
    this.opt('User', this.limit(tx.user, 999, 'User'));
    lines.forEach((l, k) => this.line(l, k, tx.nr, position, date));
    this.out.add('</transaction>');
  }

  /**
   * The period of a date: the file's own period that holds it, else its month counted from the first
   * month of the year, since a year need not start in January.
   */
  private periodOf(date: string, startDate: string): string {
    const own = this.af.periods.find((p) => {
      const [start, end] = [isoDay(p.startDate), isoDay(p.endDate)];
      return /^\d{1,3}$/.test(p.number.trim()) && !!start && !!end && start <= date && date <= end;
    });
    if (own) return String(Number(own.number.trim()));
    const months = (iso: string) => Number(iso.slice(0, 4)) * 12 + Number(iso.slice(5, 7)) - 1;
    const n = months(date) - months(startDate) + 1;
    return String(n >= 1 && n <= 999 ? n : Number(date.slice(5, 7)));
  }

  /** The line's extra fields that 4.0 has an element for, by that element; the others are counted as dropped. */
  private mappedExtras(l: AuditLine): Record<string, string> {
    const mapped: Record<string, string> = {};
    for (const [field, value] of Object.entries(l.extra ?? {})) {
      const target = LINE_EXTRA_TARGETS[field];
      if (target) mapped[target] ??= value;
      else this.dropped.set(field, (this.dropped.get(field) ?? 0) + 1);
    }
    return mapped;
  }

  private line(l: AuditLine, k: number, txNr: string, position: string, txDate: string): void {
    this.out.add('<trLine>');
    this.el('nr', this.limit(l.nr, 35, 'nr') || String(k + 1));
    this.el('accID', this.limit(l.account, 35, 'accID')!);
    const ownDocRef = l.docRef?.trim();
    if (!ownDocRef) this.noDocRef++;
    this.el('docRef', this.limit(ownDocRef || txNr.trim(), 255, 'docRef') || position);
    this.el('effDate', this.dayOf(l.effectiveDate) ?? txDate);
    const mapped = this.mappedExtras(l);
    const settDate = this.dayOf(mapped.settDate);
    if (settDate) this.el('settDate', settDate);
    this.opt('desc', l.description?.trim());
    this.amount(l.amount, 'amnt', 'amntTp');
    this.opt('custSupID', this.limit(l.relation, 35, 'custSupID'));
    this.opt('invRef', this.limit(l.invoiceRef, 255, 'invRef'));
    for (const [element, max] of LINE_EXTRA_ELEMENTS) this.opt(element, this.limit(mapped[element], max, element));
    this.lineVat(l, txNr, position);
    this.lineForeign(l);
    this.out.add('</trLine>');
  }

  private lineVat(l: AuditLine, txNr: string, position: string): void {
    let leftOut = false;
    for (const v of (l.vat ?? []).slice(0, 99)) {
      if (!v.id || v.percentage === undefined || v.amount === undefined) {
        // A VAT amount without its code or rate has no place in 4.0; dropping it would change the VAT.
        if (v.amount)
          this.lostVat.push(
            `boeking ${txNr.trim() || position}: ${formatCents(Math.abs(v.amount))} ${v.amount < 0 ? 'C' : 'D'}`,
          );
        leftOut = true;
        continue;
      }
      // Some packages write the rate of sales VAT negative; its side stays with the amount.
      if (v.percentage < 0) this.negativeRates++;
      this.out.add('<vat>');
      this.el('vatID', this.limit(v.id, 35, 'vatID')!);
      this.el('vatPerc', Math.abs(v.percentage).toFixed(3));
      this.amount(v.amount, 'vatAmnt', 'vatAmntTp');
      this.out.add('</vat>');
    }
    if (leftOut) this.badVat++;
  }

  private lineForeign(l: AuditLine): void {
    if (!l.foreign) return;
    const cur = currencyCode(l.foreign.currency);
    if (cur && l.foreign.amount !== undefined) {
      this.out.add('<currency>');
      this.el('curCode', cur);
      this.el('curAmnt', xafAmount(l.foreign.amount)[0]);
      this.out.add('</currency>');
    } else this.badForeign++;
  }

  // 18: the notes on what was counted.
  countNotes(): void {
    const notes = this.notes;
    if (this.noDate)
      notes.push(
        `${count(this.noDate, 'boeking had', 'boekingen hadden')} geen boekdatum; de datum van de eerste regel of het begin van het boekjaar is gebruikt.`,
      );
    if (this.zonedDates.size) {
      const n = this.zonedDates.size;
      notes.push(
        `${count(n, 'datum stond', 'datums stonden')} met een tijd in een tijdzone ("${[...this.zonedDates][0]}"${n > 1 ? ', …' : ''}); de dag zoals die er staat is overgenomen, maar in Nederlandse tijd kan het een andere dag zijn.`,
      );
    }
    if (this.noPeriod)
      notes.push(
        `${count(this.noPeriod, 'boeking had', 'boekingen hadden')} geen geldig periodenummer; de periode is afgeleid uit de boekdatum (de perioden van het bestand, anders de maand geteld vanaf het begin van het boekjaar).`,
      );
    if (this.noDocRef)
      notes.push(
        `${count(this.noDocRef, 'regel had', 'regels hadden')} geen documentnummer (in 4.0 verplicht); het boekstuknummer is gebruikt.`,
      );
    if (this.badVat)
      notes.push(
        `Bij ${count(this.badVat, 'regel ontbrak', 'regels ontbrak')} het btw-percentage of -bedrag; in 4.0 zijn beide verplicht, dus die btw-gegevens zijn weggelaten.`,
      );
    if (this.negativeRates)
      notes.push(
        `${count(this.negativeRates, 'btw-percentage stond', 'btw-percentages stonden')} negatief in het bronbestand; in 4.0 staat het percentage zonder min, het btw-bedrag met zijn kant (debet of credit) zoals in het bronbestand.`,
      );
    if (this.badForeign)
      notes.push(
        `Bij ${count(this.badForeign, 'regel ontbrak', 'regels ontbrak')} het bedrag in vreemde valuta; die valutagegevens zijn weggelaten.`,
      );
    if (this.journalBanks)
      notes.push(
        `Het bankrekeningnummer bij ${count(this.journalBanks, 'dagboek', 'dagboeken')} heeft in 4.0 geen plek.`,
      );
    if (this.dropped.size)
      notes.push(
        `Velden zonder plek in 4.0 zijn weggelaten: ${[...this.dropped]
          .map(([field, n]) => `${FIELD_LABELS[field] ?? field} (${count(n, 'regel', 'regels')})`)
          .join(', ')}.`,
      );
    if (this.droppedPostal)
      notes.push(
        `${count(this.droppedPostal, 'postadres is', 'postadressen zijn')} weggelaten: 4.0 kent alleen het bezoekadres.`,
      );
    for (const [field, n] of this.truncated)
      notes.push(`${count(n, 'waarde', 'waarden')} in ${field} ingekort tot de maximale lengte van 4.0.`);
  }

  // 19: the declaration and the comment in front of the document.
  bytes(): Uint8Array {
    const { af, options } = this;
    const source = af.version === 'ADF' || af.version === 'CLAIR2' ? VERSION_LABELS[af.version] : `XAF ${af.version}`;
    const lines = [
      `Omgezet naar XAF 4.0 door ${options.generator} op ${options.today}, uit ${source}${options.sourceName ? ` (${options.sourceName})` : ''}.`,
      ...this.notes.map((n) => `- ${n}`),
    ].map((line) => `  ${breakHyphens(line.replace(NOT_XML, ''))}`);
    const head = new TextEncoder().encode(`<?xml version="1.0" encoding="UTF-8"?>\n<!--\n${lines.join('\n')}\n-->\n`);
    return joinBytes([head, ...this.out.chunks]);
  }
}

function losesRelationData(r: AuditRelation): boolean {
  return !!(
    r.contact ||
    r.phone ||
    r.fax ||
    r.website ||
    r.bankAccounts.length ||
    r.relationshipId ||
    r.groupId ||
    r.creditLimit !== undefined ||
    r.supplierLimit !== undefined ||
    r.history?.length ||
    r.change
  );
}

function lostVatRefusal(places: string[]): string {
  const n = places.length;
  const shown = places.slice(0, 3).join('; ') + (n > 3 ? '; …' : '');
  return `Niet omgezet: ${count(n, 'btw-bedrag staat', 'btw-bedragen staan')} zonder btw-code of -percentage (${shown}). XAF 4.0 vraagt beide, dus het bedrag zou wegvallen. Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.`;
}

export function writeXaf40(af: Auditfile, options: XafConvertOptions): { xml: Uint8Array; notes: string[] } {
  const doubt = vatSidesRefusal(af);
  if (doubt) throw new Error(doubt);
  const w = new Xaf40Writer(af, options);
  if (af.negativeCredits === 'vat') w.notes.push(NEGATIVE_VAT_CREDITS_NOTE);
  else if (af.negativeCredits) w.notes.push(NEGATIVE_CREDITS_NOTE);
  const rounded = af.roundedAmounts?.count;
  if (rounded)
    w.notes.push(
      `${count(rounded, 'bedrag had', 'bedragen hadden')} meer dan twee decimalen; XAF 4.0 kent alleen centen, dus ${rounded === 1 ? 'het is' : 'ze zijn'} afgerond.`,
    );
  const sides = vatSidesNote(af);
  if (sides) w.notes.push(sides);
  const dates = w.yearAndDates();
  w.header(dates);
  w.company();
  w.relations();
  w.ledger();
  w.vatCodes();
  w.periods();
  w.opening();
  w.transactions(dates.startDate);
  if (w.lostVat.length) throw new Error(lostVatRefusal(w.lostVat));
  w.out.add('</company></auditfile>\n');
  w.out.flush();
  w.countNotes();
  return { xml: w.bytes(), notes: w.notes };
}

/** No two hyphens side by side, as a comment requires ("---" becomes "- - -"). */
export function breakHyphens(line: string): string {
  let s = line;
  while (s.includes('--')) s = s.replace(/--/g, '- -');
  return s;
}
