// Synthetic documents in the shapes of real German, French, English, Polish
// and Dutch invoices as a PDF's text layer gives them: columns kept as runs of
// blanks, values below their headings, blocks side by side.

import type { CurrencyCode, DocumentFields } from '../../../model/documentFields';
import { type Truth, amount, cents, dateText, fullName, isoDate, laterDate, spaced, totals, vatOf } from './format';

/** A line with each text starting at its column (two blanks at least between texts). */
export function row(...cells: [number, string][]): string {
  let line = '';
  for (const [column, text] of cells) line = (line.length + 2 > column ? `${line}  ` : line.padEnd(column)) + text;
  return line.trimEnd();
}

/** Right-aligned at the column where the text must end. */
export const right = (end: number, text: string): [number, string] => [Math.max(0, end - text.length), text];

/** "FR76 30006 00001 12345678901 89": the French bank details' grouping. */
const ribGrouped = (iban: string): string =>
  `${iban.slice(0, 4)} ${iban.slice(4, 9)} ${iban.slice(9, 14)} ${iban.slice(14, 25)} ${iban.slice(25)}`;

export const currencyOf = (t: Truth): CurrencyCode => t.currency ?? (t.layout === 'english' ? 'USD' : 'EUR');

type Lines = string[];

function deShop(t: Truth): Lines {
  const a = (x: number): string => `${amount(x, t.amountStyle)} €`;
  const date = dateText(t.date, t.dateStyle);
  const printed = dateText(laterDate(t.date, 2), t.dateStyle);
  const { excl, total } = totals(t);
  const name = fullName(t);
  const lines: Lines = [
    row([0, `${name} · Kaiserstraße 8 · 60311 Frankfurt am Main`], [80, `Druckdatum: ${printed}`]),
    '',
    row([0, 'Herrn'], [60, 'Rechnungsnummer:'], [80, t.number ?? '']),
    row([0, 'Thomas Berger'], [60, 'Kundennummer:'], [80, '10442']),
    row([0, 'Bergstraße 4'], [60, 'Bestellung vom:'], [80, dateText(laterDate(t.date, -3), t.dateStyle)]),
    row([0, '80331 München'], [60, 'Seite:'], [80, '1 von 1']),
    '',
    '',
    `Rechnung Nr. ${t.number} vom ${date}`,
    '',
    row([0, 'Pos.'], [6, 'Artikel'], [44, 'Menge'], [56, 'Einzelpreis'], [72, 'Gesamtpreis']),
  ];
  t.rates.forEach((l, i) => {
    lines.push(
      row(
        [0, String(i + 1)],
        [6, `Trekkingausrüstung ${l.rate} %`],
        [48, '1'],
        right(67, a(l.base)),
        right(83, a(l.base)),
      ),
    );
  });
  lines.push('', row([44, 'Nettobetrag'], right(83, a(excl))));
  for (const l of t.rates) lines.push(row([44, `zzgl. ${l.rate} % USt.`], right(83, a(vatOf(l)))));
  lines.push(row([44, 'Rechnungsbetrag'], right(83, a(total))), '');
  lines.push(`Zahlbar bis ${dateText(laterDate(t.date, 30), t.dateStyle)} ohne Abzug.`, '');
  lines.push(
    row([0, name], [30, 'Commerzbank Frankfurt'], [70, `USt-IdNr.: ${t.supplierVat}`]),
    row([0, 'Kaiserstraße 8'], [30, `IBAN: ${spaced(t.iban ?? '')}`], [70, 'Amtsgericht Frankfurt HRB 1234']),
    row([0, '60311 Frankfurt am Main'], [30, 'BIC: COBADEFFXXX'], [70, `www.${t.domain}`]),
  );
  return lines;
}

