// MT940 statements read into the neutral model: tolerant of what banks put around the message, strict about
// balances and entry lines. A port of the back end's reader, rule for rule, for the browser demo.
import { joinDescriptionLines, readMt86Text } from './field86Reader';
import {
  cleanReference,
  isAsciiDigits,
  isBicShaped,
  removeSpace,
  StatementError,
  statementCurrency,
  trimSpace,
  validDate,
  parseDecimalAmount,
  bookedNetMovement,
  dateParts,
  type Balance,
  type Entry,
  type Statement,
} from './statementModel';

/** What the reading noted, counted as the back end's conversion counts it. */
export interface ReadingTally {
  entriesWithoutAmount: number;
  entriesWithoutDirection: number;
  entriesWithoutDate: number;
  entriesDatedByStatement: number;
  balancesWithoutSign: number;
  unsureAmounts: number;
  valueDatesPastMonthEnd: number;
  nonStandardFields: number;
  nonStandardTags: string[];
  interimReports: number;
  /** Statements without a begin or closing balance, left out while the others were read: each named and why. */
  leftOutStatements: string[];
}

export const emptyTally = (): ReadingTally => ({
  entriesWithoutAmount: 0,
  entriesWithoutDirection: 0,
  entriesWithoutDate: 0,
  entriesDatedByStatement: 0,
  balancesWithoutSign: 0,
  unsureAmounts: 0,
  valueDatesPastMonthEnd: 0,
  nonStandardFields: 0,
  nonStandardTags: [],
  interimReports: 0,
  leftOutStatements: [],
});

const REFERENCE_LENGTH = 16;
const FIELD_NUMBERS = new Set(['13', '20', '21', '25', '28', '34', '60', '61', '62', '64', '65', '86', '90']);
// The fields of a statement and of an interim report; any other tag, of letters or digits, is a bank's own.
const STANDARD_TAGS = new Set('20 21 25 25P 28 28C 60F 60M 61 62F 62M 64 65 86 13D 34F 90C 90D'.split(' '));

const isDigit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';
const isCapital = (c: string | undefined) => c !== undefined && c >= 'A' && c <= 'Z';

/** ":NN:" or ":NNA:", and banks' own fields such as ":NS:"; the tag's length (2 or 3) or 0. */
function tagLength(line: string): number {
  const tagChar = (c: string) => isDigit(c) || isCapital(c);
  if (line.length < 4 || line[0] !== ':' || !tagChar(line[1]) || !tagChar(line[2])) return 0;
  if (line[3] === ':') return 2;
  if (line.length >= 5 && isCapital(line[3]) && line[4] === ':') return 3;
  return 0;
}

/** A line in field 86 that starts with a number no field has is text cut at a colon (a time "16:26:37"). */
function wrapsInDescription(openTag: string, line: string, tagSize: number): boolean {
  if (openTag !== '86' || tagSize !== 2 || !isDigit(line[1]) || !isDigit(line[2])) return false;
  return !FIELD_NUMBERS.has(line.slice(1, 3));
}

interface Field {
  tag: string;
  value: string;
}

/**
 * A German field 86 cut right after a sub-field's mark ("…?21", then ":KO:NR:401113172APRIL 2021?30…" in
 * Deutsche Bank's exports): the next line is that sub-field's text, though it looks like a bank's own field.
 */
function continuesSubfield(open: Field, line: string, tagSize: number): boolean {
  if (open.tag !== '86' || STANDARD_TAGS.has(line.slice(1, 1 + tagSize))) return false;
  return /\?[0-9]{2}$/.test(trimSpace(open.value.slice(open.value.lastIndexOf('\n') + 1)));
}

