// Field 86 of an MT940 entry read into transaction details: the slash-coded form ("/TRTP/…/NAME/…"), the
// label form ("NAAM: … OMSCHRIJVING: …") and the lines joined as the bank wrote them. A port of the back
// end's reader, rule for rule.
import {
  cleanReference,
  isAsciiDigits,
  isBicShaped,
  isIbanShaped,
  isUnicodeSpace,
  trimSpace,
  type Entry,
  type TransactionDetails,
} from './statementModel';
import { isValidIban } from '../../model/iban';

// Search order matters: CDTRREFTP before CDTRREF.
const CODES = [
  'TRTP',
  'IBAN',
  'BIC',
  'NAME',
  'REMI',
  'EREF',
  'MARF',
  'CSID',
  'CNTP',
  'ORDP',
  'BENM',
  'PURP',
  'RTRN',
  'ULTC',
  'ULTD',
  'SVCL',
  'PREF',
  'ADDR',
  'ISDT',
  'BBAN',
  'BUSP',
  'CDTRREFTP',
  'CDTRREF',
  'CHGS',
  'EXCH',
  'OCMT',
  'TRCD',
  'ID',
] as const;
type Code = (typeof CODES)[number];

// ABN AMRO's labels; the two "ID" labels only end the value before them.
const LABELS = [
  'IBAN:',
  'BIC:',
  'NAAM:',
  'NAME:',
  'OMSCHRIJVING:',
  'KENMERK:',
  'MACHTIGING:',
  'INCASSANT:',
  'BETALINGSKENM.:',
  'BETALINGSKENMERK:',
  'ID BEGUNSTIGDE:',
  'ID DEBITEUR:',
];

const LINE_WIDTH = 65;

function trimEndSpace(text: string): string {
  let end = text.length;
  while (end > 0 && isUnicodeSpace(text.charCodeAt(end - 1))) end--;
  return text.slice(0, end);
}
const stripTrailingSlashes = (v: string): string => v.replace(/\/+$/, '');
const trimSlashes = (v: string): string => stripTrailingSlashes(v.replace(/^\/+/, ''));
const asciiUpper = (text: string): string => text.replace(/[a-z]/g, (c) => c.toUpperCase());
const codePoints = (text: string): number => Array.from(text).length;

/** The German form: a three-digit business code, then sub-fields marked "?NN". */
function isQuestionMarkForm(text: string): boolean {
  const t = trimSpace(text);
  return t.length >= 4 && isAsciiDigits(t.slice(0, 3)) && t[3] === '?';
}

/** Triodos Bank's form: a three-digit business code, then sub-fields marked ">NN". */
function isChevronForm(text: string): boolean {
  return /^[0-9]{3}>[0-9]{2}/.test(trimSpace(text));
}

/** The codes that make a description slash-coded, as readMt86Text decides. */
const isSlashCoded = (text: string): boolean =>
  ['/EREF/', '/CNTP/', '/REMI/', '/TRTP/', '/IBAN/', '/NAME/'].some((code) => text.includes(code));

/**
 * The lines of a description as one text. In the coded forms (slash codes, the "?NN" and ">NN" sub-fields)
 * the codes make the structure and a line break only wraps the text, so the lines are joined as they stand.
 * In free text a line as wide as a field line allows (65 characters) runs on into the next one, as does a
 * line that starts with a colon (a time cut at its colon); any other line break is one blank, so lines the
 * bank ended stay apart.
 */
export function joinDescriptionLines(text: string): string {
  const lines = text.split('\n').map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
  const glued = lines.join('');
  if (isQuestionMarkForm(glued) || isChevronForm(glued) || isSlashCoded(glued)) return trimSpace(glued);
  let joined = '';
  let glue = true;
  for (const line of lines) {
    if (glue || line.startsWith(':')) {
      joined += line;
    } else {
      const own = trimSpace(line);
      if (own !== '') {
        joined = trimEndSpace(joined);
        if (joined !== '') joined += ' ';
        joined += own;
      }
    }
    glue = codePoints(line) >= LINE_WIDTH;
  }
  return trimSpace(joined);
}

export function lastSlashPart(text: string): string | undefined {
  let last: string | undefined;
  for (const part of text.split('/')) {
    const t = trimSpace(part);
    if (t !== '') last = t;
  }
  return last;
}