function deErp(t: Truth): Lines {
  const a = (x: number): string => amount(x, t.amountStyle);
  const { excl, vat, total } = totals(t);
  const lines: Lines = [
    row([0, 'Lieferant'], [34, 'Käufer'], [68, 'R E C H N U N G'], [100, 'Seite   1']),
    row([0, 'GLN 4333741000005'], [34, 'GLN 4304171000002']),
    row([0, fullName(t)], [34, t.customer ?? ''], [68, `Beleg-Nr      : ${t.number}`]),
    row([68, `Beleg-Datum   : ${dateText(t.date, t.dateStyle)}`]),
    row([0, 'INDUSTRIESTR. 3'], [34, 'MARKTPLATZ 1']),
    row(
      [0, '70173 STUTTGART'],
      [34, '50667 KÖLN'],
      [68, `Liefer-Datum  : ${dateText(laterDate(t.date, -5), t.dateStyle)}`],
    ),
    '',
    row([0, `USt-IdNr : ${t.supplierVat}`], [34, `USt-IdNr   : ${t.customerVat}`], [68, 'Lieferschein-Nr : L-88120']),
    row([34, 'Kunden-Nr. : 009420']),
    '',
    row([0, 'GTIN'], [16, 'Artikel'], [48, 'Menge'], [62, 'Nettopreis'], [80, 'MwSt-%'], [90, 'Nettowert']),
  ];
  t.rates.forEach((l, i) => {
    lines.push(
      row(
        [0, `412345600001${i}`],
        [16, `Artikel ${i + 1}`],
        [48, '1,0000 Stk.'],
        right(72, `${a(l.base)}00`),
        right(86, `${l.rate},0`),
        right(99, a(l.base)),
      ),
    );
  });
  lines.push('', '');
  const head = row(
    [2, 'Warenwert'],
    [16, 'Zu-/Abschlag'],
    [32, 'Nettobetrag'],
    [48, 'MwSt-Betrag'],
    [64, 'MwSt-%'],
    [76, 'Endbetrag'],
  );
  lines.push(head);
  for (const l of t.rates) {
    const v = vatOf(l);
    lines.push(
      row(
        right(11, a(l.base)),
        right(27, '0,00'),
        right(43, a(l.base)),
        right(59, a(v)),
        right(70, `${l.rate},0`),
        right(85, a(cents(l.base + v))),
      ),
    );
  }
  lines.push(
    '',
    row(
      right(11, a(excl)),
      right(27, '0,00'),
      right(43, a(excl)),
      right(59, a(vat)),
      right(70, 'EUR'),
      right(85, a(total)),
    ),
  );
  lines.push(
    '',
    row([0, fullName(t)], [28, 'Geschäftsführung:'], [50, `USt-IdNr: ${t.supplierVat}`], [80, 'HRB Nr. 372876']),
    row([0, 'INDUSTRIESTR. 3'], [28, 'Max Mustermann'], [50, 'Telefon : +49 711 431 0'], [80, 'Amtsgericht Stuttgart']),
  );
  return lines;
}

function deSelfBilled(t: Truth): Lines {
  const a = (x: number): string => `${amount(x, t.amountStyle)} EUR`;
  const { excl, vat, total } = totals(t);
  const rate = t.rates[0].rate;
  return [
    row([0, t.customer ?? ''], [60, 'Verlagsweg 1, 20095 Hamburg']),
    '',
    'Gutschrift (Selbst ausgestellte Rechnung)',
    '',
    row([0, 'Leistungserbringer:'], [60, `Gutschriftsnummer: ${t.number}`]),
    row([0, fullName(t)], [60, `Datum: ${dateText(t.date, t.dateStyle)}`]),
    row([0, 'Lindenweg 3'], [60, `Leistungszeitraum: 01.02.${t.date[0]} - 28.02.${t.date[0]}`]),
    row([0, '22767 Hamburg'], [60, `USt-IdNr.: ${t.supplierVat}`]),
    '',
    'Für Ihre Leistungen im Abrechnungszeitraum schreiben wir Ihnen gut:',
    '',
    row([0, 'Honorar Fotografie'], right(70, a(excl))),
    row([0, 'Nettobetrag'], right(70, a(excl))),
    row([0, `Mehrwertsteuer (${rate},00%)`], right(70, a(vat))),
    row([0, 'Bruttosumme'], right(70, a(total))),
    '',
    `Der Betrag wird auf Ihr Konto ${spaced(t.iban ?? '')} überwiesen.`,
  ];
}