function readFields(text: string): Field[] {
  const fields: Field[] = [];
  let open = false;
  const lines = text.split('\n');
  // Whether the lines after `index` start a new message: a block, a field 20, or nothing more. The answer holds
  // up to the field that decided it, so a run of such lines is looked through once.
  let decidedUntil = 0;
  let follows = true;
  const messageFollows = (index: number): boolean => {
    if (index + 1 < decidedUntil) return follows;
    for (let i = index + 1; i < lines.length; i++) {
      const line = lines[i];
      const n = tagLength(line);
      if (line.startsWith('{') || (n && !wrapsInDescription('86', line, n))) {
        decidedUntil = i;
        follows = line.startsWith('{') || line.slice(1, 1 + n) === '20';
        return follows;
      }
    }
    decidedUntil = lines.length;
    follows = true;
    return follows;
  };
  lines.forEach((raw, index) => {
    let line = raw;
    if (index < lines.length - 1 && line.endsWith('\r')) line = line.slice(0, -1);
    while (line.length > 2 && (line.startsWith('{1:') || line.startsWith('{2:') || line.startsWith('{4:'))) {
      const block = line.indexOf('{4:');
      open = false;
      if (block < 0 || block + 3 === line.length) return;
      line = line.slice(block + 3);
    }
    const trimmed = trimSpace(line);
    // A hyphen the bank wrapped onto a line of its own within the description ("MND", "-", "EV01" in ING's
    // exports) is text when the statement goes on after it; else it ends the message.
    const wrappedHyphen = trimmed === '-' && open && fields[fields.length - 1].tag === '86' && !messageFollows(index);
    if (!wrappedHyphen && trimmed.startsWith('-')) {
      const after = trimSpace(trimmed.replace(/^-+/, '').replace(/^\}+/, ''));
      // ING's and Van Lanschot's envelope ("0000 01INGBNL2AXXXX00001", "940 00") ends a message with "-XXX".
      if (after === '' || /^X+$/.test(after) || trimmed.startsWith('-}')) {
        open = false;
        return;
      }
    }
    const n = tagLength(line);
    const last = fields[fields.length - 1];
    if (n && !(open && last && (wrapsInDescription(last.tag, line, n) || continuesSubfield(last, line, n)))) {
      fields.push({ tag: line.slice(1, 1 + n), value: line.slice(n + 2) });
      open = true;
      return;
    }
    if (open && trimmed !== '') last.value += `\n${line}`;
  });
  return fields;
}

function yymmddNumbers(text: string): [number, number, number] | undefined {
  if (text.length !== 6 || !isAsciiDigits(text)) return undefined;
  const yy = Number(text.slice(0, 2));
  return [yy < 80 ? 2000 + yy : 1900 + yy, Number(text.slice(2, 4)), Number(text.slice(4, 6))];
}

export function parseYymmdd(text: string): string | undefined {
  const d = yymmddNumbers(text);
  return d ? validDate(...d) : undefined;
}

/** A balance; its currency is empty when the field names none. */
export function parseMt940Balance(value: string, intermediate: boolean): Balance | undefined {
  const text = trimSpace(value);
  if (text.length < 7) return undefined;
  const mark = text[0];
  if (mark !== 'C' && mark !== 'D') return undefined;
  const date = parseYymmdd(text.slice(1, 7));
  if (!date) return undefined;
  let rest = text.slice(7);
  let currency = '';
  // Some banks leave the currency out; the statement's is taken then.
  if (rest !== '' && !isDigit(rest[0])) {
    if (rest.length < 3) return undefined;
    currency = rest.slice(0, 3).toUpperCase();
    if (!/^[A-Z]{3}$/.test(currency) || !/^[A-Za-z]{3}$/.test(rest.slice(0, 3))) return undefined;
    rest = rest.slice(3);
  }
  const amount = parseDecimalAmount(rest, ',');
  if (amount === undefined) return undefined;
  return { currency, amount: mark === 'D' && amount !== '0' ? `-${amount}` : amount, date, intermediate };
}

function readAccount(value: string): Statement['account'] {
  const account: Statement['account'] = { id: '' };
  const lf = value.indexOf('\n');
  let text = trimSpace(lf < 0 ? value : value.slice(0, lf));
  if (lf >= 0) {
    const second = trimSpace(value.slice(lf + 1).split('\n')[0]);
    if (isBicShaped(second)) account.servicerBic = second;
  }
  const slash = text.indexOf('/');
  if (slash >= 0 && isBicShaped(text.slice(0, slash))) {
    account.servicerBic = text.slice(0, slash);
    text = text.slice(slash + 1);
  }
  let id = removeSpace(text);
  if (/[0-9][A-Z]{3}$/.test(id)) {
    account.currency = id.slice(-3);
    id = id.slice(0, -3);
  }
  account.id = id;
  return account;
}

