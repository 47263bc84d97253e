// What the overview says beside a figure that holds something read in doubt: a total that looks certain
// and is not is worse than no total.
import { formatNumber } from './labels';
import type { Auditfile } from './model';
import { isProfitAndLoss, trialKind, type AccountBalance } from './viewModel';
import { vatDoubtByCode, vatShiftText } from './vatSides';

const count = (n: number, one: string, many: string) => `${formatNumber(n)} ${n === 1 ? one : many}`;

/**
 * Why the totals of the transaction lines are not sure: amounts read as 0 or rounded to cents, or (unless
 * `bookingsOnly`) lines outside any booking left out; undefined when they are sure.
 */
export function lineTotalsDoubt(af: Auditfile, bookingsOnly = false): string | undefined {
  const unread = af.unreadAmounts?.lines.length ?? 0;
  const rounded = af.roundedAmounts?.lines.length ?? 0;
  const stray = bookingsOnly ? 0 : (af.strayLines?.count ?? 0);
  const parts = [
    unread ? unreadLinesText(unread) : '',
    rounded ? `${count(rounded, 'bedrag', 'bedragen')} op centen afgerond` : '',
    stray ? `${count(stray, 'regel', 'regels')} buiten een boeking` : '',
  ].filter((p) => p);
  return parts.length ? `onzeker: ${parts.join(', ')}` : undefined;
}

/** The same as a check's detail: "Onzeker: 1 bedrag niet te lezen." */
export const doubtDetail = (doubt: string | undefined) =>
  doubt ? { detail: `${doubt[0].toUpperCase()}${doubt.slice(1)}.` } : {};

/** "1 bedrag niet te lezen", "3 bedragen niet te lezen". */
export const unreadLinesText = (n: number) => `${count(n, 'bedrag', 'bedragen')} niet te lezen`;

/** The opening lines whose amount could not be read, counted as 0. */
export function unreadOpeningLines(af: Auditfile, onlyProfitAndLoss = false): number {
  const unread = (af.opening?.lines ?? []).filter((l) => l.amount === undefined);
  if (!onlyProfitAndLoss || !unread.length) return unread.length;
  const accounts = new Map(af.accounts.map((a) => [a.id, a]));
  return unread.filter((l) => l.account !== undefined && isProfitAndLoss(accounts.get(l.account))).length;
}

/**
 * Why the result is not sure: what makes the line totals unsure, a profit-and-loss opening amount unread,
 * or an account with a closing balance that the result leaves out without knowing it is a balance sheet
 * account (not in the ledger, or typed as neither).
 */
export function resultDoubt(af: Auditfile, balances: readonly AccountBalance[]): string | undefined {
  const opening = unreadOpeningLines(af, true);
  const unplaced = balances.filter((b) => b.closing !== 0 && trialKind(b.account) === undefined).length;
  const parts = [
    lineTotalsDoubt(af)?.slice('onzeker: '.length) ?? '',
    opening ? `${count(opening, 'beginsaldo', 'beginsaldi')} niet te lezen` : '',
    unplaced ? `${count(unplaced, 'rekening', 'rekeningen')} met een saldo waarvan de soort onbekend is` : '',
  ].filter((p) => p);
  return parts.length ? `onzeker: ${parts.join(', ')}` : undefined;
}

export interface VatCodeDoubt {
  /** The code as its entries name it, trimmed; '' for entries without a code. */
  code: string;
  text: string;
}

/** Per VAT code whose VAT holds an amount whose side is in doubt: how many and how much could move. */
export function vatCodeDoubts(af: Auditfile): VatCodeDoubt[] {
  return [...vatDoubtByCode(af)].map(([code, { count: n, shift }]) => ({
    code,
    text:
      `Btw onzeker: ${n === 1 ? '1 bedrag staat' : `${formatNumber(n)} bedragen staan`} met een min naast ` +
      `${n === 1 ? 'zijn' : 'hun'} kant; ` +
      (shift === 0
        ? 'anders gelezen blijft het totaal van deze code gelijk.'
        : `anders gelezen is de btw van ${code ? 'deze code' : 'deze bedragen'} ${vatShiftText(shift)}.`),
  }));
}