/** Where a label starts a word: "KENMERK:" inside "BETALINGSKENMERK:" is the tail of another label. */
function findLabel(upper: string, label: string, from = 0): number {
  for (let at = upper.indexOf(label, from); at >= 0; at = upper.indexOf(label, at + 1))
    if (at === 0 || upper[at - 1] < 'A' || upper[at - 1] > 'Z') return at;
  return -1;
}

function labelValue(text: string, upper: string, label: string): string | undefined {
  const at = findLabel(upper, label);
  if (at < 0) return undefined;
  const start = at + label.length;
  let end = upper.length;
  for (const other of LABELS) {
    const found = findLabel(upper, other, start);
    if (found >= 0) end = Math.min(end, found);
  }
  return text.slice(start, end);
}

export function parseMt86Labels(text: string, label: string): string | undefined {
  const v = labelValue(text, asciiUpper(text), label);
  return v === undefined ? undefined : cleanReference(v);
}

function set<K extends keyof TransactionDetails>(d: TransactionDetails, key: K, v: TransactionDetails[K] | undefined) {
  if (v === undefined) delete d[key];
  else d[key] = v;
}

// The 16 digits after a payment-reference label inside a free text, where the bank glued the label to the
// words around it ("EERSTEOVERBOEKING,BETALINGSKENMERK:0050002417734462,REF…"). Only 16 digits, whole or
// in groups of four, with no digit running on: anything else may be part of another number.
const LABELLED_REFERENCE = /BETALINGSKENM(?:ERK|\.):? *(\d{16}(?!\d)|\d{4} \d{4} \d{4} \d{4}(?! ?\d))/gi;

function labelledReference(text: string): string | undefined {
  const found = new Set(Array.from(text.matchAll(LABELLED_REFERENCE), (m) => m[1].replace(/ /g, '')));
  // Two different references: which one is this payment's is not certain.
  return found.size === 1 ? [...found][0] : undefined;
}

function readSlashForm(d: TransactionDetails, v: Map<Code, string>): void {
  const has = (c: Code) => v.get(c);
  const x = (c: Code, apply: (value: string) => void) => {
    const value = has(c);
    if (value !== undefined) apply(value);
  };
  x('TRTP', (s) => set(d, 'transactionType', cleanReference(s)));
  x('EREF', (s) => set(d, 'endToEndId', cleanReference(s)));
  x('PREF', (s) => set(d, 'paymentInfoId', cleanReference(s)));
  x('MARF', (s) => set(d, 'mandateId', cleanReference(s)));
  x('CSID', (s) => set(d, 'creditorId', cleanReference(s)));
  x('PURP', (s) => set(d, 'purpose', lastSlashPart(s)));
  x('RTRN', (s) => set(d, 'returnReason', lastSlashPart(s)));
  x('ULTD', (s) => set(d, 'ultimateDebtor', cleanReference(s.split('/')[0])));
  x('ULTC', (s) => set(d, 'ultimateCreditor', cleanReference(s.split('/')[0])));
  const cp = d.counterparty;
  const put = (key: keyof typeof cp, value: string | undefined) => {
    if (value === undefined) delete cp[key];
    else cp[key] = value;
  };
  // ING's older structured exports name the other party in a block of its own, laid out as CNTP is
  // (account, BIC, name): "/BENM/NL50INGB0001234567/INGBNL2A/ING Bank N.V./" for the payee, "/ORDP/…" for the
  // payer. A block of another layout ("/BENM//NAME/…") is left to its own codes.
  const party =
    has('CNTP') !== undefined
      ? 'CNTP'
      : (['BENM', 'ORDP'] as const).find((code) => (has(code)?.split('/').length ?? 0) >= 3);
  x(party ?? 'CNTP', (s) => {
    const parts = s.split('/');
    if (isIbanShaped(parts[0])) put('iban', parts[0]);
    else put('accountOther', cleanReference(parts[0]));
    if (parts.length >= 2 && isBicShaped(parts[1])) put('bic', parts[1]);
    if (parts.length === 3) {
      put('name', cleanReference(parts[2]));
    } else if (parts.length >= 4) {
      put('name', cleanReference(parts.slice(2, -1).join('/')));
      put('town', cleanReference(parts[parts.length - 1]));
    }
  });
  x('IBAN', (s) => (isIbanShaped(s) ? put('iban', s) : put('accountOther', cleanReference(s))));
  // A domestic account number (Knab's "/BBAN/"), where no other account is given.
  x('BBAN', (s) => {
    if (cp.iban === undefined && cp.accountOther === undefined) put('accountOther', cleanReference(s));
  });
  x('BIC', (s) => {
    if (isBicShaped(s)) put('bic', s);
  });
  x('NAME', (s) => put('name', cleanReference(s)));
  x('REMI', (remi) => {
    if (remi.startsWith('STRD/')) {
      const rest = remi.slice(5);
      const slash = rest.indexOf('/');
      const issuer = slash >= 0 ? cleanReference(rest.slice(0, slash)) : undefined;
      const reference = cleanReference(trimSlashes(slash >= 0 ? rest.slice(slash + 1) : rest));
      if (reference !== undefined) d.creditorReference = issuer === undefined ? { reference } : { reference, issuer };
    } else {
      const line = cleanReference(
        remi.startsWith('USTD//') ? remi.slice(6) : remi.startsWith('USTD/') ? remi.slice(5) : remi,
      );
      if (line !== undefined) d.remittanceLines.push(line);
    }
  });
  if (!d.creditorReference) {
    const reference = v.has('CDTRREF') ? cleanReference(v.get('CDTRREF')!) : undefined;
    if (reference !== undefined) {
      const tp = v.get('CDTRREFTP');
      const at = tp?.indexOf('ISSR/') ?? -1;
      const issuer = tp !== undefined && at >= 0 ? lastSlashPart(tp.slice(at + 5)) : undefined;
      d.creditorReference = issuer === undefined ? { reference } : { reference, issuer };
    }
  }
  if (!d.creditorReference && d.remittanceLines.length > 0) {
    const reference = labelledReference(d.remittanceLines[0]);
    if (reference !== undefined) d.creditorReference = { reference };
  }
}