/** A value date past its month's end (30 February, as banks that count months of 30 days write) is its last day. */
function valueDateOf(yymmdd: string): { date: string; pastEnd: boolean } | undefined {
  const d = yymmddNumbers(yymmdd);
  if (!d) return undefined;
  const date = validDate(...d);
  if (date) return { date, pastEnd: false };
  const [year, month, day] = d;
  if (month < 1 || month > 12 || day < 29 || day > 31) return undefined;
  for (let last = 30; last >= 28; last--) {
    const moved = validDate(year, month, last);
    if (moved) return { date: moved, pastEnd: true };
  }
  return undefined;
}

/** An entry from a field 61 value, or undefined when the line is no valid entry. */
function readEntry(value: string, currency: string): { entry: Entry; pastEnd: boolean } | undefined {
  const lines = value.split('\n');
  const line = trimSpace(lines[0]);
  const supplementary = lines
    .slice(1)
    .map((l) => trimSpace(l))
    .filter((l) => l !== '')
    .join(' ');
  if (line.length < 6) return undefined;
  const valueDate = valueDateOf(line.slice(0, 6));
  if (!valueDate) return undefined;
  const entry: Entry = {
    currency,
    amount: '0',
    credit: false,
    reversal: false,
    pending: false,
    valueDate: valueDate.date,
    details: [],
  };
  if (supplementary !== '') entry.supplementaryDetails = supplementary;
  let pos = 6;
  if (line.length >= 10 && line.slice(6, 10) === '    ') {
    // Some banks pad the optional entry date with blanks.
    pos = 10;
  } else if (line.length >= 10 && isAsciiDigits(line.slice(6, 10))) {
    const month = Number(line.slice(6, 8));
    const day = Number(line.slice(8, 10));
    const [valueYear, valueMonth] = dateParts(valueDate.date);
    let year = valueYear;
    if (valueMonth === 12 && month === 1) year++;
    if (valueMonth === 1 && month === 12) year--;
    const booking = validDate(year, month, day);
    if (booking) entry.bookingDate = booking;
    pos = 10;
  }
  let rest = line.slice(pos);
  const mark = /^(RC|RD|C|D)/.exec(rest)?.[1];
  if (!mark) return undefined;
  entry.credit = mark === 'C' || mark === 'RD';
  entry.reversal = mark.startsWith('R');
  rest = rest.slice(mark.length);
  if (/^[A-Za-z]/.test(rest)) rest = rest.slice(1);
  const run = /^[0-9,]*/.exec(rest)![0];
  const amount = run === '' ? undefined : parseDecimalAmount(run, ',');
  if (amount === undefined) return undefined;
  entry.amount = amount;
  if (!run.includes(',')) entry.amountUnsure = true;
  rest = rest.slice(run.length);
  // Commerzbank puts a blank between the amount and the transaction type ("D12,35 NRTIKREF+").
  if (/^ [SFN][A-Z0-9]{3}/.test(rest)) rest = rest.slice(1);
  const chars = Array.from(rest);
  // Penta and other banks on Solaris leave the type out and write only "NONREF" after the amount: that is
  // no type "NONR" with a reference "EF".
  const onlyNonref = rest === 'NONREF' || rest.startsWith('NONREF//');
  if (!onlyNonref && (rest[0] === 'S' || rest[0] === 'F' || rest[0] === 'N') && chars.length >= 4) {
    entry.typeCode = chars.slice(0, 4).join('');
    rest = chars.slice(4).join('');
  }
  const refs = rest.indexOf('//');
  let customer = refs < 0 ? rest : rest.slice(0, refs);
  // The reference holds at most 16 characters. Some banks write the counter account in its place and the
  // counterparty's name after it (older Rabobank exports): that text is no reference.
  const customerChars = Array.from(customer);
  if (customerChars.length > REFERENCE_LENGTH) {
    let beyond = trimSpace(customerChars.slice(REFERENCE_LENGTH).join(''));
    if (entry.supplementaryDetails !== undefined) beyond += ` ${entry.supplementaryDetails}`;
    if (trimSpace(beyond) !== '') entry.supplementaryDetails = beyond;
    customer = customerChars.slice(0, REFERENCE_LENGTH).join('');
  }
  // German banks label the customer reference as in field 86 ("KREF+…"); the label alone is no reference.
  if (customer.startsWith('KREF+')) customer = customer.slice(5);
  const customerReference = cleanReference(customer);
  if (customerReference !== undefined) entry.customerReference = customerReference;
  if (refs >= 0) {
    const bankReference = cleanReference(rest.slice(refs + 2));
    if (bankReference !== undefined) entry.bankReference = bankReference;
  }
  return { entry, pastEnd: valueDate.pastEnd };
}

