// CAMT.053 statements read into the neutral model by local element names, so every version of the message
// reads alike. A port of the back end's reader, rule for rule, for the browser demo.
import type { ReadingTally } from './mt940Reader';
import {
  bookedNetMovement,
  parseDecimalAmount,
  StatementError,
  trimSpace,
  validDate,
  type Balance,
  type Entry,
  type Statement,
  type TransactionDetails,
} from './statementModel';

/** The back end's conversion refuses the same files with the same words. */
export const DOCTYPE_TEXT = 'Ongeldige XML: een documenttypedeclaratie (DOCTYPE) is niet toegestaan';
/** No field of a statement holds more: a longer text is cut at this many bytes of UTF-8, as the back end cuts it. */
const MAX_FIELD_BYTES = 4096;

const TEXT_NODE = 3;
const CDATA_NODE = 4;

function childElement(el: Element | null | undefined, name: string): Element | null {
  if (!el) return null;
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) return c;
  return null;
}

function childElements(el: Element | null | undefined, name: string): Element[] {
  const out: Element[] = [];
  if (!el) return out;
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) out.push(c);
  return out;
}

/**
 * The element's own first text, trimmed; undefined when empty. As the back end's XML reader keeps them,
 * comments, processing instructions and text of only white space are no nodes.
 */
function elementText(el: Element | null): string | undefined {
  if (!el) return undefined;
  for (let n = el.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === TEXT_NODE && /^[ \t\r\n]*$/.test(n.nodeValue ?? '')) continue;
    if (n.nodeType === Node.COMMENT_NODE || n.nodeType === Node.PROCESSING_INSTRUCTION_NODE) continue;
    if (n.nodeType !== TEXT_NODE && n.nodeType !== CDATA_NODE) return undefined;
    const t = cutField(trimSpace(n.nodeValue ?? ''));
    return t === '' ? undefined : t;
  }
  return undefined;
}

function cutField(text: string): string {
  if (text.length * 3 <= MAX_FIELD_BYTES) return text;
  const bytes = new TextEncoder().encode(text);
  if (bytes.length <= MAX_FIELD_BYTES) return text;
  let cut = MAX_FIELD_BYTES;
  while (cut > 0 && (bytes[cut] & 0xc0) === 0x80) cut--;
  return trimSpace(new TextDecoder().decode(bytes.subarray(0, cut)));
}

function follow(el: Element | null | undefined, path: readonly string[]): Element | null {
  let cur = el ?? null;
  for (const name of path) cur = childElement(cur, name);
  return cur;
}

const childText = (el: Element | null | undefined, ...path: string[]) => elementText(follow(el, path));
const childTextOr = (el: Element | null | undefined, first: string[], second: string[]) =>
  childText(el, ...first) ?? childText(el, ...second);

/**
 * An amount as XML Schema writes a decimal: with a plus sign, without digits before the point (".5") or after
 * it ("5."). No minus: a CAMT amount carries its direction apart.
 */
function parseCamtAmount(text: string): string | undefined {
  let t = trimSpace(text);
  if (t.startsWith('+')) t = t.slice(1);
  if (t.startsWith('.')) return /^\.[0-9]/.test(t) ? parseDecimalAmount(`0${t}`, '.') : undefined;
  return /^[0-9]/.test(t) ? parseDecimalAmount(t, '.') : undefined;
}

function readAmount(el: Element | null): { amount: string; currency: string } | undefined {
  const amt = childElement(el, 'Amt');
  const text = elementText(amt);
  if (text === undefined) return undefined;
  const amount = parseCamtAmount(text);
  const currency = amt!.getAttribute('Ccy');
  if (amount === undefined || currency === null) return undefined;
  return { amount, currency };
}

function readDate(el: Element, name: string): string | undefined {
  const holder = childElement(el, name);
  if (!holder) return undefined;
  return dateOfText(childText(holder, 'Dt') ?? childText(holder, 'DtTm'));
}