function deLondon(t: Truth): Lines {
  const a = (x: number): string => amount(x, t.amountStyle);
  const { excl } = totals(t);
  return [
    fullName(t),
    '20 Farringdon Road',
    'London EC1M 3HE',
    'United Kingdom',
    'VAT No. GB 243 6021 88',
    '',
    row([50, 'Rechnung']),
    row([0, 'Jansen Advies B.V.'], [50, `Rechnungsnummer: ${t.number}`]),
    row([0, 'Keizersgracht 1'], [50, `Rechnungsdatum: ${dateText(t.date, t.dateStyle)}`]),
    row([0, '1015 CJ Amsterdam'], [50, 'Währung: EUR']),
    '',
    row([0, 'Leistung'], right(60, 'Betrag')),
    row([0, 'Beratung und Konzeption'], right(60, a(excl))),
    row([0, 'Nettobetrag'], right(60, a(excl))),
    row([0, 'USt. 0 % (Reverse Charge)'], right(60, a(0))),
    row([0, 'Gesamtbetrag'], right(60, a(excl))),
    '',
    `Bank: Barclays, IBAN ${spaced(t.iban ?? '')}`,
  ];
}

function frFacture(t: Truth, avoir: boolean): Lines {
  const a = (x: number): string => `${amount(x, t.amountStyle)} €`;
  const { excl, total } = totals(t);
  const title = avoir ? 'AVOIR' : 'FACTURE';
  const lines: Lines = [
    row([0, fullName(t)], [64, title]),
    row([0, '12 rue de la Paix'], [64, `${avoir ? 'Avoir' : 'Facture n°'}${avoir ? ' ' : ''}${t.number}`]),
    row([0, '75002 Paris'], [64, `Date ${avoir ? "de l'avoir" : 'de facture'} : ${dateText(t.date, t.dateStyle)}`]),
    row([0, 'Tél. 01 23 45 67 89'], [64, `Date limite de paiement : ${dateText(laterDate(t.date, 30), t.dateStyle)}`]),
    row([0, 'SIRET 404 833 048 00022']),
    '',
    row([36, 'Adresse de facturation']),
    row([36, t.customer ?? '']),
    row([36, '3 quai Nord']),
    row([36, '74000 Annecy']),
    row([36, `N° TVA client : ${t.customerVat}`]),
    '',
  ];
  if (avoir) lines.push(`Avoir sur facture FA-2024-0815 du ${dateText(laterDate(t.date, -20), t.dateStyle)}`, '');
  lines.push(row([0, 'Désignation'], [34, 'Qté'], [44, 'Prix unit. HT'], [64, 'Total HT']));
  for (const l of t.rates)
    lines.push(row([0, `Prestations TVA ${l.rate} %`], [35, '1'], right(57, a(l.base)), right(72, a(l.base))));
  lines.push('', row([46, 'Total HT'], right(78, a(excl))));
  for (const l of t.rates) lines.push(row([46, `TVA ${l.rate} %`], right(78, a(vatOf(l)))));
  lines.push(
    row([46, 'Montant TTC'], right(78, a(total))),
    row([46, avoir ? 'Net à déduire' : 'Net à payer'], right(78, a(total))),
  );
  lines.push(
    '',
    `Conditions : paiement à 30 jours. IBAN : ${ribGrouped(t.iban ?? '')} - BIC : AGRIFRPP`,
    `${fullName(t)} - TVA intracommunautaire : ${t.supplierVat} - RCS Paris 404 833 048`,
  );
  return lines;
}

