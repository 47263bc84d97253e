// Synthetic document texts rendered from a truth record, and the fields that a
// reader must find in them, projected from the same truth record.

import type { DocumentFields, VatLine } from '../../../model/documentFields';
import { type Truth, amount, dateText, isoDate, laterDate, spaced, totals, vatOf } from './format';
import { expectedLayout, renderLayout } from './layouts';

export type { AmountStyle, DateStyle, Layout, Truth } from './format';
export { vatOf } from './format';

export function render(t: Truth): string {
  const other = renderLayout(t);
  if (other !== undefined) return other;
  const a = (x: number): string => amount(x, t.amountStyle);
  const date = dateText(t.date, t.dateStyle, t.layout === 'german' || t.layout === 'reverse');
  const due = dateText(laterDate(t.date, 30), t.dateStyle);
  const name = t.legalForm ? `${t.supplier} ${t.legalForm}` : t.supplier;
  const { excl, vat, total } = totals(t);
  const lines: string[] = [];
  const add = (...more: (string | false | undefined)[]): void => {
    for (const l of more) if (typeof l === 'string') lines.push(l);
  };
  switch (t.layout) {
    case 'service':
      add(name, 'Dorpsstraat 12', '1234 AB Utrecht', t.domain && `www.${t.domain}`, '');
      add('Factuuradres:', 'Pietersen Installatie', 'Kerkweg 2', '5678 CD Amersfoort', '');
      add('FACTUUR', `Factuurnummer: ${t.number}`, `Factuurdatum: ${date}`, `Vervaldatum: ${due}`, '');
      add('Omschrijving Bedrag');
      t.rates.forEach((l, i) => add(`Werkzaamheden deel ${i + 1} € ${a(l.base)}`));
      add('', 'Btw % Grondslag Btw');
      for (const l of t.rates) add(`${l.rate}% ${a(l.base)} ${a(vatOf(l))}`);
      add(`Totaal excl. btw € ${a(excl)}`, `Btw € ${a(vat)}`, `Totaal € ${a(total)}`, '');
      add(`Graag betalen binnen 30 dagen op IBAN ${spaced(t.iban ?? '')} t.n.v. ${name}`);
      add(`KvK 12345678 btw ${t.supplierVat}`);
      break;
    case 'simple':
      add(name, 'Kerkstraat 5, 3511 AB Utrecht', '', `Factuur ${t.number}`, `Datum: ${date}`, '');
      add(
        `Reparatie en onderdelen ${a(excl)}`,
        `Subtotaal ${a(excl)}`,
        `Btw ${t.rates[0].rate}% ${a(vat)}`,
        `Totaal ${a(total)}`,
      );
      if (t.iban) add('', `IBAN: ${t.iban}`);
      break;
    case 'receipt':
      add(name, 'Stationsplein 1 Utrecht', 'Kassabon', `${date} 14:32`, '');
      add(`Artikelen ${a(total)}`, `TOTAAL ${a(total)}`, `PIN ${a(total)}`, 'Prijzen incl. btw');
      for (const l of t.rates) add(`BTW ${l.rate}% over ${a(l.base)} ${a(vatOf(l))}`);
      break;
    case 'english':
      add(name, '500 Market Street, San Francisco, CA 94105, USA', '', 'INVOICE', `Invoice number: ${t.number}`);
      add(`Invoice date: ${date}`, '', 'Bill to: Jansen Advies', 'Keizersgracht 1', 'Amsterdam', '');
      add(`Consulting services $ ${a(excl)}`, `Subtotal $ ${a(excl)}`, `Sales tax ${t.rates[0].rate}% $ ${a(vat)}`);
      add(`Total due $ ${a(total)}`);
      break;
    case 'german':
      add(
        name,
        'Hauptstraße 5, 10115 Berlin',
        `USt-IdNr.: ${t.supplierVat}`,
        '',
        'Rechnung',
        `Rechnung Nr. ${t.number}`,
      );
      add(`Rechnungsdatum: ${date}`, '', `Leistungen ${a(excl)}`, `Zwischensumme ${a(excl)}`);
      add(`MwSt ${t.rates[0].rate}% ${a(vat)}`, `Gesamtbetrag EUR ${a(total)}`, '', `IBAN ${spaced(t.iban ?? '')}`);
      break;
    case 'credit':
      add(
        name,
        'Dorpsstraat 12, 1234 AB Utrecht',
        '',
        'CREDITNOTA',
        `Creditnota nummer: ${t.number}`,
        `Datum: ${date}`,
      );
      add('Betreft correctie van eerdere levering', '');
      add(`Subtotaal € -${a(excl)}`, `Btw ${t.rates[0].rate}% € -${a(vat)}`, `Totaal € -${a(total)}`);
      break;
    case 'reverse':
      add(
        name,
        'Friedrichstraße 10, 10117 Berlin',
        `USt-IdNr. ${t.supplierVat}`,
        '',
        'Rechnung',
        `Rechnung Nr. ${t.number}`,
      );
      add(`Datum: ${date}`, '', 'Kunde: Jansen Advies', `USt-IdNr. Kunde: ${t.customerVat}`, '');
      add(
        `Softwarelizenz ${a(excl)}`,
        `Gesamtbetrag netto EUR ${a(excl)}`,
        'Steuerschuldnerschaft des Leistungsempfängers',
      );
      break;
    case 'statement':
      add(
        name,
        'Rekeningafschrift',
        `Rekeningnummer ${spaced(t.iban ?? '')}`,
        'Periode maart',
        `Beginsaldo ${a(1000)}`,
      );
      add('Boekdatum Omschrijving Af Bij');
      for (let i = 1; i <= 6; i++) add(`${dateText(laterDate(t.date, i), t.dateStyle)} Overboeking ${i} ${a(i * 10)}`);
      add(`Eindsaldo ${a(790)}`);
      break;
    case 'quotation':
      add(name, 'Dorpsstraat 12, 1234 AB Utrecht', '', `Offerte ${t.number}`, `Datum: ${date}`, '');
      add(`Werkzaamheden ${a(excl)}`, `Btw ${t.rates[0].rate}% ${a(vat)}`, `Totaal ${a(total)}`, `Geldig tot ${due}`);
      break;
  }
  return lines.join('\n');
}

