// Any auditfile the readers understand, written as XAF 4.0. What 4.0 has no place for, what had to be
// assumed and what had to be shortened is written down as a note, in the file's own comment too.
import { formatNumber, VERSION_LABELS } from './labels';
import type { AuditAddress, Auditfile, AuditLine } from './model';
import { lineAccount, linesAt, transactionAt, transactionText } from './lineStore';
import type { XafConvertOptions } from './protocol';

export const XAF40_NAMESPACE =
  'http://www.odb.belastingdienst.nl/Belastingdienst/BCPP/1.1/structures/XmlauditfileXAF_4.0';

const ISO_DATE = /^\d{4}-\d{2}-\d{2}$/;
const isIso = (d: string | undefined): d is string => d !== undefined && ISO_DATE.test(d);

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

const RELATION_CUSTOMER = /debiteur|klant|customer|afnemer/;
const RELATION_SUPPLIER = /crediteur|leverancier|supplier/;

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

function accountType(type: string | undefined): 'B' | 'P' | undefined {
  const t = type?.trim().toLowerCase() ?? '';
  if (t === 'b' || /^(balans|balance|activa|passiva)/.test(t)) return 'B';
  if (
    ['p', 'w', 'v', 'wv', 'w&v', 'pl', 'p&l'].includes(t) ||
    /^(winst|verlies|resultaat|kosten|opbrengst|profit)/.test(t)
  )
    return 'P';
  return undefined;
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

export function writeXaf40(af: Auditfile, options: XafConvertOptions): { xml: Uint8Array; notes: string[] } {
  const notes: string[] = [];
  const truncated = new Map<string, number>();
  const out = new ByteBuilder();

  /** Trimmed, and cut to `max` UTF-16 units without splitting a character; each cut is counted per field. */
  const limit = (value: string | undefined, max: number, field: string): string | undefined => {
    if (value === undefined) return undefined;
    const t = value.trim();
    if (t.length <= max) return t;
    truncated.set(field, (truncated.get(field) ?? 0) + 1);
    const code = t.charCodeAt(max - 1);
    return t.slice(0, code >= 0xd800 && code <= 0xdbff ? max - 1 : max);
  };
  const el = (name: string, value: string) => out.add(`<${name}>${escapeText(value)}</${name}>`);
  const opt = (name: string, value: string | undefined) => {
    if (value !== undefined && value !== '') el(name, value);
  };
  const amount = (cents: number, valueName: string, typeName: string) => {
    const [v, tp] = xafAmount(cents);
    el(valueName, v);
    el(typeName, tp);
  };

  // 1-5: the year, its dates, the currency, the date of creation.
  const h = af.header;
  let firstIso: string | undefined;
  for (let i = 0; i < af.transactions.count && firstIso === undefined; i++) {
    const date = transactionText(af.transactions, 'date', i);
    if (isIso(date)) firstIso = date;
  }
  const given = h.fiscalYear?.trim() ?? '';
  let fiscalYear: string;
  if (/^\d{4}(-\d{4})?$/.test(given)) fiscalYear = given;
  else {
    fiscalYear =
      /\d{4}/.exec(given)?.[0] ??
      (h.startDate ? h.startDate.slice(0, 4) : undefined) ??
      (firstIso ? firstIso.slice(0, 4) : undefined) ??
      options.today.slice(0, 4);
    if (fiscalYear !== given)
      notes.push(
        given
          ? `Boekjaar "${given}" is geschreven als ${fiscalYear}.`
          : `Het boekjaar ontbrak; ${fiscalYear} aangenomen.`,
      );
  }
  let startDate = isIso(h.startDate) ? h.startDate : undefined;
  let endDate = isIso(h.endDate) ? h.endDate : undefined;
  if (!startDate || !endDate) {
    const endYear = /^\d{4}-\d{4}$/.test(fiscalYear) ? fiscalYear.slice(5, 9) : fiscalYear.slice(0, 4);
    startDate ??= `${fiscalYear.slice(0, 4)}-01-01`;
    endDate ??= `${endYear}-12-31`;
    notes.push(`Begin en einde van het boekjaar ontbraken; ${startDate} tot en met ${endDate} aangenomen.`);
  }
  let currency = currencyCode(h.currency);
  if (!currency) {
    currency = 'EUR';
    notes.push('De valuta van de administratie ontbrak; EUR aangenomen.');
  }
  const dateCreated = isIso(h.dateCreated) ? h.dateCreated : options.today;

  // 7-8: root and header.
  out.add(`<auditfile xmlns="${XAF40_NAMESPACE}"><header>`);
  el('fiscalYear', fiscalYear);
  el('startDate', startDate);
  el('endDate', endDate);
  el('curCode', currency);
  el('dateCreated', dateCreated);
  el('softwareDesc', limit(h.software, 50, 'softwareDesc') || limit(options.generator, 50, 'softwareDesc')!);
  el(
    'softwareVersion',
    limit(h.softwareVersion, 20, 'softwareVersion') ||
      (h.software ? 'onbekend' : options.generator.replace(/^\D+/, '') || 'onbekend'),
  );
  opt('RGSVersion', limit(h.rgsVersion, 20, 'RGSVersion'));
  out.add('</header>');

  // 9-10: the company, open until the end.
  const c = af.company;
  out.add('<company>');
  opt('Commercenr', limit(c.commerceNr, 100, 'Commercenr'));
  let name = limit(c.name, 255, 'companyName');
  if (!name) {
    name = 'Onbekend';
    notes.push('De naam van de onderneming ontbrak; in 4.0 is die verplicht en staat er nu "Onbekend".');
  }
  el('companyName', name);
  let country = countryCode(c.taxCountry) ?? countryCode(c.taxId?.trim().slice(0, 2));
  if (!country) {
    country = 'NL';
    notes.push('Het land van het btw-nummer van de onderneming ontbrak; NL aangenomen.');
  }
  el('taxRegistrationCountry', country);
  const taxId = limit(c.taxId, 30, 'taxRegIdent');
  el('taxRegIdent', taxId ?? '');
  if (!taxId)
    notes.push(
      'Het btw- of fiscale nummer van de onderneming ontbrak; dat veld is verplicht en nu leeg. Vul het zo nodig aan in het boekhoudpakket.',
    );
  if (c.id && !c.commerceNr) notes.push(`Het kenmerk van de administratie ("${c.id}") heeft in 4.0 geen plek.`);

  let droppedPostal = 0;
  const addresses = (list: AuditAddress[]) => {
    const streets = list.filter((a) => a.kind === 'street');
    const written = streets.length ? streets : list;
    droppedPostal += list.length - written.length;
    for (const a of written) {
      out.add('<streetAddress>');
      opt('streetname', limit(a.street, 100, 'streetname'));
      opt('number', limit(a.number, 15, 'number'));
      const ext = [a.numberExtension, a.property].filter((x) => x?.trim()).join(' ');
      opt('numberExtension', limit(ext || undefined, 999, 'numberExtension'));
      opt('city', limit(a.city, 50, 'city'));
      opt('postalCode', limit(a.postalCode, 10, 'postalCode'));
      opt('country', countryCode(a.country));
      out.add('</streetAddress>');
    }
  };
  addresses(c.addresses);

  // 11: relations, their balances from the subledgers where they have none of their own.
  if (af.relations.length) {
    const openingSums = new Map<string, number>();
    const movementSums = new Map<string, number>();
    let subledgerData = false;
    for (const s of af.subledgers) {
      if (s.lines.length) subledgerData = true;
      for (const l of s.lines) {
        if (l.relation === undefined) continue;
        const sums = s.opening ? openingSums : movementSums;
        sums.set(l.relation, (sums.get(l.relation) ?? 0) + l.amount);
      }
    }
    let losing = 0;
    let untyped = 0;
    out.add('<customersSuppliers>');
    for (const r of af.relations) {
      const opening = r.openingBalance ?? (subledgerData ? (openingSums.get(r.id) ?? 0) : undefined);
      const closing =
        r.closingBalance ?? (subledgerData ? (openingSums.get(r.id) ?? 0) + (movementSums.get(r.id) ?? 0) : undefined);
      const type = relationType(r.type);
      if (type === undefined && r.type?.trim()) untyped++;
      if (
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
      )
        losing++;
      out.add('<customerSupplier>');
      el('custSupID', limit(r.id, 35, 'custSupID')!);
      opt('custSupName', limit(r.name, 50, 'custSupName'));
      opt('eMail', r.email?.trim());
      opt('commerceNr', limit(r.commerceNr, 100, 'commerceNr'));
      opt('taxRegistrationCountry', countryCode(r.taxCountry) ?? countryCode(r.taxId?.trim().slice(0, 2)));
      opt('taxRegIdent', limit(r.taxId, 30, 'taxRegIdent'));
      opt('custSupTp', type);
      if (opening !== undefined) amount(opening, 'opBalDesc', 'opBalTp');
      if (closing !== undefined) amount(closing, 'clBalDesc', 'clBalTp');
      addresses(r.addresses);
      out.add('</customerSupplier>');
    }
    out.add('</customersSuppliers>');
    if (losing)
      notes.push(
        `Van ${count(losing, 'relatie', 'relaties')} vallen contactpersoon, telefoon, website, bankrekeningen, kredietlimiet of wijzigingen weg: XAF 4.0 heeft daar geen plek voor.`,
      );
    if (untyped)
      notes.push(
        `${count(untyped, 'relatie heeft', 'relaties hebben')} geen soort meer (klant, leverancier of beide): de soort in het origineel kent 4.0 niet.`,
      );
    if (subledgerData && !af.relations.some((r) => r.openingBalance !== undefined))
      notes.push(
        'Het begin- en eindsaldo per relatie is berekend uit de subadministratie (debiteuren en crediteuren).',
      );
  }

  // 12: the ledger, with the accounts that lines use but the ledger lacks.
  const known = new Set(af.accounts.map((a) => a.id));
  const missing: string[] = [];
  const seeMissing = (id: string | undefined) => {
    if (!id || known.has(id)) return;
    known.add(id);
    missing.push(id);
  };
  for (let i = 0; i < af.lines.count; i++) seeMissing(lineAccount(af.lines, i));
  for (const l of af.opening?.lines ?? []) seeMissing(l.account);
  if (af.accounts.length || missing.length) {
    const guessed: string[] = [];
    let rgsTaken = 0;
    out.add('<generalLedger>');
    const ledgerAccount = (id: string, description: string | undefined, type: string, rgs: string | undefined) => {
      out.add('<ledgerAccount>');
      el('accID', limit(id, 35, 'accID')!);
      el('accDesc', limit(description?.trim() ? description : id, 255, 'accDesc')!);
      el('accTp', type);
      opt('RGScode', limit(rgs, 255, 'RGScode'));
      out.add('</ledgerAccount>');
    };
    for (const a of af.accounts) {
      let type: string | undefined = accountType(a.type);
      if (!type) {
        type = guessAccountType(a.id);
        guessed.push(a.id);
      }
      let rgs = a.rgsCode;
      if (!rgs) {
        for (const text of [...(a.taxonomy ?? []), a.leadCode ?? '']) {
          const m = RGS_WORD.exec(text);
          if (m) {
            rgs = m[1];
            rgsTaken++;
            break;
          }
        }
      }
      ledgerAccount(a.id, a.description, type, rgs);
    }
    for (const id of missing) {
      guessed.push(id);
      ledgerAccount(id, id, guessAccountType(id), undefined);
    }
    out.add('</generalLedger>');
    if (missing.length)
      notes.push(
        `${count(missing.length, 'rekening stond', 'rekeningen stonden')} niet in het grootboek en is toegevoegd: ${firstCodes(missing)}.`,
      );
    if (guessed.length)
      notes.push(
        `Van ${count(guessed.length, 'rekening', 'rekeningen')} was niet bekend of het balans of winst-en-verlies is; geschat op het nummer (0 tot en met 3 balans): ${firstCodes(guessed)}.`,
      );
    if (rgsTaken)
      notes.push(
        `Bij ${count(rgsTaken, 'rekening', 'rekeningen')} is de RGS-code overgenomen uit de taxonomie of de leadcode.`,
      );
  }
  if (af.accounts.some((a) => a.leadDescription || a.leadReference || a.leadCrossRef || a.history?.length || a.change))
    notes.push('Leadcodes, omschrijvingen daarvan en de wijzigingen van rekeningen hebben in 4.0 geen plek.');
  if (af.basics.length)
    notes.push(
      `De lijst met kostenplaatsen en andere codes (${formatNumber(af.basics.length)}) heeft in 4.0 geen plek; de codes zelf blijven in de boekingsregels staan.`,
    );

  // 13: VAT codes.
  if (af.vatCodes.length) {
    out.add('<vatCodes>');
    for (const v of af.vatCodes) {
      out.add('<vatCode>');
      el('vatID', limit(v.id, 35, 'vatID')!);
      el('vatDesc', limit(v.description?.trim() ? v.description : v.id, 100, 'vatDesc')!);
      opt('vatToPayAccID', limit(v.payAccount, 35, 'vatToPayAccID'));
      opt('vatToClaimAccID', limit(v.claimAccount, 35, 'vatToClaimAccID'));
      out.add('</vatCode>');
    }
    out.add('</vatCodes>');
  }

  // 14: periods with a number and both dates.
  const periods = af.periods.filter((p) => /^\d{1,3}$/.test(p.number.trim()) && isIso(p.startDate) && isIso(p.endDate));
  if (periods.length < af.periods.length)
    notes.push(
      `${count(af.periods.length - periods.length, 'periode zonder', 'perioden zonder')} geldig nummer of begin- en einddatum is weggelaten.`,
    );
  if (periods.length) {
    out.add('<periods>');
    for (const p of periods) {
      out.add('<period>');
      el('periodNumber', String(Number(p.number.trim())));
      el('startDatePeriod', p.startDate!);
      el('endDatePeriod', p.endDate!);
      out.add('</period>');
    }
    out.add('</periods>');
  }

  // 15: the opening balance.
  const totals = (amounts: Iterable<number>) => {
    let debit = 0;
    let credit = 0;
    for (const a of amounts) {
      if (a >= 0) debit += a;
      else credit -= a;
    }
    return { debit, credit };
  };
  if (af.opening?.lines.length) {
    const lines = af.opening.lines;
    const t = totals(lines.map((l) => l.amount ?? 0));
    out.add('<openingBalance>');
    el('linesCount', String(lines.length));
    el('totalDebit', xafAmount(t.debit)[0]);
    el('totalCredit', xafAmount(t.credit)[0]);
    lines.forEach((l, i) => {
      out.add('<obLine>');
      el('nr', limit(l.nr, 35, 'nr') || String(i + 1));
      el('accID', limit(l.account ?? '', 35, 'accID')!);
      amount(l.amount ?? 0, 'amnt', 'amntTp');
      out.add('</obLine>');
    });
    out.add('</openingBalance>');
  }
  // 16: subledgers have no place.
  if (af.subledgers.some((s) => s.lines.length))
    notes.push(
      'De subadministraties (debiteuren en crediteuren per factuur) hebben in 4.0 geen plek en zijn weggelaten.',
    );

  // 17: journals, transactions and lines.
  let noDate = 0;
  let noPeriod = 0;
  let noDocRef = 0;
  let badVat = 0;
  let badForeign = 0;
  let journalBanks = 0;
  const dropped = new Map<string, number>();
  if (af.lines.count || af.journals.length) {
    const t = totals(af.lines.amount);
    out.add('<transactions>');
    el('linesCount', String(af.lines.count));
    el('totalDebit', xafAmount(t.debit)[0]);
    el('totalCredit', xafAmount(t.credit)[0]);
    const byJournal = af.journals.map((): number[] => []);
    af.transactions.journal.forEach((journal, i) => byJournal[journal]?.push(i));
    af.journals.forEach((j, ji) => {
      out.add('<journal>');
      const id = limit(j.id, 35, 'jrnID') || `J${ji + 1}`;
      el('jrnID', id);
      el('desc', j.description?.trim() || j.id.trim() || `Dagboek ${ji + 1}`);
      opt('jrnTp', journalType(j.type, j.description));
      opt('offsetAccID', limit(j.offsetAccount, 35, 'offsetAccID'));
      if (j.bankAccount) journalBanks++;
      for (const ti of byJournal[ji]) {
        const tx = transactionAt(af.transactions, ti);
        const position = String(ti + 1);
        const lines = linesAt(af.lines, tx.firstLine, tx.firstLine + tx.lineCount);
        let date = isIso(tx.date) ? tx.date : lines.find((l) => isIso(l.effectiveDate))?.effectiveDate;
        if (!isIso(tx.date)) noDate++;
        date ??= startDate;
        let period = tx.period?.trim() ?? '';
        if (!/^\d{1,3}$/.test(period)) {
          period = String(Number(date.slice(5, 7)));
          noPeriod++;
        }
        out.add('<transaction>');
        const nr = limit(tx.nr, 35, 'nr') || position;
        el('nr', nr);
        opt('desc', tx.description?.trim());
        el('periodNumber', period);
        el('trDt', date);
        opt('Source', limit(tx.source, 999, 'Source'));
        opt('User', limit(tx.user, 999, 'User'));
        lines.forEach((l, k) => writeLine(l, k, tx.nr, position, date!));
        out.add('</transaction>');
      }
      out.add('</journal>');
    });
    out.add('</transactions>');
  }

  function writeLine(l: AuditLine, k: number, txNr: string, position: string, txDate: string) {
    out.add('<trLine>');
    el('nr', limit(l.nr, 35, 'nr') || String(k + 1));
    el('accID', limit(l.account, 35, 'accID')!);
    const ownDocRef = l.docRef?.trim();
    if (!ownDocRef) noDocRef++;
    el('docRef', limit(ownDocRef || txNr.trim(), 255, 'docRef') || position);
    el('effDate', isIso(l.effectiveDate) ? l.effectiveDate : txDate);
    const mapped: Record<string, string> = {};
    for (const [field, value] of Object.entries(l.extra ?? {})) {
      const target = LINE_EXTRA_TARGETS[field];
      if (target) mapped[target] ??= value;
      else dropped.set(field, (dropped.get(field) ?? 0) + 1);
    }
    if (isIso(mapped.settDate)) el('settDate', mapped.settDate);
    opt('desc', l.description?.trim());
    amount(l.amount, 'amnt', 'amntTp');
    opt('custSupID', limit(l.relation, 35, 'custSupID'));
    opt('invRef', limit(l.invoiceRef, 255, 'invRef'));
    opt('receivingDocRef', limit(mapped.receivingDocRef, 255, 'receivingDocRef'));
    opt('shipDocRef', limit(mapped.shipDocRef, 255, 'shipDocRef'));
    opt('cost', limit(mapped.cost, 999, 'cost'));
    opt('product', limit(mapped.product, 999, 'product'));
    opt('project', limit(mapped.project, 999, 'project'));
    opt('workCostArrRef', limit(mapped.workCostArrRef, 255, 'workCostArrRef'));
    opt('bankAccNr', limit(mapped.bankAccNr, 35, 'bankAccNr'));
    opt('offsetBankAccNr', limit(mapped.offsetBankAccNr, 35, 'offsetBankAccNr'));
    let vatLeftOut = false;
    for (const v of (l.vat ?? []).slice(0, 99)) {
      if (!v.id || v.percentage === undefined || v.percentage < 0 || v.amount === undefined) {
        vatLeftOut = true;
        continue;
      }
      out.add('<vat>');
      el('vatID', limit(v.id, 35, 'vatID')!);
      el('vatPerc', v.percentage.toFixed(3));
      amount(v.amount, 'vatAmnt', 'vatAmntTp');
      out.add('</vat>');
    }
    if (vatLeftOut) badVat++;
    if (l.foreign) {
      const cur = currencyCode(l.foreign.currency);
      if (cur && l.foreign.amount !== undefined) {
        out.add('<currency>');
        el('curCode', cur);
        el('curAmnt', xafAmount(l.foreign.amount)[0]);
        out.add('</currency>');
      } else badForeign++;
    }
    out.add('</trLine>');
  }

  // 18: close, then the notes on what was counted.
  out.add('</company></auditfile>\n');
  out.flush();
  if (noDate)
    notes.push(
      `${count(noDate, 'boeking had', 'boekingen hadden')} geen boekdatum; de datum van de eerste regel of het begin van het boekjaar is gebruikt.`,
    );
  if (noPeriod)
    notes.push(
      `${count(noPeriod, 'boeking had', 'boekingen hadden')} geen geldig periodenummer; de maand van de boekdatum is gebruikt.`,
    );
  if (noDocRef)
    notes.push(
      `${count(noDocRef, 'regel had', 'regels hadden')} geen documentnummer (in 4.0 verplicht); het boekstuknummer is gebruikt.`,
    );
  if (badVat)
    notes.push(
      `Bij ${count(badVat, 'regel ontbrak', 'regels ontbrak')} het btw-percentage of -bedrag; in 4.0 zijn beide verplicht, dus die btw-gegevens zijn weggelaten.`,
    );
  if (badForeign)
    notes.push(
      `Bij ${count(badForeign, 'regel ontbrak', 'regels ontbrak')} het bedrag in vreemde valuta; die valutagegevens zijn weggelaten.`,
    );
  if (journalBanks)
    notes.push(`Het bankrekeningnummer bij ${count(journalBanks, 'dagboek', 'dagboeken')} heeft in 4.0 geen plek.`);
  if (dropped.size)
    notes.push(
      `Velden zonder plek in 4.0 zijn weggelaten: ${[...dropped]
        .map(([field, n]) => `${FIELD_LABELS[field] ?? field} (${count(n, 'regel', 'regels')})`)
        .join(', ')}.`,
    );
  if (droppedPostal)
    notes.push(
      `${count(droppedPostal, 'postadres is', 'postadressen zijn')} weggelaten: 4.0 kent alleen het bezoekadres.`,
    );
  for (const [field, n] of truncated)
    notes.push(`${count(n, 'waarde', 'waarden')} in ${field} ingekort tot de maximale lengte van 4.0.`);

  // 19: the declaration and the comment go in front.
  const source = af.version === 'ADF' || af.version === 'CLAIR2' ? VERSION_LABELS[af.version] : `XAF ${af.version}`;
  const lines = [
    `Omgezet naar XAF 4.0 door ${options.generator} op ${options.today}, uit ${source}${options.sourceName ? ` (${options.sourceName})` : ''}.`,
    ...notes.map((n) => `- ${n}`),
  ].map((line) => `  ${breakHyphens(line.replace(NOT_XML, ''))}`);
  const head = new TextEncoder().encode(`<?xml version="1.0" encoding="UTF-8"?>\n<!--\n${lines.join('\n')}\n-->\n`);
  const size = out.chunks.reduce((s, c) => s + c.length, head.length);
  const xml = new Uint8Array(size);
  xml.set(head);
  let at = head.length;
  for (const chunk of out.chunks) {
    xml.set(chunk, at);
    at += chunk.length;
  }
  return { xml, notes };
}

/** No two hyphens side by side, as a comment requires ("---" becomes "- - -"). */
export function breakHyphens(line: string): string {
  let s = line;
  while (s.includes('--')) s = s.replace(/--/g, '- -');
  return s;
}
