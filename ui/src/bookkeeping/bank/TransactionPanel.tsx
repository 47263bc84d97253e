// The detail of one transaction, opened below its row: every known value as a row that copies itself.
import { FieldRow } from '../../documents/fields/FieldRow';
import type { CopyValue } from '../../documents/fields/DataPanel';
import { amountText } from '../../model/amountSyntax';
import { formatIban, looksLikeIban } from '../../model/iban';
import type { BankTransaction } from './model';
import { groupByFour, taxOfficePayment } from './paymentReference';
import { PaymentReferenceRow } from './PaymentReferenceRow';
import { dayMonthYear, statementAmountText } from './statement';

const bare = (s: string) => s.replace(/[\s.-]/g, '');

/** True when the text says nothing but the payment reference ("Betalingskenmerk: 1234 5678 …"). */
export function onlyRepeatsReference(text: string, reference: string): boolean {
  const rest = text.replace(/betalingskenm(?:erk|\.)?:?/gi, '');
  return bare(rest) === bare(reference);
}

export function TransactionPanel({ tx, onCopy }: { tx: BankTransaction; onCopy: CopyValue }) {
  const payment = taxOfficePayment(tx);
  const reference = tx.paymentReference;
  const repeats = (text: string | undefined) => !!text && !!reference && onlyRepeatsReference(text, reference);
  const row = (label: string, shown: string, copy = shown, wide = false) => (
    <FieldRow key={label} label={label} shown={shown} copy={copy} onCopy={onCopy} wide={wide} />
  );
  const accountTitle = payment ? `Belastingdienst, ${payment.account.label} (${payment.account.bank})` : undefined;
  // The other party's name and account take a whole line; the short values fill in beside the amount.
  return (
    <div
      className="grid grid-flow-row-dense grid-cols-2 gap-1.5 px-3 pb-3 pt-1"
      aria-label="Transactiegegevens"
      role="group"
    >
      <FieldRow
        label="Bedrag"
        shown={statementAmountText(tx.amount, tx.currency, true)}
        copy={amountText(tx.amount)}
        marks={tx.unsureAmount ? [{ kind: 'warn', title: tx.unsureAmount, label: 'Bedrag onzeker' }] : []}
        onCopy={onCopy}
      />
      {tx.unsureAmount ? (
        <p className="col-span-2 rounded-md bg-amber-500/15 px-2 py-1.5 text-xs text-amber-700">{tx.unsureAmount}</p>
      ) : null}
      {tx.counterparty ? row('Tegenpartij', tx.counterparty, tx.counterparty, true) : null}
      {tx.counterIban ? (
        <FieldRow
          label="Tegenrekening"
          shown={looksLikeIban(tx.counterIban) ? formatIban(tx.counterIban) : tx.counterIban}
          copy={tx.counterIban}
          marks={payment ? [{ kind: 'badge', text: 'Belastingdienst', title: accountTitle }] : []}
          onCopy={onCopy}
          wide
        />
      ) : null}
      {tx.description && !repeats(tx.description) ? row('Omschrijving', tx.description, tx.description, true) : null}
      {payment?.assessment ? (
        <div className="col-span-2">
          <PaymentReferenceRow payment={payment} assessment={payment.assessment} onCopy={onCopy} />
        </div>
      ) : reference ? (
        row('Betalingskenmerk', /^\d{16}$/.test(reference) ? groupByFour(reference) : reference, reference)
      ) : null}
      {tx.reference && !repeats(tx.reference) ? row('Kenmerk', tx.reference) : null}
      {payment && !payment.assessment ? (
        <p className="col-span-2 rounded-md bg-surface-3 px-2 py-1.5 text-xs text-fg-muted">
          Rekening van de Belastingdienst ({payment.account.label}), maar zonder betalingskenmerk van 16 cijfers. Daarom
          is er geen aanslagnummer te bepalen.
        </p>
      ) : null}
      {tx.bookingDate ? row('Boekdatum', dayMonthYear(tx.bookingDate)) : null}
      {tx.valueDate && tx.valueDate !== tx.bookingDate ? row('Valutadatum', dayMonthYear(tx.valueDate)) : null}
      {tx.code ? row('Soort', tx.code) : null}
      {tx.extra ? row('Aanvullend', tx.extra, tx.extra, true) : null}
      {tx.pending ? row('Status', 'Nog niet geboekt; telt niet mee in het saldo') : null}
    </div>
  );
}