/** The date of an ISO date or date-time text. */
function dateOfText(t: string | undefined): string | undefined {
  if (t === undefined || t.length < 10 || t[4] !== '-' || t[7] !== '-') return undefined;
  const year = /^([+-]?)([0-9]+)$/.exec(t.slice(0, 4));
  const month = /^\+?[0-9]+$/.test(t.slice(5, 7)) ? Number(t.slice(5, 7)) : NaN;
  const day = /^\+?[0-9]+$/.test(t.slice(8, 10)) ? Number(t.slice(8, 10)) : NaN;
  if (!year || Number.isNaN(month) || Number.isNaN(day)) return undefined;
  return validDate(year[1] === '-' ? -Number(year[2]) : Number(year[2]), month, day);
}

function put<T extends object, K extends keyof T>(o: T, key: K, value: T[K] | undefined): void {
  if (value !== undefined) o[key] = value;
}

function readTxDetails(tx: Element, credit: boolean, reversal: boolean, currency: string): TransactionDetails {
  const d: TransactionDetails = { remittanceLines: [], counterparty: {} };
  // A part of a batch may go the other way than the batch (a refund among payments) and says so itself.
  const direction = childText(tx, 'CdtDbtInd');
  if (direction === 'CRDT' || direction === 'DBIT') credit = d.credit = direction === 'CRDT';
  const creditorSide = credit === reversal;
  const side = creditorSide ? 'Cdtr' : 'Dbtr';
  const sideAccount = creditorSide ? 'CdtrAcct' : 'DbtrAcct';
  const sideAgent = creditorSide ? 'CdtrAgt' : 'DbtrAgt';

  const rmt = childElement(tx, 'RmtInf');
  for (const strd of childElements(rmt, 'Strd')) {
    const reference = childText(strd, 'CdtrRefInf', 'Ref');
    if (reference !== undefined) {
      const issuer = childText(strd, 'CdtrRefInf', 'Tp', 'Issr');
      d.creditorReference = issuer === undefined ? { reference } : { reference, issuer };
      break;
    }
  }
  const endToEnd = childText(tx, 'Refs', 'EndToEndId');
  if (endToEnd !== 'NOTPROVIDED') put(d, 'endToEndId', endToEnd);
  put(d, 'instructionId', childText(tx, 'Refs', 'InstrId'));
  put(d, 'paymentInfoId', childText(tx, 'Refs', 'PmtInfId'));
  put(d, 'mandateId', childText(tx, 'Refs', 'MndtId'));

  let creditor = follow(tx, ['RltdPties', 'Cdtr']);
  if (creditor) {
    creditor = childElement(creditor, 'Pty') ?? creditor;
    put(d, 'creditorId', childTextOr(creditor, ['Id', 'PrvtId', 'Othr', 'Id'], ['Id', 'OrgId', 'Othr', 'Id']));
  }
  // Only an amount in the entry's currency is a part of the entry's amount; one in another currency (what
  // the payer instructed, a counter value) is not.
  const amount = [readAmount(follow(tx, ['AmtDtls', 'TxAmt'])), readAmount(tx)].find((a) => a?.currency === currency);
  if (amount) d.amount = amount.amount;

  const parties = childElement(tx, 'RltdPties');
  const cp = d.counterparty;
  put(cp, 'name', childTextOr(parties, [side, 'Nm'], [side, 'Pty', 'Nm']));
  put(cp, 'iban', childText(parties, sideAccount, 'Id', 'IBAN'));
  put(cp, 'accountOther', childText(parties, sideAccount, 'Id', 'Othr', 'Id'));
  const agents = childElement(tx, 'RltdAgts');
  put(cp, 'bic', childTextOr(agents, [sideAgent, 'FinInstnId', 'BIC'], [sideAgent, 'FinInstnId', 'BICFI']));
  put(cp, 'town', childTextOr(parties, [side, 'PstlAdr', 'TwnNm'], [side, 'Pty', 'PstlAdr', 'TwnNm']));
  put(d, 'ultimateDebtor', childTextOr(parties, ['UltmtDbtr', 'Nm'], ['UltmtDbtr', 'Pty', 'Nm']));
  put(d, 'ultimateCreditor', childTextOr(parties, ['UltmtCdtr', 'Nm'], ['UltmtCdtr', 'Pty', 'Nm']));
  for (const r of childElements(tx, 'RmtInf'))
    for (const u of childElements(r, 'Ustrd')) {
      const line = elementText(u);
      if (line !== undefined) d.remittanceLines.push(line);
    }
  put(d, 'purpose', childText(tx, 'Purp', 'Cd'));
  put(d, 'returnReason', childText(tx, 'RtrInf', 'Rsn', 'Cd'));
  return d;
}

