// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { ublXml } from './__corpus__/makeUbl';
import { saveUblAttachment, type SaveDeps } from './attachments';
import { ublFields } from './ublFields';
import { parseUbl } from './ublInvoice';
import {
  otherAccountsSentence,
  paymentSentence,
  totalRows,
  ublBadge,
  ublMoney,
  ublTitle,
  ublUnitPrice,
  unitLabel,
  vatCategoryLabel,
  partyLines,
} from './ublLabels';
import { UblPreview } from './UblPreview';

afterEach(cleanup);

const invoiceFile: FileEntry = {
  id: '/map/e-factuur.xml',
  name: 'e-factuur.xml',
  extension: 'xml',
  kind: 'text',
  size: 4000,
  modifiedAt: '2026-03-05 10:00:00',
  status: null,
  location: '/map',
  path: '/map/e-factuur.xml',
};

describe('labels', () => {
  test.each([
    [{ typeCode: '384' }, 'Gecorrigeerde factuur'],
    [{ typeCode: '386' }, 'Voorschotfactuur'],
    [{ typeCode: '389' }, 'Factuur (self-billing)'],
    [{ typeCode: '326' }, 'Deelfactuur'],
    [{ typeCode: '380' }, 'Factuur'],
    [{ typeCode: '381', kind: 'creditnota' as const }, 'Creditnota'],
  ])('title of %o', (over, title) => {
    expect(ublTitle({ ...parseUbl(ublXml()), ...over })).toBe(title);
  });

  test.each([
    ['urn:cen.eu:en16931:2017#compliant#urn:fdc:nen.nl:nlcius:v1.0', 'UBL 2.1 · NLCIUS (Nederlandse e-factuur)'],
    ['urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0', 'UBL 2.1 · Peppol BIS Billing 3.0'],
    ['urn:cen.eu:en16931:2017', 'UBL 2.1 · EN 16931'],
    [undefined, 'UBL 2.1'],
  ])('badge of %s', (customization, badge) => {
    expect(ublBadge(customization)).toBe(badge);
  });

  test.each([
    ['DAY', 'dag'],
    ['C62', 'st'],
    ['MTK', 'm²'],
    ['XYZ', 'XYZ'],
    [undefined, ''],
  ])('unit %s → %s', (code, label) => expect(unitLabel(code)).toBe(label));

  test.each([
    ['AE', 21, 'Btw verlegd'],
    ['S', 21, 'Btw 21%'],
    ['S', 5.5, 'Btw 5,5%'],
    [undefined, undefined, 'Btw'],
  ])('category %s %s', (category, rate, label) => expect(vatCategoryLabel(category, rate)).toBe(label));

  test('money: two decimals; unit prices two to four; an unknown code written before the amount', () => {
    const nbsp = (s: string) => s.replace(/\u00a0/g, ' ');
    expect(nbsp(ublMoney(1234.5, 'EUR'))).toBe('€ 1.234,50');
    expect(nbsp(ublUnitPrice(0.12345, 'EUR'))).toBe('€ 0,1235');
    expect(nbsp(ublUnitPrice(3, 'EUR'))).toBe('€ 3,00');
    expect(ublMoney(12.5, 'EURO')).toBe('EURO 12,50');
  });

  test('the payment sentence, exactly', () => {
    const invoice = parseUbl(ublXml({ paymentId: '1234 5678' }));
    expect(paymentSentence(invoice)?.replace(/\u00a0/g, ' ')).toBe(
      'Graag € 121,00 vóór 04-04-2026 op IBAN NL91 ABNA 0417 1643 00 t.n.v. Leverancier B.V., o.v.v. 1234 5678.',
    );
    expect(paymentSentence({ ...invoice, payment: {} })).toBeUndefined();
  });

  // Only an amount still owed is asked for: a credit, a negative invoice (owed to the customer) or
  // nothing left to pay is no request to pay.
  test.each<[string, Parameters<typeof ublXml>[0], number, RegExp]>([
    ['a credit note', { credit: true }, 121, /^Te verrekenen of terug te betalen € 121,00 op IBAN /],
    [
      'a negative invoice',
      { lines: [{ amount: -100, rate: 21 }] },
      -121,
      /^Te verrekenen of terug te betalen € 121,00 op IBAN /,
    ],
    ['an invoice prepaid in full', { prepaid: 121 }, 0, /^Niets meer te betalen: € 121,00 is al vooruitbetaald\.$/],
    ['an invoice of nothing', { lines: [{ amount: 0, rate: 21 }] }, 0, /^Niets te betalen\.$/],
  ])('the payment sentence of %s', (_, options, payable, sentence) => {
    const invoice = parseUbl(ublXml(options));
    expect(invoice.totals.payable).toBe(payable);
    expect(paymentSentence(invoice)?.replace(/\u00a0/g, ' ')).toMatch(sentence);
  });

  test('a second payee account, such as a G-account, is named after the payment sentence', () => {
    const invoice = parseUbl(
      ublXml({
        accounts: [
          { iban: 'NL91 ABNA 0417 1643 00', name: 'Leverancier B.V.', paymentId: 'F-1' },
          { iban: 'NL69INGB0123456789', name: 'Leverancier B.V. G-rekening', paymentId: 'F-1 G' },
          { iban: '1112222' },
        ],
      }),
    );
    expect(paymentSentence(invoice)?.replace(/\u00a0/g, ' ')).toBe(
      'Graag € 121,00 vóór 04-04-2026 op IBAN NL91 ABNA 0417 1643 00 t.n.v. Leverancier B.V., o.v.v. F-1.',
    );
    expect(otherAccountsSentence(invoice)).toBe(
      'Andere rekeningen van de leverancier: IBAN NL69 INGB 0123 4567 89 t.n.v. Leverancier B.V. G-rekening, o.v.v. F-1 G; rekening 1112222.',
    );
    expect(otherAccountsSentence(parseUbl(ublXml()))).toBeUndefined();
  });

  // Only an IBAN goes in the IBAN field; another account is named as the number it is.
  test.each([
    [
      'an IBAN in lower case with spaces',
      ['nl91 abna 0417 1643 00'],
      'NL91ABNA0417164300',
      'IBAN NL91 ABNA 0417 1643 00',
    ],
    [
      'an IBAN with a wrong check digit, shown as an invalid IBAN',
      ['NL91ABNA0417164301'],
      'NL91ABNA0417164301',
      'IBAN NL91 ABNA 0417 1643 01',
    ],
    ['an Australian BSB and account', ['062-000 12345678'], undefined, 'rekening 062-000 12345678'],
    ['a Serbian account', ['160-0000000000000-00'], undefined, 'rekening 160-0000000000000-00'],
    [
      'an account number before an IBAN',
      ['123456789', 'NL91ABNA0417164300'],
      'NL91ABNA0417164300',
      'rekening 123456789',
    ],
  ])('a payee account: %s', (_name, ids, iban, named) => {
    const invoice = parseUbl(ublXml({ accounts: ids.map((id) => ({ iban: id })) }));
    expect(ublFields(invoice).iban).toBe(iban);
    expect(ublFields(invoice).candidates).toBeUndefined();
    expect(paymentSentence(invoice)?.replace(/\u00a0/g, ' ')).toBe(`Graag € 121,00 vóór 04-04-2026 op ${named}.`);
  });

  // The payee's bank (FinancialInstitutionBranch) is a BIC or a national code: OIOUBL writes the Danish
  // registration number there, beside the account number.
  test.each([
    ['a BIC', 'INGBNL2A', '(BIC INGBNL2A)'],
    ['a BIC with a branch', 'DEUTDEFF500', '(BIC DEUTDEFF500)'],
    ['a Danish registration number', '1234', '(bankcode 1234)'],
    ['a British sort code', '20-00-00', '(bankcode 20-00-00)'],
  ])('the payee bank as %s', (_name, branch, named) => {
    const invoice = parseUbl(
      ublXml().replace(
        /(<cac:PayeeFinancialAccount>[\s\S]*?)(<\/cac:PayeeFinancialAccount>)/,
        `$1<cac:FinancialInstitutionBranch><cbc:ID>${branch}</cbc:ID></cac:FinancialInstitutionBranch>$2`,
      ),
    );
    expect(paymentSentence(invoice)?.replace(/\u00a0/g, ' ')).toBe(
      `Graag € 121,00 vóór 04-04-2026 op IBAN NL91 ABNA 0417 1643 00 t.n.v. Leverancier B.V. ${named}.`,
    );
  });

  test('totals with a prepaid amount and a tax currency', () => {
    const invoice = parseUbl(ublXml({ prepaid: 100, currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }));
    expect(totalRows(invoice).map((r) => r.label.replace(/\u00a0/g, ' '))).toEqual([
      'Totaal excl. btw',
      'Btw 21% over US$ 100,00',
      'Totaal incl. btw',
      'Al betaald',
      'Te betalen',
      'Btw in EUR',
    ]);
  });

  test('a withholding tax stands between the total and what is paid, never among the VAT', () => {
    const invoice = parseUbl(
      ublXml()
        .replace(
          '<cac:LegalMonetaryTotal>',
          '<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="EUR">15.00</cbc:TaxAmount><cac:TaxSubtotal>' +
            '<cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">15.00</cbc:TaxAmount>' +
            '<cac:TaxCategory><cac:TaxScheme><cbc:ID>IRPF</cbc:ID></cac:TaxScheme></cac:TaxCategory>' +
            '</cac:TaxSubtotal></cac:WithholdingTaxTotal>$&',
        )
        .replace('<cbc:PayableAmount currencyID="EUR">121.00', '<cbc:PayableAmount currencyID="EUR">106.00'),
    );
    expect(totalRows(invoice).map((r) => `${r.label} ${r.value}`.replace(/\u00a0/g, ' '))).toEqual([
      'Totaal excl. btw € 100,00',
      'Btw 21% over € 100,00 € 21,00',
      'Totaal incl. btw € 121,00',
      'Ingehouden IRPF € -15,00',
      'Te betalen € 106,00',
    ]);
  });

  test('party lines: KvK for a Dutch number without a scheme, the country only outside NL', () => {
    expect(
      partyLines({ postalCode: '1234 AB', city: 'Utrecht', country: 'NL', companyId: '123', vatNumber: 'NL1' }),
    ).toEqual(['1234 AB Utrecht', 'KvK 123', 'Btw NL1']);
    expect(partyLines({ city: 'Gent', country: 'BE', companyId: '0123', companyIdScheme: '0208' })).toEqual([
      'Gent, BE',
      'Reg.nr. 0123',
    ]);
    expect(partyLines({ companyId: '000', companyIdScheme: '0190' })).toEqual(['OIN 000']);
  });
});