// Knab lists its labels after commas ("…, BETALINGSKENMERK: 00111111111, REFERENTIE: …, 22-10-2014 15:01"):
// there a value ends at the next comma, where another label would be too far on.
function listedValue(text: string, upper: string, label: string): string | undefined {
  let v = labelValue(text, upper, label);
  if (v === undefined) return undefined;
  const at = findLabel(upper, label);
  if (at >= 2 && upper.slice(at - 2, at) === ', ' && v.includes(', ')) v = v.slice(0, v.indexOf(', '));
  return cleanReference(v);
}

function firstLabel(upper: string): number {
  let first = upper.length;
  for (const label of LABELS) {
    const at = findLabel(upper, label);
    if (at >= 0) first = Math.min(first, at);
  }
  return first;
}

// ING's older form names the other party before its labels, without a label of its own: "Europese Incasso,
// doorlopend NL80RABO0123456789 RABONL2U BOB NL72BOB998877665544 SEPA … Kenmerk: … Omschrijving: …". An
// account followed by a BIC is the other party's; the words after them are its name, up to the next word of
// an account's or creditor identifier's shape or the labels.
function readUnlabelledParty(cp: TransactionDetails['counterparty'], head: string): void {
  const words = head.split(' ').filter((w) => w !== '');
  for (let i = 0; i + 1 < words.length; i++) {
    // A BIC names its bank's country as the account does: a name word of a BIC's shape does not.
    if (!isIbanShaped(words[i]) || !isBicShaped(words[i + 1]) || words[i + 1].slice(4, 6) !== words[i].slice(0, 2))
      continue;
    cp.iban = words[i];
    cp.bic = words[i + 1];
    let end = i + 2;
    while (end < words.length && !isIbanShaped(words[end])) end++;
    const name = cleanReference(words.slice(i + 2, end).join(' '));
    if (name !== undefined) cp.name = name;
    return;
  }
}

