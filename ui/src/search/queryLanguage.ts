// The search bar's one-line language: words match names, "-word" excludes, and prefixed words
// ("bedrag:", "iban:", "status:", "type:" ...) add criteria on status, type, dates and document content.
import {
  absoluteRange,
  normalizeId,
  parseAmountRange,
  parseDateCriterion,
  type AmountRange,
  type DateRange,
} from '../model/amountsAndDates';

export type SearchStatus = 'te-verwerken' | 'vraag' | 'gecontroleerd' | 'geboekt' | 'geen';

export interface ContentCriteria {
  anyAmounts: AmountRange[];
  invoiceAmount?: AmountRange;
  vatAmount?: AmountRange;
  reverseCharge?: true;
  intraCommunity?: true;
  vatId?: string;
  iban?: string;
  invoiceNumber?: string;
  counterparty?: string;
  date?: DateRange;
  currency?: string;
  text: string[];
}

export interface ParsedQuery {
  terms: string[];
  exclude: string[];
  extensions: string[];
  foldersOnly: boolean;
  status?: SearchStatus;
  modified?: DateRange;
  content: ContentCriteria;
  hasContent: boolean;
  problems: string[];
  empty: boolean;
}

const STATUS_SYNONYMS: Record<string, SearchStatus> = {
  'te-verwerken': 'te-verwerken',
  teverwerken: 'te-verwerken',
  verwerken: 'te-verwerken',
  nieuw: 'te-verwerken',
  vraag: 'vraag',
  'vraag-klant': 'vraag',
  vraagklant: 'vraag',
  klant: 'vraag',
  gecontroleerd: 'gecontroleerd',
  gecontroleerde: 'gecontroleerd',
  gecheckt: 'gecontroleerd',
  geboekt: 'geboekt',
  verwerkt: 'geboekt',
  geen: 'geen',
  leeg: 'geen',
  zonder: 'geen',
};

const TYPE_SYNONYMS: Record<string, string> = {
  afbeelding: 'foto',
  afbeeldingen: 'foto',
  fotos: 'foto',
  "foto's": 'foto',
  bon: 'foto',
  bonnen: 'foto',
  image: 'foto',
  spreadsheet: 'excel',
  xlsx: 'excel',
  csv: 'excel',
  docx: 'word',
  document: 'word',
  bankafschrift: 'bank',
  mt940: 'bank',
  camt: 'bank',
  ubl: 'efactuur',
  'e-factuur': 'efactuur',
  xml: 'efactuur',
  zip: 'archief',
  rar: 'archief',
  email: 'mail',
  'e-mail': 'mail',
  mappen: 'map',
  folder: 'map',
  xaf: 'auditfile',
  ixbrl: 'xbrl',
  jaarrekening: 'xbrl',
};

export const TYPE_EXTENSIONS: Record<string, readonly string[]> = {
  pdf: ['pdf'],
  foto: ['jpg', 'jpeg', 'png', 'heic', 'heif', 'webp', 'gif', 'bmp', 'tif', 'tiff'],
  excel: ['xlsx', 'xls', 'xlsm', 'xlsb', 'ods', 'csv'],
  word: ['docx', 'doc', 'rtf', 'odt'],
  bank: ['sta', 'mt940', '940', 'swi', 'camt', '053'],
  efactuur: ['xml', 'ubl'],
  auditfile: ['xaf', 'adf'],
  xbrl: ['xbrl', 'xhtml'],
  archief: ['zip', '7z', 'rar', 'tar', 'tgz', 'gz'],
  mail: ['eml', 'msg'],
};

export const problemTexts = {
  amount: (v: string) => `Geen bedrag: ${v}`,
  vat: (v: string) => `Geen btw-bedrag of btw-nummer: ${v}`,
  date: (v: string) => `Geen datum of periode: ${v}`,
  status: (v: string) => `Onbekende status: ${v} (te-verwerken, vraag, gecontroleerd, geboekt of geen)`,
  // auditfile and xbrl are offered by the type table and the bar's tooltip, so the message names them too.
  type: (v: string) =>
    `Onbekend type: ${v} (pdf, foto, excel, word, bank, efactuur, auditfile, xbrl, archief, mail of map)`,
};

// A prefix with a quoted value ("relatie:"van gelder"", the closing quote optional), or a run of non-space.
const TOKEN_RE = /((?:[\p{L}\p{N}_-]*:)?)"([^"]*)"?|(\S+)/gu;

export function tokenizeQuery(text: string): string[] {
  const tokens: string[] = [];
  for (const m of text.matchAll(TOKEN_RE)) {
    const token = m[3] ?? `${m[1]}${m[2]}`;
    if (token) tokens.push(token);
  }
  return tokens;
}

const BARE_AMOUNT_RE = /^€?\s?-?(\d+|\d{1,3}(\.\d{3})+),\d{2}$/;

export function emptyQuery(): ParsedQuery {
  return {
    terms: [],
    exclude: [],
    extensions: [],
    foldersOnly: false,
    content: { anyAmounts: [], text: [] },
    hasContent: false,
    problems: [],
    empty: true,
  };
}

type Apply = (q: ParsedQuery, value: string) => string | null;

