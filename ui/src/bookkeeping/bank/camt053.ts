// CAMT.053 statements read with the browser's XML parser, by local names so any namespace version
// (and a prefixed one) reads alike.
import type { BankTransaction, ParsedBalance, ParsedStatement, ParsedStatementFile } from './model';

export const INVALID_XML_TEXT = 'Ongeldige XML';
/** The back end's conversion refuses the same files with the same words. */
export const DOCTYPE_TEXT = 'Ongeldige XML: een documenttypedeclaratie (DOCTYPE) is niet toegestaan';

function child(el: Element | null | undefined, name: string): Element | null {
  if (!el) return null;
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) return c;
  return null;
}

function children(el: Element | null | undefined, name: string): Element[] {
  const out: Element[] = [];
  if (!el) return out;
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) out.push(c);
  return out;
}

function at(el: Element | null | undefined, path: string): Element | null {
  let cur: Element | null = el ?? null;
  for (const name of path.split('/')) {
    cur = child(cur, name);
    if (!cur) return null;
  }
  return cur;
}

function text(el: Element | null | undefined, path: string): string | undefined {
  const found = at(el, path);
  const t = found?.textContent?.trim();
  return t ? t : undefined;
}

function dateOf(el: Element | null | undefined, name: string): string | undefined {
  return text(el, `${name}/Dt`) ?? text(el, `${name}/DtTm`)?.slice(0, 10);
}

/** A malformed amount counts as missing rather than spreading NaN through every sum. */
function numberOf(t: string | undefined): number | undefined {
  if (t === undefined) return undefined;
  const n = Number(t);
  return Number.isFinite(n) ? n : undefined;
}

function balanceOf(bal: Element, statementCurrency: string): ParsedBalance {
  const amount = numberOf(text(bal, 'Amt')) ?? 0;
  return {
    date: dateOf(bal, 'Dt') ?? '',
    amount: text(bal, 'CdtDbtInd') === 'DBIT' ? -amount : amount,
    currency: at(bal, 'Amt')?.getAttribute('Ccy') || statementCurrency,
  };
}

function entryCode(ntry: Element): string | undefined {
  const domn = at(ntry, 'BkTxCd/Domn');
  if (domn) {
    const parts = [text(domn, 'Cd'), text(domn, 'Fmly/Cd'), text(domn, 'Fmly/SubFmlyCd')].filter(
      (p): p is string => p !== undefined,
    );
    return parts.length > 0 ? parts.join('/') : undefined;
  }
  return text(ntry, 'BkTxCd/Prtry/Cd');
}

function set<K extends keyof BankTransaction>(t: BankTransaction, key: K, value: BankTransaction[K] | undefined) {
  if (value !== undefined) t[key] = value;
}

function entryTransactions(ntry: Element, t: number, r: number, statementCurrency: string): BankTransaction[] {
  const sign = text(ntry, 'CdtDbtInd') === 'CRDT' ? 1 : -1;
  const reversal = text(ntry, 'RvslInd') === 'true';
  const s = numberOf(text(ntry, 'Amt')) ?? 0;
  const currency = at(ntry, 'Amt')?.getAttribute('Ccy') || statementCurrency;
  const bookingDate = dateOf(ntry, 'BookgDt') ?? dateOf(ntry, 'ValDt') ?? '';
  const valueDate = dateOf(ntry, 'ValDt');
  const code = entryCode(ntry);
  const info = text(ntry, 'AddtlNtryInf');
  const servicerRef = text(ntry, 'AcctSvcrRef');
  const base = (id: string, amount: number): BankTransaction => {
    const tx: BankTransaction = { id, bookingDate, amount, currency, description: '' };
    set(tx, 'valueDate', valueDate);
    set(tx, 'code', code);
    return tx;
  };
  const details = children(ntry, 'NtryDtls').flatMap((d) => children(d, 'TxDtls'));
  if (details.length === 0) {
    const tx = base(`${t}-${r}`, sign * s);
    tx.description = info ?? '';
    set(tx, 'reference', servicerRef);
    return [tx];
  }
  // Money in without reversal comes from the debtor; a reversal turns the sides round.
  const side = (sign === 1) === reversal ? 'Cdtr' : 'Dbtr';
  return details.map((d, m) => {
    const own = numberOf(text(d, 'AmtDtls/TxAmt/Amt')) ?? numberOf(text(d, 'Amt'));
    const tx = base(`${t}-${r}-${m}`, sign * (own ?? (details.length === 1 ? s : 0)));
    set(tx, 'counterparty', text(d, `RltdPties/${side}/Nm`) ?? text(d, `RltdPties/${side}/Pty/Nm`));
    set(tx, 'counterIban', text(d, `RltdPties/${side}Acct/Id/IBAN`));
    const paymentReference = text(d, 'RmtInf/Strd/CdtrRefInf/Ref');
    set(tx, 'paymentReference', paymentReference);
    const ustrd = children(child(d, 'RmtInf'), 'Ustrd')
      .map((u) => u.textContent?.trim() ?? '')
      .filter((u) => u !== '');
    tx.description =
      ustrd.length > 0 ? ustrd.join(' ') : paymentReference ? `Betalingskenmerk ${paymentReference}` : (info ?? '');
    const endToEnd = text(d, 'Refs/EndToEndId');
    set(tx, 'reference', endToEnd !== undefined && endToEnd !== 'NOTPROVIDED' ? endToEnd : servicerRef);
    return tx;
  });
}

function statementOf(stmt: Element, t: number): ParsedStatement {
  const firstBal = child(stmt, 'Bal');
  const currency = text(stmt, 'Acct/Ccy') ?? (at(firstBal, 'Amt')?.getAttribute('Ccy') || 'EUR');
  const out: ParsedStatement = {
    account: text(stmt, 'Acct/Id/IBAN') ?? text(stmt, 'Acct/Id/Othr/Id') ?? '',
    currency,
    transactions: [],
  };
  const owner = text(stmt, 'Acct/Ownr/Nm');
  if (owner !== undefined) out.owner = owner;
  const number = text(stmt, 'ElctrncSeqNb') ?? text(stmt, 'Id');
  if (number !== undefined) out.number = number;
  for (const bal of children(stmt, 'Bal')) {
    const code = text(bal, 'Tp/CdOrPrtry/Cd');
    // The first of OPBD and PRCD in the file is the opening balance, whichever it is.
    if (!out.opening && (code === 'OPBD' || code === 'PRCD')) out.opening = balanceOf(bal, currency);
    if (!out.closing && code === 'CLBD') out.closing = balanceOf(bal, currency);
  }
  children(stmt, 'Ntry').forEach((ntry, r) => out.transactions.push(...entryTransactions(ntry, t, r, currency)));
  return out;
}

export function parseCamt053Text(xml: string): ParsedStatementFile {
  // The text is decoded already; the declaration's encoding would only mislead, and some parsers
  // reject its single-quoted form.
  const body = xml.replace(/^\uFEFF?\s*<\?xml[^>]*\?>/, '');
  // Entities declared in a DOCTYPE could make the shown statement differ from the converted one.
  const prolog = body.slice(0, body.search(/<[A-Za-z_]/) >>> 0);
  if (/<!DOCTYPE/i.test(prolog)) throw new Error(DOCTYPE_TEXT);
  const doc = new DOMParser().parseFromString(body, 'application/xml');
  if (doc.getElementsByTagName('parsererror').length > 0) throw new Error(INVALID_XML_TEXT);
  const report = child(doc.documentElement, 'BkToCstmrStmt');
  return { format: 'CAMT.053', statements: children(report, 'Stmt').map(statementOf) };
}