function readLabelForm(d: TransactionDetails, text: string): void {
  const upper = asciiUpper(text);
  const value = (label: string) => {
    const v = labelValue(text, upper, label);
    return v === undefined ? undefined : cleanReference(v);
  };
  const cp = d.counterparty;
  const iban = value('IBAN:');
  if (iban !== undefined) cp.iban = iban.replace(/ /g, '');
  const bic = value('BIC:');
  if (bic !== undefined && isBicShaped(bic)) cp.bic = bic;
  // Knab names the other account as "REK: NL26ABNA0999999999/NAAM: …", a domestic one as "REK: 90000014/…".
  // Only read, never an end of another label's value: that keeps every other reading as it was.
  const rek = upper.indexOf('REK:');
  if (cp.iban === undefined && rek >= 0 && (rek === 0 || !/[A-Z0-9]/.test(upper[rek - 1]))) {
    const account = trimSpace(stripTrailingSlashes(trimSpace(labelValue(text, upper, 'REK:')!)));
    const other = cleanReference(account);
    if (isIbanShaped(account)) cp.iban = account;
    else if (other !== undefined) cp.accountOther = other;
  }
  const name = value('NAAM:') ?? value('NAME:');
  if (name !== undefined) cp.name = name;
  set(d, 'mandateId', value('MACHTIGING:'));
  set(d, 'creditorId', value('INCASSANT:'));
  set(d, 'endToEndId', value('KENMERK:'));
  const reference = listedValue(text, upper, 'BETALINGSKENMERK:') ?? listedValue(text, upper, 'BETALINGSKENM.:');
  if (reference !== undefined) d.creditorReference = { reference };
  if (upper.includes('OMSCHRIJVING:')) {
    const head = trimSpace(text.slice(0, firstLabel(upper)));
    if (cp.name === undefined && cp.iban === undefined && head !== '') {
      readUnlabelledParty(cp, head);
      d.remittanceLines.push(head);
    }
    const line = value('OMSCHRIJVING:');
    if (line !== undefined) d.remittanceLines.push(line);
  } else {
    d.remittanceLines.push(text);
  }
}

/** Sub-fields marked "?NN" (German banks) or ">NN" (Triodos): the number and its value, up to the next mark. */
function subFieldParts(text: string, mark: '?' | '>'): [number, string][] {
  const parts: [number, string][] = [];
  const marks = Array.from(text.matchAll(mark === '?' ? /\?[0-9]{2}/g : />[0-9]{2}/g), (m) => m.index);
  marks.forEach((at, k) => {
    const end = k + 1 < marks.length ? marks[k + 1] : text.length;
    parts.push([Number(text.slice(at + 1, at + 3)), text.slice(at + 3, end)]);
  });
  return parts;
}

const PURPOSE_KEYS = [
  'EREF+',
  'KREF+',
  'MREF+',
  'CRED+',
  'DEBT+',
  'SVWZ+',
  'ABWA+',
  'ABWE+',
  'COAM+',
  'OAMT+',
  'BREF+',
  'RREF+',
];
const SUB_FIELD_WIDTH = 27;

// A text sub-field holds at most 27 characters: a full one was cut where the width ran out, mid-word, and runs
// on into the next without a blank. One that was not full ended where the bank ended the text: one blank.
function appendSubField(to: string, piece: string, before: string): string {
  if (to === '' || codePoints(before) >= SUB_FIELD_WIDTH) return to + piece;
  const kept = trimEndSpace(to);
  return kept === '' ? trimSpace(piece) : `${kept} ${trimSpace(piece)}`;
}

// An identifier's text (EREF+, KREF+, MREF+, …) runs on into the next sub-field only when its own was full; after
// a shorter one the bank ended it, and what follows without a key is free text ("MTLG:…"), not part of the
// identifier. A name (ABWA+, ABWE+) and the purpose (SVWZ+) run on either way.
function identifierEnded(key: string, text: string, lastSubField: string): boolean {
  if (key === '' || key === 'SVWZ+' || key === 'ABWA+' || key === 'ABWE+') return false;
  if (codePoints(lastSubField) >= SUB_FIELD_WIDTH) return false;
  // Keys run on in one text ("… SVWZ+…"): the text no longer belongs to its first key.
  return !PURPOSE_KEYS.some((k) => text.includes(` ${k}`));
}