const amountCriterion = (value: string): AmountRange | null => {
  const r = parseAmountRange(value);
  return r && absoluteRange(r);
};

const setInvoiceAmount: Apply = (q, v) => {
  const r = amountCriterion(v);
  if (!r) return problemTexts.amount(v);
  q.content.invoiceAmount = r;
  return null;
};

const setVat: Apply = (q, v) => {
  const lower = v.toLowerCase();
  if (['verlegd', 'reverse', 'verlegging'].includes(lower)) q.content.reverseCharge = true;
  else if (['icp', 'icl', 'intracommunautair', 'intra', 'eu'].includes(lower)) q.content.intraCommunity = true;
  else if (/^\p{L}{2}/u.test(v)) q.content.vatId = normalizeId(v);
  else {
    const r = amountCriterion(v);
    if (!r) return problemTexts.vat(v);
    q.content.vatAmount = r;
  }
  return null;
};

const setDate =
  (key: 'date' | 'modified'): Apply =>
  (q, v) => {
    const r = parseDateCriterion(v);
    if (!r) return problemTexts.date(v);
    if (key === 'date') q.content.date = r;
    else q.modified = r;
    return null;
  };

const setStatus: Apply = (q, v) => {
  const s = STATUS_SYNONYMS[v.toLowerCase().replace(/\s+/g, '-')];
  if (!s) return problemTexts.status(v);
  q.status = s;
  return null;
};

const setType: Apply = (q, v) => {
  const lower = v.toLowerCase();
  const type = TYPE_SYNONYMS[lower] ?? lower;
  if (type === 'map') q.foldersOnly = true;
  else if (Object.hasOwn(TYPE_EXTENSIONS, type)) q.extensions.push(...TYPE_EXTENSIONS[type]);
  else return problemTexts.type(v);
  return null;
};

const setExtension: Apply = (q, v) => {
  q.extensions.push(v.toLowerCase().replace(/^\./, ''));
  return null;
};

const setText =
  (key: 'iban' | 'vatId' | 'invoiceNumber' | 'counterparty' | 'currency' | 'text'): Apply =>
  (q, v) => {
    if (key === 'iban') q.content.iban = normalizeId(v);
    else if (key === 'currency') q.content.currency = v.toUpperCase();
    else if (key === 'text') q.content.text.push(v.toLowerCase());
    else q.content[key] = v.toLowerCase();
    return null;
  };

const PREFIXES: Record<string, Apply> = {
  bedrag: setInvoiceAmount,
  factuurbedrag: setInvoiceAmount,
  totaal: setInvoiceAmount,
  amount: setInvoiceAmount,
  btw: setVat,
  vat: setVat,
  iban: setText('iban'),
  factuur: setText('invoiceNumber'),
  factuurnummer: setText('invoiceNumber'),
  nr: setText('invoiceNumber'),
  nummer: setText('invoiceNumber'),
  relatie: setText('counterparty'),
  leverancier: setText('counterparty'),
  klant: setText('counterparty'),
  datum: setDate('date'),
  factuurdatum: setDate('date'),
  gewijzigd: setDate('modified'),
  status: setStatus,
  type: setType,
  soort: setType,
  ext: setExtension,
  extensie: setExtension,
  valuta: setText('currency'),
  tekst: setText('text'),
  inhoud: setText('text'),
};

function hasContentCriteria(c: ContentCriteria): boolean {
  return (
    c.anyAmounts.length > 0 ||
    c.text.length > 0 ||
    [c.invoiceAmount, c.vatAmount, c.iban, c.vatId, c.invoiceNumber, c.counterparty, c.date, c.currency].some(
      (v) => v !== undefined,
    ) ||
    c.reverseCharge === true ||
    c.intraCommunity === true
  );
}

export function parseQuery(text: string): ParsedQuery {
  const q = emptyQuery();
  q.empty = text.trim() === '';
  for (const token of tokenizeQuery(text)) {
    const colon = token.indexOf(':');
    const prefix = colon >= 1 ? token.slice(0, colon).toLowerCase() : null;
    const value = colon >= 1 ? token.slice(colon + 1) : token;
    if (prefix !== null && value === '') continue;
    if (prefix !== null) {
      // An unknown prefix ("C:\Data", "-type:pdf") makes the whole token a name term.
      const apply = Object.hasOwn(PREFIXES, prefix) ? PREFIXES[prefix] : null;
      const problem = apply ? apply(q, value) : null;
      if (!apply) q.terms.push(token);
      if (problem) q.problems.push(problem);
    } else if (BARE_AMOUNT_RE.test(token)) {
      const r = amountCriterion(token);
      if (r) q.content.anyAmounts.push(r);
    } else if (token.startsWith('-') && token.length > 1) q.exclude.push(token.slice(1));
    else q.terms.push(token);
  }
  q.hasContent = hasContentCriteria(q.content);
  return q;
}

/** Whether the query asks for anything besides its problems. */
export function hasCriteria(q: ParsedQuery): boolean {
  return (
    q.hasContent ||
    q.terms.length > 0 ||
    q.exclude.length > 0 ||
    q.extensions.length > 0 ||
    q.status !== undefined ||
    q.modified !== undefined ||
    q.foldersOnly
  );
}