/**
 * The day a statement covers, when it covers one day: its period's, else that of its opening and closing
 * balances. An entry without a date of its own was booked on that day.
 */
function statementDay(stmt: Element, s: Statement): string | undefined {
  const period = childElement(stmt, 'FrToDt');
  if (period) {
    const from = dateOfText(childText(period, 'FrDtTm'));
    return from !== undefined && from === dateOfText(childText(period, 'ToDtTm')) ? from : undefined;
  }
  return s.opening && s.closing && s.opening.date === s.closing.date ? s.opening.date : undefined;
}

function readEntry(ntry: Element, tally: ReadingTally, statementDay: string | undefined): Entry | undefined {
  const amount = readAmount(ntry);
  if (!amount) {
    tally.entriesWithoutAmount++;
    return undefined;
  }
  // The direction is mandatory; without it (or with another word) the amount could be either way, and a
  // guess would read as certain in the sums.
  const direction = childText(ntry, 'CdtDbtInd');
  if (direction !== 'CRDT' && direction !== 'DBIT') {
    tally.entriesWithoutDirection++;
    return undefined;
  }
  const credit = direction === 'CRDT';
  // An XML boolean: "1" says the same as "true".
  const reversalText = childText(ntry, 'RvslInd');
  const reversal = reversalText === 'true' || reversalText === '1';
  // Newer versions give the status as a code or, by some banks, as a proprietary code.
  const status = childText(ntry, 'Sts', 'Cd') ?? childText(ntry, 'Sts', 'Prtry') ?? childText(ntry, 'Sts');
  let bookingDate = readDate(ntry, 'BookgDt');
  let valueDate = readDate(ntry, 'ValDt') ?? bookingDate;
  if (valueDate === undefined && statementDay !== undefined) {
    bookingDate = valueDate = statementDay;
    tally.entriesDatedByStatement++;
  }
  if (valueDate === undefined) {
    tally.entriesWithoutDate++;
    return undefined;
  }
  const e: Entry = {
    currency: amount.currency,
    amount: amount.amount,
    credit,
    reversal,
    // The status is mandatory, but some banks leave it out; a statement reports booked entries, so only an
    // entry marked otherwise is pending.
    pending: status !== undefined && status !== 'BOOK',
    valueDate,
    details: [],
  };
  put(e, 'bookingDate', bookingDate);
  const domain = follow(ntry, ['BkTxCd', 'Domn']);
  const dom = childText(domain, 'Cd');
  const fam = childText(domain, 'Fmly', 'Cd');
  const sub = childText(domain, 'Fmly', 'SubFmlyCd');
  if (dom !== undefined && fam !== undefined && sub !== undefined)
    e.bankTransactionCode = { domain: dom, family: fam, subfamily: sub };
  const prtry = follow(ntry, ['BkTxCd', 'Prtry']);
  const code = childText(prtry, 'Cd');
  if (code !== undefined) {
    const issuer = childText(prtry, 'Issr');
    e.proprietaryCode = issuer === undefined ? { code } : { code, issuer };
  }
  let firstBankRef: string | undefined;
  let firstInfo: string | undefined;
  for (const dtls of childElements(ntry, 'NtryDtls'))
    for (const tx of childElements(dtls, 'TxDtls')) {
      e.details.push(readTxDetails(tx, credit, reversal, amount.currency));
      firstBankRef ??= childText(tx, 'Refs', 'AcctSvcrRef');
      firstInfo ??= childText(tx, 'AddtlTxInf');
    }
  put(e, 'bankReference', childText(ntry, 'AcctSvcrRef') ?? firstBankRef);
  put(e, 'additionalInfo', childText(ntry, 'AddtlNtryInf') ?? firstInfo);
  return e;
}

interface CodedBalance {
  code: string;
  balance: Balance;
}

