// MT940 statements: SWIFT fields, the structured (/CODE/value) and the labelled (NAAM: …) forms of
// field 86 as Dutch and other banks write them.
import { findIbans } from '../../model/iban';
import type { BankTransaction, ParsedBalance, ParsedStatement, ParsedStatementFile } from './model';

/** Header blocks 1-3 removed whole, nested blocks included: block 3 holds {108:…}. */
function withoutHeaderBlocks(text: string): string {
  let out = '';
  let i = 0;
  while (i < text.length) {
    if (text[i] === '{' && text[i + 2] === ':' && text[i + 1] >= '1' && text[i + 1] <= '3') {
      let depth = 0;
      let j = i;
      for (; j < text.length; j++) {
        if (text[j] === '{') depth++;
        else if (text[j] === '}' && --depth === 0) break;
      }
      i = j + 1;
      continue;
    }
    out += text[i++];
  }
  return out;
}

export function normalizeMt940(text: string): string {
  return withoutHeaderBlocks(text.replace(/\r\n?/g, '\n'))
    .replace(/\{4:/g, '\n')
    .replace(/^-\}?[ \t]*$/gm, '');
}

interface Field {
  tag: string;
  value: string;
}

function fieldsOf(text: string): Field[] {
  const fields: Field[] = [];
  for (const line of text.split('\n')) {
    const m = /^:(\d{2}[A-Z]?):(.*)$/.exec(line);
    if (m) fields.push({ tag: m[1], value: m[2] });
    else if (line.trim() !== '' && fields.length > 0) fields[fields.length - 1].value += `\n${line}`;
  }
  return fields;
}

/** Years above 79 are the 1900s. The date is taken as written, not checked. */
export function yymmddToIso(digits: string): string {
  const yy = Number(digits.slice(0, 2));
  return `${yy > 79 ? 1900 + yy : 2000 + yy}-${digits.slice(2, 4)}-${digits.slice(4, 6)}`;
}

/** The first comma is the decimal separator. */
function swiftAmount(run: string): number {
  return Number(run.replace(',', '.'));
}

export function parseBalanceText(value: string): ParsedBalance | undefined {
  const m = /^([CD])(\d{6})([A-Z]{3})([\d,]+)/.exec(value);
  if (!m) return undefined;
  const amount = swiftAmount(m[4]);
  if (!Number.isFinite(amount)) return undefined;
  return { date: yymmddToIso(m[2]), amount: m[1] === 'D' ? -amount : amount, currency: m[3] };
}

export function parseAccountText(value: string): { account: string; currency?: string } {
  const line = value.split('\n')[0].trim();
  const m = /^(.*\d)[\s/]*([A-Z]{3})$/.exec(line);
  if (m) return { account: m[1].replace(/\s+/g, ''), currency: m[2] };
  return { account: line.replace(/\s+/g, '') };
}

const NO_CUSTOMER_REFERENCE = new Set(['NONREF', 'EREF', 'MARF', 'PREF', 'PMTINFID', 'NOTPROVIDED']);

export function parse61Line(value: string, currency: string, id: string): BankTransaction | undefined {
  const lines = value.split('\n');
  const m = /^(\d{6})(\d{4})?(RC|RD|C|D)([A-Z])?(\d[\d,]*)([NFS][A-Z0-9]{3})?(.*)$/.exec(lines[0]);
  if (!m) return undefined;
  const magnitude = swiftAmount(m[5]);
  if (!Number.isFinite(magnitude)) return undefined;
  const sign = m[3] === 'C' || m[3] === 'RD' ? 1 : -1;
  const rest = m[7];
  const cut = rest.indexOf('//');
  const customer = (cut < 0 ? rest : rest.slice(0, cut)).trim();
  const bank = (cut < 0 ? '' : rest.slice(cut + 2)).trim();
  const date = yymmddToIso(m[1]);
  const tx: BankTransaction = {
    id,
    bookingDate: date,
    valueDate: date,
    amount: sign * magnitude,
    currency,
    description: '',
  };
  const reference = NO_CUSTOMER_REFERENCE.has(customer) ? bank : customer;
  if (reference !== '') tx.reference = reference;
  if (/^\d{16}$/.test(customer)) tx.paymentReference = customer;
  const later = lines.slice(1).join('').trim();
  if (/^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$/.test(later)) tx.counterIban = later;
  if (m[6]) tx.code = m[6].slice(1);
  return tx;
}

const CODES_86 = [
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
  'CDTRREFTP',
  'CDTRREF',
  'CHGS',
  'EXCH',
  'OCMT',
  'TRCD',
];
const CODE_86_RE = new RegExp(`/(${CODES_86.join('|')})/`, 'g');

/** The /CODE/value pairs of a structured field 86; the first occurrence of a code wins. */
export function read86Codes(text: string): Map<string, string> {
  const found: { code: string; start: number; end: number }[] = [];
  const re = new RegExp(CODE_86_RE.source, 'g');
  for (let m = re.exec(text); m; m = re.exec(text)) {
    found.push({ code: m[1], start: m.index, end: re.lastIndex });
  }
  const codes = new Map<string, string>();
  found.forEach((f, i) => {
    if (codes.has(f.code)) return;
    const stop = i + 1 < found.length ? found[i + 1].start : text.length;
    codes.set(f.code, text.slice(f.end, stop).replace(/\/+$/, '').trim());
  });
  return codes;
}