interface StatementNotes {
  balanceWithoutCurrency: string;
  interimFields: boolean;
  valueDatesPastMonthEnd: number;
  nonStandardFields: number;
  nonStandardTags: string[];
}

const freshNotes = (): StatementNotes => ({
  balanceWithoutCurrency: '',
  interimFields: false,
  valueDatesPastMonthEnd: 0,
  nonStandardFields: 0,
  nonStandardTags: [],
});

/** A balance without currency takes the statement's: the account's, else that of another balance. */
function completeCurrencies(s: Statement, notes: StatementNotes): void {
  if (notes.balanceWithoutCurrency === '') return;
  const balances = [s.opening, s.closing, s.closingAvailable, ...s.forwardAvailable];
  const known = s.account.currency ?? balances.find((b) => b && b.currency !== '')?.currency;
  if (known === undefined)
    throw new StatementError(
      `Het saldo ${notes.balanceWithoutCurrency} in afschrift ${s.reference} noemt geen valuta, en het afschrift noemt er ook elders geen`,
    );
  for (const b of balances) if (b && b.currency === '') b.currency = known;
  for (const e of s.entries) if (e.currency === '') e.currency = known;
}

/**
 * How many of a statement's amounts written without a decimal comma stay unsure. Where it has only one and its
 * balances agree to the cent, that amount is the only one that closes them: it is what the bank meant.
 */
function settleUnsureAmounts(s: Statement): number {
  const unsure = s.entries.filter((e) => e.amountUnsure).length;
  if (unsure !== 1 || s.opening!.currency !== s.closing!.currency) return unsure;
  const net = bookedNetMovement(s.entries);
  if (net === null || BigInt(s.opening!.amount) + BigInt(net) !== BigInt(s.closing!.amount)) return 1;
  for (const e of s.entries) delete e.amountUnsure;
  return 0;
}

function newStatement(reference: string): Statement {
  return { reference, account: { id: '' }, forwardAvailable: [], netMovement: null, entries: [] };
}