function enSaas(t: Truth): Lines {
  const a = (x: number): string => `€ ${amount(x, t.amountStyle)}`;
  const { excl, vat, total } = totals(t);
  const rate = t.rates[0].rate;
  return [
    row([0, fullName(t)], [60, 'INVOICE']),
    '500 Howard Street',
    'San Francisco, CA 94105',
    'United States',
    '',
    row([0, 'Bill to'], [44, `Invoice No : # ${t.number}`]),
    row([0, t.customer ?? ''], [44, `Date: ${dateText(t.date, t.dateStyle)}`]),
    row([0, 'Keizersgracht 1'], [44, `Due date: ${dateText(laterDate(t.date, 30), t.dateStyle)}`]),
    row([0, '1015 CJ Amsterdam, Netherlands']),
    row([0, `VAT: ${t.customerVat}`]),
    '',
    row([0, 'Description'], [40, 'Qty'], [50, 'Unit price'], [68, 'Amount']),
    row([0, 'Team plan (annual)'], [41, '1'], right(60, a(excl)), right(76, a(excl))),
    '',
    row([40, 'Subtotal'], right(76, a(excl))),
    row([40, `VAT (${rate}%)`], right(76, a(vat))),
    row([40, 'Total'], right(76, a(total))),
    row([40, 'Amount due'], right(76, `${a(total)} EUR`)),
    '',
    `Questions? Contact billing@${t.domain}`,
  ];
}

function enTable(t: Truth): Lines {
  const a = (x: number): string => amount(x, t.amountStyle);
  const { excl, vat, total } = totals(t);
  const rate = t.rates[0].rate;
  return [
    fullName(t),
    'Unit 4, Riverside Park',
    'Manchester M1 2AB',
    'United Kingdom',
    '',
    row([40, 'TAX INVOICE']),
    row([0, 'Invoice Number'], [22, 'Invoice Date'], [40, 'Due Date'], [58, 'Account']),
    row(
      [0, t.number ?? ''],
      [22, dateText(t.date, t.dateStyle)],
      [40, dateText(laterDate(t.date, 30), t.dateStyle)],
      [58, 'JAN001'],
    ),
    '',
    `Invoice to: ${t.customer}, Keizersgracht 1, Amsterdam`,
    '',
    row([0, 'Description'], [30, 'Quantity'], [42, 'Unit Price'], [58, 'VAT'], [66, 'Amount GBP']),
    row([0, 'Widgets, boxed'], [33, '10'], right(52, a(excl / 10)), [58, `${rate}%`], right(76, a(excl))),
    '',
    row([40, 'Subtotal'], [52, `VAT ${rate}%`], [66, 'Total GBP']),
    row(right(48, a(excl)), right(60, a(vat)), right(75, a(total))),
    '',
    `Payment by bank transfer: IBAN ${spaced(t.iban ?? '')}`,
  ];
}

function enReceiptOcr(t: Truth): Lines {
  const { total } = totals(t);
  return [
    `${t.supplier} #1234`,
    '123 MAIN ST',
    'SPRINGFIELD, IL 62701',
    `${dateText(t.date, t.dateStyle)} 14:32`,
    `GROCERIES $${total.toFixed(2)}`,
    `Subtotal $${total.toFixed(2)}`,
    'Tax* $0.00',
    `TOTAL $${total.toFixed(2)}`,
    `VISA $${total.toFixed(2)}`,
    '* Tax exempt items',
  ];
}

/** The rupee amounts of an invoice printed without decimals. */
function rupees(t: Truth): { excl: number; vat: number; total: number } {
  const excl = Math.round(totals(t).excl);
  const vat = Math.round(t.rates.reduce((s, l) => s + (l.base * l.rate) / 100, 0));
  return { excl, vat, total: excl + vat };
}