const LABELS_86 =
  'IBAN|BIC|NAAM|NAME|OMSCHRIJVING|KENMERK|MACHTIGING|INCASSANT|BETALINGSKENMERK|BETALINGSKENM\\.?|ID BEGUNSTIGDE';

/** The text after "LABEL:" up to the next label, as the labelled form of field 86 writes it. */
export function read86Label(text: string, label: string): string | undefined {
  const re = new RegExp(`(?:^|(?<=[^\\p{L}\\p{N}_]))(?:${label}):\\s*(.*?)(?=\\s+(?:${LABELS_86}):|$)`, 'iu');
  const value = re.exec(text)?.[1].trim();
  return value ? value : undefined;
}

export function apply86Text(tx: BankTransaction, value: string): void {
  const n = value
    .replace(/\n/g, '')
    .replace(/\s{2,}/g, ' ')
    .trim();
  if (/\/(TRTP|IBAN|NAME|REMI|EREF|CNTP)\//.test(n)) {
    applyStructured86(tx, n);
    return;
  }
  const iban = read86Label(n, 'IBAN') ?? findIbans(n)[0];
  if (iban !== undefined) tx.counterIban = iban;
  const name = read86Label(n, 'NAAM') ?? read86Label(n, 'NAME');
  if (name !== undefined) tx.counterparty = name;
  tx.description = read86Label(n, 'OMSCHRIJVING') ?? n;
  const reference = read86Label(n, 'KENMERK');
  if (reference !== undefined) tx.reference = reference;
  const paymentReference = read86Label(n, 'BETALINGSKENM(?:ERK|\\.)?');
  if (paymentReference !== undefined) tx.paymentReference = paymentReference;
}

function applyStructured86(tx: BankTransaction, n: string): void {
  const codes = read86Codes(n);
  const cntp = codes.get('CNTP')?.split('/');
  const name = codes.get('NAME') || cntp?.[2]?.trim();
  if (name) tx.counterparty = name;
  const iban = codes.get('IBAN') || cntp?.[0]?.trim();
  if (iban) tx.counterIban = iban;
  const remi = codes.get('REMI');
  const structured = remi !== undefined ? /^STRD\/[A-Z]+\/(.*)$/.exec(remi)?.[1] : undefined;
  const unstructured =
    remi !== undefined && structured === undefined ? remi.replace(/^USTD\/\/?/, '').replace(/\/+$/, '') : undefined;
  const paymentReference = (structured ?? codes.get('CDTRREF') ?? '').replace(/\/+$/, '').trim();
  if (paymentReference !== '') tx.paymentReference = paymentReference;
  const trtp = codes.get('TRTP');
  tx.description =
    unstructured ||
    (paymentReference !== '' ? `Betalingskenmerk ${paymentReference}` : '') ||
    trtp ||
    (tx.counterparty ? '' : n);
  const eref = codes.get('EREF');
  const marf = codes.get('MARF');
  if (eref !== undefined && eref !== 'NOTPROVIDED') tx.reference = eref;
  else if (marf !== undefined) tx.reference = marf;
  if (trtp !== undefined) tx.code = trtp;
}

export function parseMt940Text(text: string): ParsedStatementFile {
  const statements: ParsedStatement[] = [];
  let current: ParsedStatement | null = null;
  const statement = (): ParsedStatement => {
    if (!current) {
      current = { account: '', currency: 'EUR', transactions: [] };
      statements.push(current);
    }
    return current;
  };
  // The transaction of the previous field, as field 61 left it, and the field 86 texts applied to it.
  let last: { tx: BankTransaction; plain: BankTransaction; details: string[] } | undefined;
  for (const { tag, value } of fieldsOf(normalizeMt940(text))) {
    const previous = last;
    last = undefined;
    switch (tag) {
      case '20':
        current = null;
        statement();
        break;
      case '25': {
        const s = statement();
        const { account, currency } = parseAccountText(value);
        s.account = account;
        if (currency) s.currency = currency;
        break;
      }
      case '28C':
        statement().number = value.trim();
        break;
      case '60F':
      case '60M': {
        const s = statement();
        const balance = parseBalanceText(value);
        if (balance) {
          s.opening = balance;
          s.currency = balance.currency;
        }
        break;
      }
      case '62F':
      case '62M': {
        const balance = parseBalanceText(value);
        if (balance) statement().closing = balance;
        break;
      }
      case '61': {
        const s = statement();
        const tx = parse61Line(value, s.currency, `${statements.length}-${s.transactions.length}`);
        if (tx) {
          s.transactions.push(tx);
          last = { tx, plain: { ...tx }, details: [] };
        }
        break;
      }
      case '86':
        // Some banks (older Rabobank exports) spread one description over several 86 fields in a row:
        // they are read as one text rather than keeping only the first.
        if (previous) {
          previous.details.push(value);
          for (const key of Object.keys(previous.tx) as (keyof BankTransaction)[]) delete previous.tx[key];
          Object.assign(previous.tx, previous.plain);
          apply86Text(previous.tx, previous.details.join(' '));
          last = previous;
        }
        break;
    }
  }
  for (const s of statements)
    for (const tx of s.transactions)
      if (tx.description === '')
        tx.description = tx.paymentReference ? `Betalingskenmerk ${tx.paymentReference}` : (tx.code ?? '');
  return { format: 'MT940', statements: statements.filter((s) => s.account !== '' || s.transactions.length > 0) };
}
