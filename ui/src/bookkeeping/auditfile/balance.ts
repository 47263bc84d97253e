// Debit equals credit, per transaction, in total and in the opening balance: checked before an XAF 4.0
// is written, because a converted file that does not balance looks certain and is wrong.
import { formatCents, formatNumber, subledgerLabel } from './labels';
import { transactionAt } from './lineStore';
import type { Auditfile, UnreadAmounts, UnreadPlace } from './model';
import { computeSums, type AuditSums } from './viewModel';

const SHOWN = 3;

/**
 * The amounts that could not be read, as a sentence and where the first ones are: read as 0, they can
 * leave every total and balance looking right.
 */
export function unreadAmountsText(af: Auditfile): { title: string; detail: string } | undefined {
  const unread = af.unreadAmounts;
  if (!unread) return undefined;
  const title =
    unread.count === 1
      ? '1 bedrag is niet te lezen en telt als 0,00'
      : `${formatNumber(unread.count)} bedragen zijn niet te lezen en tellen als 0,00`;
  return { title, detail: amountPlaces(af, unread) };
}

/**
 * The amounts written with digits past the cent, as a sentence and where the first ones are: read rounded,
 * a booking can look a cent out of balance that is not, or balanced when it is not.
 */
export function roundedAmountsText(af: Auditfile): { title: string; detail: string } | undefined {
  const rounded = af.roundedAmounts;
  if (!rounded) return undefined;
  const title =
    rounded.count === 1
      ? '1 bedrag heeft meer dan twee decimalen en is op centen afgerond'
      : `${formatNumber(rounded.count)} bedragen hebben meer dan twee decimalen en zijn op centen afgerond`;
  return {
    title,
    detail:
      `${amountPlaces(af, rounded)}. Totalen en evenwicht zijn berekend over de afgeronde bedragen: ` +
      'een verschil van een cent kan uit de afronding komen, of erdoor wegvallen.',
  };
}

/** Where the first of the amounts stand, as written: "dagboek V, boeking 7: "5.005"; beginbalans: …". */
function amountPlaces(af: Auditfile, amounts: UnreadAmounts): string {
  const places = amounts.first.map(({ tx, text, place }) => {
    const written = text === '' ? 'geen bedrag' : `"${text}"`;
    if (place && !('vat' in place)) return `${placeText(af, place)}: ${written}`;
    if (tx < 0) return `beginbalans: ${written}`;
    const t = transactionAt(af.transactions, tx);
    const booking = `dagboek ${af.journals[t.journal]?.id.trim() || '?'}, boeking ${t.nr.trim() || tx + 1}`;
    return `${booking}${place ? ', btw' : ''}: ${written}`;
  });
  return places.join('; ') + (amounts.count > amounts.first.length ? '; …' : '');
}

function placeText(af: Auditfile, place: Exclude<UnreadPlace, { vat: true }>): string {
  if ('relation' in place)
    return `relatie ${place.relation}, ${place.balance === 'opening' ? 'beginsaldo' : 'eindsaldo'}`;
  const s = af.subledgers[place.subledger];
  const name = s ? subledgerLabel(s.type.trim(), false) : 'subadministratie';
  const base = name === 'subadministratie' ? name : `subadministratie ${name}`;
  return `${s?.opening ? 'beginbalans ' : ''}${base}, regel ${place.line}`;
}

/**
 * Lines that stand in no transaction, as a sentence and what they hold: left out of every figure, so
 * totals that look complete are not.
 */
export function strayLinesText(af: Auditfile): { title: string; detail: string } | undefined {
  const stray = af.strayLines;
  if (!stray) return undefined;
  const title =
    stray.count === 1
      ? '1 regel staat buiten een boeking en telt niet mee'
      : `${formatNumber(stray.count)} regels staan buiten een boeking en tellen niet mee`;
  const sums = `samen debet ${formatCents(stray.debit)} en credit ${formatCents(stray.credit)}`;
  const unread = stray.unread
    ? stray.unread === stray.count
      ? 'geen van de bedragen is te lezen'
      : `${sums}, zonder ${stray.unread === 1 ? '1 bedrag dat' : `${formatNumber(stray.unread)} bedragen die`} niet te lezen ${stray.unread === 1 ? 'is' : 'zijn'}`
    : sums;
  return {
    title,
    detail: `${unread[0].toUpperCase()}${unread.slice(1)}. Totalen, saldi en controles zijn zonder deze regels.`,
  };
}

/** How many of the unbalanced bookings hold an amount rounded to cents, as a sentence ('' for none). */
export function roundedBookingsText(af: Auditfile, sums: AuditSums): string {
  const lines = af.roundedAmounts?.lines;
  if (!lines) return '';
  const txs = new Set(lines.map((i) => af.lines.tx[i]));
  const n = sums.unbalanced.filter(({ tx }) => txs.has(tx)).length;
  if (!n) return '';
  const which =
    sums.unbalanced.length === 1
      ? 'Deze boeking heeft'
      : n === 1
        ? '1 daarvan heeft'
        : `${formatNumber(n)} daarvan hebben`;
  return `${which} bedragen met meer dan twee decimalen; het verschil kan uit de afronding op centen komen.`;
}

/** Why the file cannot be written as XAF 4.0 without misstating it; undefined when it balances. */
export function balanceRefusal(af: Auditfile): string | undefined {
  const currency = af.header.currency?.trim().toUpperCase() || 'EUR';
  const money = (cents: number) => formatCents(cents, { currency });
  const advice = 'Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.';
  const unread = unreadAmountsText(af);
  if (unread) return `Niet omgezet: ${unread.title} (${unread.detail}). ${advice}`;
  const stray = strayLinesText(af);
  if (stray) return `Niet omgezet: ${stray.title}. ${stray.detail} ${advice}`;
  const sums = computeSums(af);
  if (sums.unbalanced.length) {
    const n = sums.unbalanced.length;
    const shown = sums.unbalanced.slice(0, SHOWN).map(({ tx, difference }) => {
      const t = transactionAt(af.transactions, tx);
      const journal = af.journals[t.journal]?.id.trim() || '?';
      return `dagboek ${journal}, boeking ${t.nr.trim() || tx + 1}: verschil ${money(difference)}`;
    });
    const more = n > SHOWN ? '; …' : '';
    const what = n === 1 ? 'boeking is' : 'boekingen zijn';
    const rounded = roundedBookingsText(af, sums);
    return `Niet omgezet: ${formatNumber(n)} ${what} niet in evenwicht (${shown.join('; ')}${more}). ${rounded ? `${rounded} ` : ''}${advice}`;
  }
  if (sums.debit !== sums.credit)
    return `Niet omgezet: het totaal debet (${money(sums.debit)}) is niet gelijk aan het totaal credit (${money(sums.credit)}). ${advice}`;
  let debit = 0;
  let credit = 0;
  for (const l of af.opening?.lines ?? []) {
    const a = l.amount ?? 0;
    if (a >= 0) debit += a;
    else credit -= a;
  }
  if (debit !== credit)
    return `Niet omgezet: de beginbalans is niet in evenwicht (debet ${money(debit)}, credit ${money(credit)}). ${advice}`;
  return undefined;
}
