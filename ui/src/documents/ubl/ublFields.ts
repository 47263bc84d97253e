// An e-invoice as recognition output: every amount is read, none guessed. A credit note's amounts
// are negative.
import type { DocumentFields } from '../../model/documentFields';
import type { UblInvoice } from './ublInvoice';

export function ublFields(invoice: UblInvoice): DocumentFields {
  const sign = invoice.kind === 'creditnota' ? -1 : 1;
  // A credit's nil stays 0: -0 would show as "€ -0,00".
  const credited = (v: number) => sign * v + 0;
  const signed = (v: number | undefined) => (v === undefined ? undefined : credited(v));
  const { exclVat, vat, inclVat, payable } = invoice.totals;
  const reverseCharge = invoice.vatSubtotals.some((s) => s.category === 'AE');
  const intraCommunity = invoice.vatSubtotals.some((s) => s.category === 'K');
  // Export is said as a text says it, so that a check, which keeps rates only, still puts its 0% in 3a; only when
  // every subtotal without VAT that is not exempt, reverse charged or within the EU is export (G).
  const zeroRated = invoice.vatSubtotals.filter(
    (s) => s.vat === 0 && !['E', 'O', 'AE', 'K'].includes(s.category ?? ''),
  );
  const exportOutsideEu = zeroRated.length > 0 && zeroRated.every((s) => s.category === 'G');
  // Exempt in the same way, when every subtotal without VAT outside the reverse charge and the EU is exempt or
  // out of scope (E, O): the totals count such a sale in no box, checked or not, and the check form says so.
  const untaxed = invoice.vatSubtotals.filter(
    (s) => (s.rate ?? 0) === 0 && !['AE', 'K', 'G'].includes(s.category ?? ''),
  );
  const vatExempt = untaxed.length > 0 && untaxed.every((s) => s.category === 'E' || s.category === 'O');
  const ibans = (invoice.payment.accounts ?? []).filter((a) => a.isIban).map((a) => a.iban);
  const fields: DocumentFields = {
    source: 'ubl',
    isStatement: false,
    counterparty: invoice.supplier.name,
    invoiceNumber: invoice.number,
    documentDate: invoice.issueDate,
    supplyDate: invoice.supplyDate !== invoice.issueDate ? invoice.supplyDate : undefined,
    // The code as written: a currency outside the rate table is counted apart, never as euros.
    currency: invoice.currency,
    currencyConfidence: 'hoog',
    credit: sign < 0 ? true : undefined,
    totalAmount: signed(inclVat),
    vatAmount: signed(vat),
    amountExclVat: signed(exclVat),
    payableAmount: payable !== undefined && payable !== inclVat ? signed(payable) : undefined,
    vatInEuro: invoice.currency !== 'EUR' && invoice.taxCurrency === 'EUR' ? signed(invoice.taxCurrencyVat) : undefined,
    vatLines: invoice.vatSubtotals.map((s) => {
      const l = { rate: s.rate ?? 0, base: credited(s.base), vat: credited(s.vat), category: s.category };
      if (l.category === undefined) delete l.category;
      return l;
    }),
    amountsConsistent:
      exclVat !== undefined && vat !== undefined && inclVat !== undefined
        ? Math.abs(exclVat + vat - inclVat) < 0.005
        : undefined,
    reverseCharge,
    intraCommunity: intraCommunity ? true : undefined,
    exportOutsideEu: exportOutsideEu ? true : undefined,
    vatExempt: vatExempt ? true : undefined,
    invoiceLike: true,
    invoiceHeading: true,
    iban: invoice.payment.iban,
    // The other IBANs stay at hand; the IBAN field and its copy are the first. An account that is no
    // IBAN is named in the payment sentence only.
    candidates: ibans.length > 1 ? { ibans, amounts: [], dates: [] } : undefined,
    vatNumber: invoice.supplier.vatNumber,
    supplierCountry: invoice.supplierCountry,
    taxRepresentativeVatNumber: invoice.taxRepresentativeVatNumber,
    customerVatNumber: reverseCharge || intraCommunity ? invoice.customer.vatNumber : undefined,
    doubt: invoice.doubts?.join('; '),
  };
  for (const key of Object.keys(fields) as (keyof DocumentFields)[]) if (fields[key] === undefined) delete fields[key];
  return fields;
}