// The German form: posting text ?00, purpose ?20-?29 and ?60-?63, the other party's BIC ?30, account ?31 and
// name ?32-?33. A sub-field holds at most 27 characters, so a full one runs on into the next without a blank.
// The purpose carries SEPA keys ("EREF+", "SVWZ+") at the start of a sub-field; each key's text runs to the
// next key.
function readQuestionMarkForm(d: TransactionDetails, text: string): void {
  const purpose: { key: string; text: string }[] = [];
  let name = '';
  let lastPurpose = '';
  const cp = d.counterparty;
  for (const [code, value] of subFieldParts(text, '?')) {
    if (code === 0) {
      set(d, 'transactionType', cleanReference(value));
    } else if (code === 30) {
      const bic = trimSpace(value);
      if (isBicShaped(bic)) cp.bic = bic;
    } else if (code === 31) {
      const account = trimSpace(value);
      const other = cleanReference(account);
      if (isIbanShaped(account)) cp.iban = account;
      else if (other === undefined) delete cp.accountOther;
      else cp.accountOther = other;
    } else if (code === 32 || code === 33) {
      name = appendSubField(name, value, name);
    } else if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63)) {
      let key = '';
      for (const k of PURPOSE_KEYS) if (trimSpace(value).startsWith(k)) key = k;
      const last = purpose[purpose.length - 1];
      if (key !== '' || last === undefined || identifierEnded(last.key, last.text, lastPurpose)) {
        purpose.push({ key, text: key === '' ? value : trimSpace(value).slice(key.length) });
      } else {
        last.text = appendSubField(last.text, value, lastPurpose);
      }
      lastPurpose = value;
    }
  }
  const cleanName = cleanReference(name);
  if (cleanName !== undefined) cp.name = cleanName;
  // Some banks run the keys on in one text over the sub-fields ("…4961336 KREF+SEPA-DA…"): a key after a blank
  // starts its own text as well.
  for (let i = 0; i < purpose.length; i++) {
    const t = purpose[i].text;
    for (let at = 1; at < t.length; at++) {
      if (t[at - 1] !== ' ') continue;
      const found = PURPOSE_KEYS.find((k) => t.startsWith(k, at));
      if (found === undefined) continue;
      purpose[i].text = t.slice(0, at);
      purpose.splice(i + 1, 0, { key: found, text: t.slice(at + found.length) });
      break;
    }
  }
  for (const { key, text: value } of purpose) {
    if (key === 'EREF+') set(d, 'endToEndId', cleanReference(value));
    else if (key === 'MREF+') set(d, 'mandateId', cleanReference(value));
    else if (key === 'CRED+') set(d, 'creditorId', cleanReference(value));
    else if (key === 'ABWA+') set(d, 'ultimateDebtor', cleanReference(value));
    else if (key === 'ABWE+') set(d, 'ultimateCreditor', cleanReference(value));
    else if (key === '' || key === 'SVWZ+') {
      const line = cleanReference(value);
      if (line !== undefined) d.remittanceLines.push(line);
    }
  }
}

// Triodos Bank's form: the other party's account >10 (all zeros for bank costs), a text cut into >20-29, and the
// statement's own account >31, which is no other party. The text holds name, address and description run
// together, so it stays one description; in the SEPA export its first two pieces are the other party's BIC and
// IBAN, taken only when both have those shapes.
function readChevronForm(d: TransactionDetails, text: string): void {
  const cp = d.counterparty;
  let account = '';
  const pieces: [number, string][] = [];
  for (const part of subFieldParts(text, '>')) {
    if (part[0] === 10) account = trimSpace(part[1]);
    else if (part[0] !== 31) pieces.push(part);
  }
  if (
    pieces.length >= 2 &&
    pieces[0][0] === 20 &&
    pieces[1][0] === 21 &&
    isBicShaped(trimSpace(pieces[0][1])) &&
    isIbanShaped(trimSpace(pieces[1][1]))
  ) {
    cp.bic = trimSpace(pieces[0][1]);
    // Check digits that do not add up: the bank's account number, not an IBAN.
    const other = trimSpace(pieces[1][1]);
    if (isValidIban(other)) cp.iban = other;
    else cp.accountOther = other;
    pieces.splice(0, 2);
  }
  if (cp.iban === undefined && cp.accountOther === undefined && /[^0]/.test(account)) {
    if (isIbanShaped(account) && isValidIban(account)) cp.iban = account;
    else cp.accountOther = account;
  }
  let description = '';
  let before = '';
  for (const [code, value] of pieces) {
    // A sub-field of another number is no part of the cut text: it stands apart.
    const textPiece = code >= 20 && code <= 29;
    // Some exports keep the blank at both ends of a cut: one of them is enough.
    const both = textPiece && description.endsWith(' ') && value.startsWith(' ');
    description = appendSubField(description, both ? value.slice(1) : value, textPiece ? before : '');
    before = textPiece ? value : '';
  }
  const line = cleanReference(description);
  if (line !== undefined) d.remittanceLines.push(line);
}