/** The statements of an MT940 text; throws a StatementError with the back end's text when it cannot be read. */
export function parseMt940(text: string, tally: ReadingTally = emptyTally()): Statement[] {
  const kept: Statement[] = [];
  let current: Statement | null = null;
  let notes = freshNotes();
  let held: Statement | null = null;
  let deferred: string | null = null;
  let withoutBalances = false;
  // A statement left out for lack of a balance, the first one: the error when nothing else is read.
  let firstLeftOut: string | null = null;
  let sound = false; // a statement with both balances was read
  let any = false;
  let interim = false;

  const complete = (s: Statement) => {
    // An MT942 interim report between the statements: the day's statement carries its entries.
    if (notes.interimFields && !s.opening && !s.closing) {
      tally.interimReports++;
      interim = true;
      return;
    }
    if (s.entries.length === 0 && s.account.id === '') return;
    any = true;
    completeCurrencies(s, notes);
    if (withoutBalances) return;
    if (!s.opening || !s.closing) {
      // Only where the statement before it is whole: one that runs on (an intermediate closing balance) into
      // this one would be shown without its rest.
      const before: Statement | null = held;
      if (!before?.closing!.intermediate) {
        firstLeftOut ??= missingBalanceText(s);
        tally.leftOutStatements.push(leftOutText(s));
        return;
      }
      held = null;
      deferred = missingBalanceText(s);
      withoutBalances = true;
      return;
    }
    sound = true;
    tally.valueDatesPastMonthEnd += notes.valueDatesPastMonthEnd;
    tally.nonStandardFields += notes.nonStandardFields;
    for (const tag of notes.nonStandardTags) if (!tally.nonStandardTags.includes(tag)) tally.nonStandardTags.push(tag);
    tally.unsureAmounts += settleUnsureAmounts(s);
    const prev: Statement | null = held;
    if (prev && prev.closing!.intermediate && s.opening.intermediate && prev.account.id === s.account.id) {
      prev.entries.push(...s.entries);
      prev.forwardAvailable.push(...s.forwardAvailable);
      prev.closing = s.closing;
      if (s.closingAvailable) prev.closingAvailable = s.closingAvailable;
      if (s.additionalInfo !== undefined) prev.additionalInfo = s.additionalInfo;
      return;
    }
    if (prev) kept.push(prev);
    held = s;
  };

  let afterEntry = false;
  let entryDescription: string | null = null;
  // Fields 86 that run on are read once, after the last of them: read again at each, a file of many would take
  // time growing with the square of their number.
  let descriptionGrown = false;
  const readGrownDescription = () => {
    if (!descriptionGrown || !current) return;
    descriptionGrown = false;
    const entry = current.entries[current.entries.length - 1];
    entry.details = [];
    delete entry.additionalInfo;
    readMt86Text(entry, entryDescription!);
  };
  for (const { tag, value } of readFields(text)) {
    if (tag === '20') {
      readGrownDescription();
      if (current) complete(current);
      current = newStatement(trimSpace(value));
      notes = freshNotes();
      afterEntry = false;
      entryDescription = null;
      continue;
    }
    if (!current) continue;
    const s: Statement = current;
    // A bank's own field is left out; it does not stand between an entry and its description.
    if (!STANDARD_TAGS.has(tag)) {
      if (trimSpace(value) !== '') {
        notes.nonStandardFields++;
        const name = `:${tag}:`;
        if (!notes.nonStandardTags.includes(name)) notes.nonStandardTags.push(name);
      }
      continue;
    }
    const previousWasEntry = afterEntry;
    afterEntry = false;
    const continuesDescription = tag === '86' && entryDescription !== null;
    if (!continuesDescription) {
      readGrownDescription();
      entryDescription = null;
    }
    const raw = `:${tag}:${value}`;
    const balance = (intermediate: boolean) => {
      const b = parseMt940Balance(value, intermediate);
      if (b && b.currency === '' && notes.balanceWithoutCurrency === '') notes.balanceWithoutCurrency = raw;
      return b;
    };
    switch (tag) {
      case '21':
        setOptional(s, 'relatedReference', cleanReference(value));
        break;
      case '25':
      case '25P':
        s.account = readAccount(value);
        break;
      case '28':
      case '28C':
        setOptional(s, 'statementNumber', cleanReference(value));
        break;
      case '60F':
      case '60M':
        s.opening = balance(tag === '60M');
        if (!s.opening) throw new StatementError(`Ongeldig beginsaldo: ${raw}`);
        break;
      case '62F':
      case '62M':
        s.closing = balance(tag === '62M');
        if (!s.closing) throw new StatementError(`Ongeldig eindsaldo: ${raw}`);
        break;
      case '64':
        setOptional(s, 'closingAvailable', balance(false));
        break;
      case '65': {
        const b = balance(false);
        if (b) s.forwardAvailable.push(b);
        break;
      }
      case '61': {
        const read = readEntry(value, statementCurrency(s));
        if (!read) throw new StatementError(`Ongeldige boekingsregel: ${raw}`);
        s.entries.push(read.entry);
        if (read.pastEnd) notes.valueDatesPastMonthEnd++;
        afterEntry = true;
        break;
      }
      case '86': {
        const entry = s.entries[s.entries.length - 1];
        if (continuesDescription) {
          // Several fields 86 after one entry (older Rabobank exports) are one description, read whole.
          const more = joinDescriptionLines(value);
          entryDescription = `${entryDescription}${entryDescription !== '' && more !== '' ? ' ' : ''}${more}`;
          descriptionGrown = true;
        } else if (previousWasEntry) {
          entryDescription = joinDescriptionLines(value);
          readMt86Text(entry, entryDescription);
        } else {
          // Each field 86 of the statement itself is kept, in order: some banks give the account's IBAN, their
          // code and their address in fields of their own before the first entry.
          const info = cleanReference(joinDescriptionLines(value));
          if (info !== undefined)
            s.additionalInfo = s.additionalInfo === undefined ? info : `${s.additionalInfo} ${info}`;
        }
        break;
      }
      case '13D':
      case '34F':
      case '90C':
      case '90D':
        notes.interimFields = true;
        break;
    }
  }
  readGrownDescription();
  if (current) complete(current);
  if (!any) {
    if (interim) throw new StatementError('Dit is een MT942-tussentijds rapport, geen dagafschrift');
    throw new StatementError('Geen MT940-afschrift gevonden (velden :20:, :25: en :60F: ontbreken)');
  }
  if (deferred !== null) throw new StatementError(deferred);
  if (!sound && firstLeftOut !== null) throw new StatementError(firstLeftOut);
  if (held) kept.push(held);
  for (const s of kept) s.netMovement = bookedNetMovement(s.entries);
  return kept;
}