function enRupees(t: Truth): Lines {
  const { excl, vat, total } = rupees(t);
  return [
    fullName(t),
    '12 MG Road, Bengaluru 560001, India',
    'GSTIN: 29ABCDE1234F1Z5',
    '',
    'TAX INVOICE',
    row([0, `Invoice No: ${t.number}`], [44, `Date: ${dateText(t.date, t.dateStyle)}`]),
    '',
    row([0, 'Cotton fabric, 20 m'], right(60, `Rs ${excl}`)),
    row([0, 'Subtotal'], right(60, `Rs ${excl}`)),
    row([0, `GST ${t.rates[0].rate}%`], right(60, `Rs ${vat}`)),
    row([0, 'Total'], right(60, `Rs ${total}`)),
  ];
}

function plFaktura(t: Truth): Lines {
  const a = (x: number): string => amount(x, t.amountStyle);
  const { excl, vat, total } = totals(t);
  const rate = t.rates[0].rate;
  const lines: Lines = [
    row([0, `FAKTURA VAT nr ${t.number}`]),
    row([0, `Data wystawienia: ${dateText(t.date, t.dateStyle)}`], [50, 'Miejsce wystawienia: Warszawa']),
    row([0, `Data sprzedaży: ${dateText(laterDate(t.date, -1), t.dateStyle)}`]),
    '',
    row([0, 'Sprzedawca:'], [46, 'Nabywca:']),
    row([0, fullName(t)], [46, t.customer ?? '']),
    row([0, 'ul. Długa 5'], [46, 'Keizersgracht 1']),
    row([0, '00-238 Warszawa'], [46, '1015 CJ Amsterdam']),
    row([0, `NIP: ${t.supplierVat}`], [46, `NIP: ${t.customerVat}`]),
    '',
    row(
      [0, 'Lp.'],
      [4, 'Nazwa towaru/usługi'],
      [30, 'Ilość'],
      [38, 'Cena netto'],
      [52, 'Wartość netto'],
      [68, 'Stawka VAT'],
      [80, 'Kwota VAT'],
      [92, 'Wartość brutto'],
    ),
    row(
      [0, '1'],
      [4, 'Stół dębowy'],
      [32, '1'],
      right(48, a(excl)),
      right(65, a(excl)),
      right(76, `${rate}%`),
      right(89, a(vat)),
      right(105, a(total)),
    ),
    '',
    row([4, 'Razem:'], right(65, a(excl)), right(89, a(vat)), right(105, a(total))),
    '',
    `Do zapłaty: ${a(total)} zł`,
    row([0, 'Forma płatności: przelew'], [40, `Termin płatności: ${dateText(laterDate(t.date, 14), t.dateStyle)}`]),
    `Numer konta: ${spaced(t.iban ?? '')}`,
  ];
  return lines;
}

function nlFreelancer(t: Truth): Lines {
  const a = (x: number): string => `€ ${amount(x, t.amountStyle)}`;
  const { excl, vat, total } = totals(t);
  const lines: Lines = [t.supplier, 'Grafisch ontwerp', 'Lindenlaan 12', '3581 AB Utrecht', '06-12345678'];
  if (t.domain) lines.push(`info@${t.domain}`);
  lines.push('', 'Aan:', t.customer ?? '', 't.a.v. de heer P. van Dam', 'Marktstraat 4', '3811 AA Amersfoort', '');
  lines.push('FACTUUR', `Factuurnummer: ${t.number}`, `Factuurdatum: ${dateText(t.date, t.dateStyle)}`);
  lines.push(`Vervaldatum: ${dateText(laterDate(t.date, 30), t.dateStyle)}`, '');
  lines.push(row([0, 'Omschrijving'], right(60, 'Bedrag')), row([0, 'Ontwerp huisstijl'], right(60, a(excl))), '');
  lines.push(row([0, 'Subtotaal'], right(60, a(excl))), row([0, `Btw ${t.rates[0].rate}%`], right(60, a(vat))));
  lines.push(row([0, 'Totaal'], right(60, a(total))), '');
  lines.push(`Graag binnen 30 dagen overmaken op ${spaced(t.iban ?? '')} o.v.v. het factuurnummer.`);
  lines.push(`KvK 12345678 | Btw-id ${t.supplierVat}`);
  return lines;
}