const BOOKED_BALANCES = new Set(['OPBD', 'PRCD', 'CLBD', 'ITBD']);

const balanceCode = (bal: Element) =>
  childText(bal, 'Tp', 'CdOrPrtry', 'Cd') ?? childText(bal, 'Tp', 'CdOrPrtry', 'Prtry');

/** The statement's balances of the given kinds; of each kind the last one counts. */
function assignBalances(s: Statement, balances: readonly CodedBalance[]): void {
  let opbd: Balance | undefined;
  let prcd: Balance | undefined;
  // Intermediate balances of a statement page (ITBD): the first stands in for a missing opening balance,
  // the last for a missing closing balance.
  const intermediate: Balance[] = [];
  for (const { code, balance: b } of balances) {
    if (code === 'OPBD') opbd = b;
    else if (code === 'PRCD') prcd = b;
    else if (code === 'CLBD') s.closing = b;
    else if (code === 'CLAV') s.closingAvailable = b;
    else if (code === 'FWAV') s.forwardAvailable.push(b);
    else if (code === 'ITBD') intermediate.push({ ...b, intermediate: true });
  }
  put(s, 'opening', opbd ?? prcd);
  if (intermediate.length > 0) {
    const two = intermediate.length >= 2;
    if (!s.opening && (two || s.closing)) s.opening = intermediate[0];
    if (!s.closing && (two || s.opening)) s.closing = intermediate[intermediate.length - 1];
  }
}

/**
 * One statement per currency: a Stmt of an account held in several currencies gives each currency whose
 * booked balances it reports a statement of its own, with that currency's balances and entries.
 */
function readStatement(stmt: Element, tally: ReadingTally): Statement[] {
  const acct = childElement(stmt, 'Acct');
  // Without the account's currency: that of a booked balance, else of an entry, else of any balance. An
  // available balance alone may be given in another currency than the money that moved.
  const firstCurrency = (name: string, bookedOnly: boolean) => {
    for (const el of childElements(stmt, name)) {
      const code = balanceCode(el);
      if (bookedOnly && !(code !== undefined && BOOKED_BALANCES.has(code))) continue;
      const c = childElement(el, 'Amt')?.getAttribute('Ccy');
      if (c != null) return c;
    }
    return undefined;
  };
  const currency =
    childText(acct, 'Ccy') ?? firstCurrency('Bal', true) ?? firstCurrency('Ntry', false) ?? firstCurrency('Bal', false);
  const statementCurrency = currency ?? 'EUR';
  const head: Statement = {
    reference: childText(stmt, 'Id') ?? '',
    account: { id: '', currency: statementCurrency },
    forwardAvailable: [],
    netMovement: null,
    entries: [],
  };
  if (acct) {
    head.account.id = childText(acct, 'Id', 'IBAN') ?? childText(acct, 'Id', 'Othr', 'Id') ?? '';
    put(head.account, 'servicerBic', childTextOr(acct, ['Svcr', 'FinInstnId', 'BIC'], ['Svcr', 'FinInstnId', 'BICFI']));
    put(head.account, 'owner', childTextOr(acct, ['Ownr', 'Nm'], ['Ownr', 'Pty', 'Nm']));
  }
  put(head, 'statementNumber', childText(stmt, 'ElctrncSeqNb') ?? childText(stmt, 'LglSeqNb'));
  put(head, 'additionalInfo', childText(stmt, 'AddtlStmtInf'));

  const balances: CodedBalance[] = [];
  // Entries are read after the balances, which may date them.
  const entries: Element[] = [];
  for (let el = stmt.firstElementChild; el; el = el.nextElementSibling) {
    if (el.localName === 'Ntry') {
      entries.push(el);
      continue;
    }
    if (el.localName !== 'Bal') continue;
    const code = balanceCode(el);
    if (code === undefined) continue;
    const amt = childElement(el, 'Amt');
    const text = elementText(amt);
    const amount = text === undefined ? undefined : parseCamtAmount(text);
    if (amount === undefined) continue;
    const date = readDate(el, 'Dt');
    if (date === undefined) continue;
    // The sign is mandatory; some banks leave it out. Such a balance is read as credit, as it almost always
    // is, but that is said: without entries to check it against it could as well be debit.
    const indicator = elementText(childElement(el, 'CdtDbtInd'));
    const debit = indicator === 'DBIT' && amount !== '0';
    if (indicator !== 'DBIT' && indicator !== 'CRDT' && amount !== '0') tally.balancesWithoutSign++;
    balances.push({
      code,
      balance: {
        currency: amt!.getAttribute('Ccy') ?? statementCurrency,
        amount: debit ? `-${amount}` : amount,
        date,
        // A page's balance (sub-type INTM) is an intermediate one, as ITBD is, however it is coded.
        intermediate: childText(el, 'Tp', 'SubTp', 'Cd') === 'INTM',
      },
    });
  }

  // An account held in several currencies reports each currency's balances in one statement: each currency
  // becomes a statement of its own, so no balance is checked against entries or balances in another currency.
  const currencies: string[] = [];
  for (const { code, balance } of balances)
    if (BOOKED_BALANCES.has(code) && !currencies.includes(balance.currency)) currencies.push(balance.currency);
  if (currencies.length === 0) currencies.push(statementCurrency);
  // What belongs to no currency of a booked balance stays with the account's currency, else the first.
  const home = Math.max(0, currencies.indexOf(statementCurrency));
  const partOf = (c: string | null | undefined) => {
    const i = c == null ? -1 : currencies.indexOf(c);
    return i < 0 ? home : i;
  };
  const several = currencies.length > 1;
  const out = currencies.map((c) => {
    const s: Statement = { ...head, account: { ...head.account }, forwardAvailable: [], entries: [] };
    if (several) s.account.currency = c;
    return s;
  });
  out.forEach((s, i) =>
    assignBalances(s, several ? balances.filter((b) => partOf(b.balance.currency) === i) : balances),
  );
  const days = out.map((s) => statementDay(stmt, s));
  for (const ntry of entries) {
    const i = several ? partOf(childElement(ntry, 'Amt')?.getAttribute('Ccy')) : 0;
    const e = readEntry(ntry, tally, days[i]);
    if (e) out[i].entries.push(e);
  }
  for (const s of out) s.netMovement = bookedNetMovement(s.entries);
  return out;
}