/** The slash-coded sub-fields: every "/CODE/" at any slash, its value up to the next; the first one wins. */
function subFields(t: string): Map<Code, string> {
  const found: { code: Code; pos: number }[] = [];
  for (let i = t.indexOf('/'); i >= 0; i = t.indexOf('/', i + 1)) {
    const first = t[i + 1];
    if (first === undefined || first < 'A' || first > 'Z') continue;
    const code = CODES.find((c) => t.startsWith(c, i + 1) && t[i + 1 + c.length] === '/');
    if (code) found.push({ code, pos: i });
  }
  const values = new Map<Code, string>();
  found.forEach(({ code, pos }, k) => {
    // The first occurrence wins, unless it is empty: Rabobank writes "/REMI//REMI/text".
    if (values.has(code) && values.get(code) !== '') return;
    const start = pos + code.length + 2;
    const end = k + 1 < found.length ? found[k + 1].pos : t.length;
    // A code written right after the one before ("/TRTP/IBAN/") leaves this one the rest of the text.
    values.set(code, trimSpace(stripTrailingSlashes(end >= start ? t.slice(start, end) : t.slice(start))));
  });
  return values;
}

// De Volksbank (ASN, SNS, RegioBank) opens field 86 with the other account and name that field 61 gives as its
// reference and its second line ("NL29INGB0006475121 j blom"). Only where the two fields agree are they taken
// as the counterparty; the text after them is read as the description.
function volksbankParty(entry: Entry, text: string): { account: string; name: string; body: string } | undefined {
  if (entry.customerReference === undefined || entry.supplementaryDetails === undefined) return undefined;
  const space = text.indexOf(' ');
  if (space < 0) return undefined;
  const token = text.slice(0, space);
  const reference = entry.customerReference;
  if (reference === '' || !token.startsWith(reference) || !(isIbanShaped(token) || isAsciiDigits(token)))
    return undefined;
  // An account longer than field 61's reference runs on into its second line, before the name.
  const overflow = token.slice(reference.length);
  let own = trimSpace(entry.supplementaryDetails);
  if (!own.startsWith(overflow)) return undefined;
  own = trimSpace(own.slice(overflow.length));
  const rest = trimSpace(text.slice(space));
  if (own === '' || !rest.startsWith(own)) return undefined;
  return { account: token, name: own, body: trimSpace(rest.slice(own.length)) };
}

/** Reads a joined description into one new details of the entry, and keeps the text as its additional info. */
export function readMt86Text(entry: Entry, joined: string): void {
  if (joined === '') return;
  const d: TransactionDetails = { remittanceLines: [], counterparty: {} };
  entry.details.push(d);
  const party = volksbankParty(entry, joined);
  const body = party ? party.body : joined;
  const values = subFields(body);
  if (body === '') {
    // Only the counterparty, below.
  } else if (isQuestionMarkForm(body)) readQuestionMarkForm(d, body);
  else if (isChevronForm(body)) readChevronForm(d, body);
  else if (['EREF', 'CNTP', 'REMI', 'TRTP', 'IBAN', 'NAME'].some((c) => values.has(c as Code)))
    readSlashForm(d, values);
  else readLabelForm(d, body);
  if (party) {
    const cp = d.counterparty;
    if (cp.iban === undefined && cp.accountOther === undefined) {
      if (isIbanShaped(party.account)) cp.iban = party.account;
      else cp.accountOther = party.account;
    }
    if (cp.name === undefined) cp.name = party.name;
  }

  const first = entry.details[0];
  if (
    !first.counterparty.iban &&
    !first.counterparty.accountOther &&
    entry.supplementaryDetails !== undefined &&
    isIbanShaped(entry.supplementaryDetails)
  )
    first.counterparty.iban = entry.supplementaryDetails;
  if (!first.creditorReference && entry.customerReference !== undefined && /^[0-9]{16}$/.test(entry.customerReference))
    first.creditorReference = { reference: entry.customerReference, issuer: 'CUR' };
  entry.additionalInfo = joined;
}