/** The fields a reader must find, from the truth record alone. */
export function expectedFields(t: Truth): Partial<DocumentFields> {
  const other = expectedLayout(t);
  if (other !== undefined) return other;
  const currency = t.layout === 'english' ? 'USD' : 'EUR';
  if (t.layout === 'statement') {
    return { isStatement: true, currency, notInvoice: 'Bankafschrift', invoiceLike: false };
  }
  const { excl, vat, total } = totals(t);
  const name = t.legalForm ? `${t.supplier} ${t.legalForm}` : t.supplier;
  const out: Partial<DocumentFields> = {
    isStatement: false,
    currency,
    counterparty: name,
    documentDate: isoDate(t.date),
    totalAmount: total,
    vatAmount: vat,
    amountExclVat: excl,
  };
  if (t.number !== undefined && t.layout !== 'quotation') out.invoiceNumber = t.number;
  if (t.iban) out.iban = t.iban;
  if (t.supplierVat) out.vatNumber = t.supplierVat;
  const sign = t.layout === 'credit' ? -1 : 1;
  if (t.layout === 'service' || t.layout === 'receipt') {
    out.vatLines = t.rates.map((l): VatLine => ({ rate: l.rate, base: l.base, vat: vatOf(l) }));
  }
  if (t.layout !== 'reverse' && t.layout !== 'quotation') out.amountsConsistent = true;
  if (t.layout === 'credit') {
    out.credit = true;
    out.totalAmount = sign * total;
    out.vatAmount = sign * vat;
    out.amountExclVat = sign * excl;
  }
  if (t.layout === 'reverse') {
    out.reverseCharge = true;
    out.intraCommunity = true;
    out.vatAmount = 0;
    out.totalAmount = excl;
    out.customerVatNumber = t.customerVat;
  } else out.reverseCharge = false;
  if (t.layout === 'quotation') {
    out.notInvoice = 'Offerte';
    out.invoiceLike = false;
  } else out.invoiceLike = true;
  return out;
}