function hasDescendant(root: Element, names: readonly string[]): boolean {
  const walker = root.ownerDocument.createTreeWalker(root, 1 /* elements */);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) if (names.includes((n as Element).localName)) return true;
  return false;
}

/** The statements of a CAMT.053 document; throws a StatementError with the back end's text otherwise. */
export function readCamt053Document(xml: string, tally: ReadingTally): Statement[] {
  // The text is decoded already: the declaration's encoding would only mislead.
  const body = xml.replace(/^\uFEFF?\s*<\?xml[^>]*\?>/, '');
  // Refused before parsing: entities declared in a DOCTYPE would be expanded by the parser.
  const prolog = body.slice(0, body.search(/<[A-Za-z_]/) >>> 0);
  if (/<!DOCTYPE/i.test(prolog)) throw new StatementError(DOCTYPE_TEXT);
  const doc = new DOMParser().parseFromString(body, 'application/xml');
  if (doc.getElementsByTagName('parsererror').length > 0) throw new StatementError('Ongeldige XML');
  if (doc.doctype) throw new StatementError(DOCTYPE_TEXT);
  const root = doc.documentElement;
  const report = childElement(root, 'BkToCstmrStmt');
  if (!report) {
    const other = ['BkToCstmrDbtCdtNtfctn', 'BkToCstmrAcctRpt'];
    if (other.includes(root.localName) || hasDescendant(root, other))
      throw new StatementError('Dit is een CAMT.052- of CAMT.054-bestand, geen CAMT.053-afschrift');
    throw new StatementError('Geen CAMT.053-afschrift gevonden (BkToCstmrStmt ontbreekt)');
  }
  const statements = childElements(report, 'Stmt').flatMap((stmt) => readStatement(stmt, tally));
  if (statements.length === 0) throw new StatementError('Het CAMT.053-bestand bevat geen afschriften');
  return statements;
}