function nlWebshop(t: Truth): Lines {
  const a = (x: number): string => `€ ${amount(x, t.amountStyle)}`;
  const { excl, total } = totals(t);
  const lines: Lines = [
    row([0, t.supplier], [40, 'Factuur'], [64, `www.${t.domain}`]),
    row([64, `klantenservice@${t.domain}`]),
    '',
    row([0, 'Factuuradres'], [40, 'Afleveradres']),
    row([0, t.customer ?? ''], [40, t.customer ?? '']),
    row([0, 'Keizersgracht 1'], [40, 'Magazijnweg 7']),
    row([0, '1015 CJ Amsterdam'], [40, '1043 AB Amsterdam']),
    row([0, `Btw-nummer: ${t.customerVat}`]),
    '',
    row([0, 'Factuurnummer'], [20, 'Factuurdatum'], [38, 'Ordernummer'], [56, 'Klantnummer']),
    row([0, t.number ?? ''], [20, dateText(t.date, t.dateStyle)], [38, 'ORD-553201'], [56, 'K-10042']),
    '',
    row([0, 'Artikel'], [40, 'Aantal'], right(70, 'Bedrag')),
  ];
  for (const l of t.rates)
    lines.push(row([0, `Tuinartikelen ${l.rate}% btw`], [42, '1'], right(70, a(cents(l.base + vatOf(l))))));
  lines.push('', row([30, 'Subtotaal excl. btw'], right(70, a(excl))));
  for (const l of t.rates) lines.push(row([30, `Btw ${l.rate}%`], right(70, a(vatOf(l)))));
  lines.push(row([30, 'Totaal incl. btw'], right(70, a(total))), '');
  lines.push(`Betaald via iDEAL. ${t.supplier} · KvK 87654321 · btw ${t.supplierVat}`);
  return lines;
}

const RENDERERS: Partial<Record<Truth['layout'], (t: Truth) => Lines>> = {
  deShop,
  deErp,
  deSelfBilled,
  deLondon,
  frFacture: (t) => frFacture(t, false),
  frAvoir: (t) => frFacture(t, true),
  enSaas,
  enTable,
  enReceiptOcr,
  enRupees,
  plFaktura,
  nlFreelancer,
  nlWebshop,
};

/** The text of a document in one of these layouts, or nothing for another layout. */
export function renderLayout(t: Truth): string | undefined {
  return RENDERERS[t.layout]?.(t).join('\n');
}

/** The fields a reader must find in a document of these layouts. */
export function expectedLayout(t: Truth): Partial<DocumentFields> | undefined {
  if (RENDERERS[t.layout] === undefined) return undefined;
  const sums = t.layout === 'enRupees' ? rupees(t) : totals(t);
  const out: Partial<DocumentFields> = {
    isStatement: false,
    currency: currencyOf(t),
    documentDate: isoDate(t.date),
    totalAmount: sums.total,
    vatAmount: sums.vat,
    amountExclVat: sums.excl,
    // A till receipt need not name itself: no invoice or receipt word on it.
    invoiceLike: t.layout !== 'enReceiptOcr',
  };
  // Whose name a self-billed invoice carries is the bookkeeper's call: the test accepts either.
  if (t.layout !== 'deSelfBilled') out.counterparty = fullName(t);
  if (t.number !== undefined) out.invoiceNumber = t.number;
  if (t.iban !== undefined) out.iban = t.iban;
  // The supplier's number; a layout whose supplier has none must not report the customer's.
  if (t.supplierVat !== undefined && /^[A-Z]{2}\d/.test(t.supplierVat))
    out.vatNumber = t.supplierVat.replace(/\s/g, '');
  if (t.layout === 'frAvoir') {
    out.credit = true;
    out.totalAmount = -sums.total;
    out.vatAmount = -sums.vat;
    out.amountExclVat = -sums.excl;
  }
  if (t.layout === 'deLondon') out.reverseCharge = true;
  return out;
}