/**
 * Which balance a statement lacks, and by its number which statement it is: the statements of a file often
 * share one reference ("STARTUMS", "0000000000").
 */
function missingBalanceText(s: Statement): string {
  const text = `Afschrift ${s.reference}${s.statementNumber !== undefined ? ` (nummer ${s.statementNumber})` : ''}`;
  if (!s.opening && !s.closing) return `${text} mist een begin- en eindsaldo (:60F: en :62F:)`;
  return `${text}${s.opening ? ' mist een eindsaldo (:62F:)' : ' mist een beginsaldo (:60F:)'}`;
}

const dutchDate = (date: string) => {
  const [year, month, day] = dateParts(date);
  return `${String(day).padStart(2, '0')}-${String(month).padStart(2, '0')}-${String(year).padStart(4, '0')}`;
};

/**
 * A statement left out of a file that is read on: which one it is (its number, account and a date, since the
 * statements of a file often share one reference), what it lacks and how much of it is not shown.
 */
function leftOutText(s: Statement): string {
  const which: string[] = [];
  if (s.statementNumber !== undefined) which.push(`nummer ${s.statementNumber}`);
  if (s.account.id !== '') which.push(`rekening ${s.account.id}`);
  if (s.opening) which.push(`beginsaldo per ${dutchDate(s.opening.date)}`);
  else if (s.closing) which.push(`eindsaldo per ${dutchDate(s.closing.date)}`);
  else if (s.entries.length > 0) which.push(`eerste boeking op ${dutchDate(s.entries[0].valueDate)}`);
  const lacks =
    !s.opening && !s.closing
      ? 'een begin- en eindsaldo (:60F: en :62F:)'
      : s.opening
        ? 'een eindsaldo (:62F:)'
        : 'een beginsaldo (:60F:)';
  const n = s.entries.length;
  const entries = n === 0 ? 'geen boekingen' : n === 1 ? '1 boeking' : `${n} boekingen`;
  return `Afschrift ${s.reference}${which.length > 0 ? ` (${which.join(', ')})` : ''} mist ${lacks}; dat afschrift is weggelaten (${entries}), de andere afschriften zijn gelezen`;
}

function setOptional<K extends keyof Statement>(s: Statement, key: K, value: Statement[K] | undefined): void {
  if (value === undefined) delete s[key];
  else s[key] = value;
}
