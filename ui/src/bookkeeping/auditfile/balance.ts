// Debit equals credit, per transaction, in total and in the opening balance: checked before an XAF 4.0
// is written, because a converted file that does not balance looks certain and is wrong.
import { formatCents, formatNumber, subledgerLabel } from './labels';
import { transactionAt } from './lineStore';
import type { Auditfile, UnreadPlace } from './model';
import { computeSums } from './viewModel';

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
  const places = unread.first.map(({ tx, text, place }) => {
    const written = text === '' ? 'geen bedrag' : `"${text}"`;
    if (place) return `${placeText(af, place)}: ${written}`;
    if (tx < 0) return `beginbalans: ${written}`;
    const t = transactionAt(af.transactions, tx);
    return `dagboek ${af.journals[t.journal]?.id.trim() || '?'}, boeking ${t.nr.trim() || tx + 1}: ${written}`;
  });
  return { title, detail: places.join('; ') + (unread.count > unread.first.length ? '; …' : '') };
}

function placeText(af: Auditfile, place: UnreadPlace): string {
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
    return `Niet omgezet: ${formatNumber(n)} ${what} niet in evenwicht (${shown.join('; ')}${more}). ${advice}`;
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