describe('the e-invoice view', () => {
  test('shows the invoice as text, with its lines, totals and attachments; markup in the XML stays text', async () => {
    const invoice = parseUbl(
      ublXml({
        supplierName: '<b>Bakkerij</b> & Zn',
        supplierTradingName: null,
        notes: ['<img src=x onerror=alert(1)>'],
        attachments: [
          { filename: 'bon.pdf', mime: 'application/pdf', data: 'JVBERi0=' },
          { uri: 'https://example.org/x' },
        ],
      }),
    );
    const { container } = render(<UblPreview file={invoiceFile} read={async () => invoice} />);
    await screen.findByRole('article', { name: 'E-factuur' });
    const text = container.textContent!.replace(/\u00a0/g, ' ');
    for (const shown of [
      '<b>Bakkerij</b> & Zn',
      'FACTUUR'.toLowerCase(),
      'UBL 2.1 · NLCIUS (Nederlandse e-factuur)',
      'FactuurnummerF-2026-001',
      'Factuurdatum05-03-2026',
      'Artikel 1',
      'Totaal incl. btw€ 121,00',
      '<img src=x onerror=alert(1)>',
      'bon.pdf',
      'https://example.org/x',
    ])
      expect(text).toContain(shown);
    expect(container.querySelector('img, b')).toBeNull();
    expect(screen.getAllByRole('button', { name: 'Opslaan' })).toHaveLength(1);
  });

  test('figures the reader cannot vouch for are said beside the totals; sure ones get no note', async () => {
    const doubtful = parseUbl(ublXml({ credit: true, lines: [{ amount: -100, rate: 21 }] }));
    render(<UblPreview file={invoiceFile} read={async () => doubtful} />);
    expect((await screen.findByRole('note')).textContent).toBe(
      'Creditnota met negatieve bedragen: niet zeker of het een tegoed of een vordering is. Controleer de bedragen.',
    );
    cleanup();
    render(<UblPreview file={invoiceFile} read={async () => parseUbl(ublXml())} />);
    await screen.findByRole('article', { name: 'E-factuur' });
    expect(screen.queryByRole('note')).toBeNull();
  });

  test('a file that is no e-invoice shows its text', async () => {
    const { container } = render(
      <UblPreview file={invoiceFile} read={async () => null} readText={async () => '<notitie>bellen</notitie>'} />,
    );
    await waitFor(() => expect(container.textContent).toContain('<notitie>bellen</notitie>'));
    expect(screen.queryByRole('article', { name: 'E-factuur' })).toBeNull();
  });

  test('saving an attachment reports the written name', async () => {
    const invoice = parseUbl(ublXml({ attachments: [{ filename: 'x', mime: 'text/plain', data: '!!!' }] }));
    const notify = vi.fn();
    render(<UblPreview file={invoiceFile} read={async () => invoice} onNotify={notify} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Opslaan' }));
    await waitFor(() =>
      expect(notify).toHaveBeenCalledWith({
        message: 'Opslaan mislukt: De bijlage is geen geldige Base64-tekst',
        tone: 'error',
      }),
    );
  });
});

describe('saving an attachment', () => {
  const deps = () => {
    const written: [string, number[]][] = [];
    const d: SaveDeps = {
      write: async (path, bytes) => {
        written.push([path, [...bytes]]);
        return path;
      },
      changed: vi.fn(),
      folderOf: () => '/map',
      join: (folder, name) => `${folder}/${name}`,
    };
    return { d, written };
  };

  test.each([
    ['../x.pdf', '/map/_x.pdf'],
    ['..', '/map/_'],
    ['.verborgen', '/map/verborgen'],
    ['a:b/c\\d.pdf', '/map/a_b_c_d.pdf'],
    ['CON.pdf', '/map/_CON.pdf'],
    [undefined, '/map/e-factuur - bijlage.pdf'],
  ])('name %j is written as %s, in the invoice folder', async (filename, path) => {
    const { d, written } = deps();
    await saveUblAttachment(invoiceFile, { filename, mimeType: 'application/pdf', data: 'QUJD' }, d);
    expect(written).toEqual([[path, [65, 66, 67]]]);
    expect(d.changed).toHaveBeenCalledTimes(1);
  });
});
