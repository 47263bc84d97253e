// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { defaultDisplayPrefs } from '../../model/displayPrefs';
import type { DocumentFields } from '../../model/documentFields';
import { candidateButtons, fieldNotes, fieldRows, currencyWarning, payableSentence, type QuoteOn } from './fieldRows';
import { createRatesStore } from '../../rates/ratesStore';
import { FieldRow, VatNumberMark } from './FieldRow';
import { DataPanel } from './DataPanel';
import type { FileEntry } from '../../model/fileEntry';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const prefs = defaultDisplayPrefs();
// Amounts are written with a no-break space after the euro sign; the tables use a plain one.
const plain = (s: string) => s.replace(/\u00a0/g, ' ');
const rowsOf = (f: DocumentFields, p = prefs, quoteOn?: QuoteOn) =>
  fieldRows(f, p, quoteOn).map((r) => [
    r.label,
    plain(r.shown),
    r.copy,
    r.marks.map((m) => ('text' in m ? m.text : m.kind)).join(','),
  ]);

describe('fieldRows', () => {
  test('an invoice: Dutch amounts shown, plain amounts copied, IBAN grouped but copied whole', () => {
    const f: DocumentFields = {
      source: 'pdf-tekst',
      counterparty: 'Bakkerij de Graaf',
      invoiceNumber: '2026-0142',
      documentDate: '2026-10-07',
      currency: 'EUR',
      amountExclVat: 1234.5,
      vatAmount: 259.25,
      totalAmount: 1493.75,
      amountsConsistent: true,
      iban: 'NL91ABNA0417164300',
    };
    expect(rowsOf(f)).toEqual([
      ['Relatie', 'Bakkerij de Graaf', 'Bakkerij de Graaf', ''],
      ['Factuurnummer', '2026-0142', '2026-0142', ''],
      ['Datum', '07-10-2026', '07-10-2026', ''],
      ['Excl. btw', '€ 1.234,50', '1234,50', ''],
      ['Btw', '€ 259,25', '259,25', ''],
      ['Totaal incl. btw', '€ 1.493,75', '1493,75', 'ok'],
      ['Valuta', 'EUR · Euro', 'EUR', ''],
      ['IBAN', 'NL91 ABNA 0417 1643 00', 'NL91ABNA0417164300', 'ok'],
    ]);
  });

  // A till receipt whose tax line OCR garbled: an empty VAT field would read as a receipt without VAT.
  test.each<[string, Partial<DocumentFields>, string[][], string[]]>([
    [
      'a tax line not read',
      { vatUnread: true },
      [
        ['Btw', '', '', 'warn'],
        ['Totaal incl. btw', 'US$ 54,23', '54,23', ''],
      ],
      ['Er staat een btw-bedrag op de bon, maar het is niet te lezen; controleer de btw op de bon.'],
    ],
    [
      'checked since: the check gives the VAT',
      { vatUnread: true, vatAmount: 2.43, checked: { status: 'bevestigd', at: '' } },
      [
        ['Btw', 'US$ 2,43', '2,43', ''],
        ['Totaal incl. btw', 'US$ 54,23', '54,23', ''],
      ],
      [],
    ],
    ['no tax line', {}, [['Totaal incl. btw', 'US$ 54,23', '54,23', '']], []],
  ])('a receipt, %s', (_, extra, rows, notes) => {
    const f: DocumentFields = {
      source: 'ocr',
      currency: 'USD',
      currencyConfidence: 'hoog',
      totalAmount: 54.23,
      ...extra,
    };
    expect(rowsOf(f).filter(([label]) => label === 'Btw' || label === 'Totaal incl. btw')).toEqual(rows);
    expect(fieldNotes(f).map((n) => plain(n.text))).toEqual(notes);
  });

  test.each([
    ['an e-invoice shows every payee account', 'ubl' as const, 'NL91 ABNA 0417 1643 00 · NL69 INGB 0123 4567 89'],
    ['IBANs guessed from a text stay out of the field', 'pdf-tekst' as const, 'NL91 ABNA 0417 1643 00'],
  ])('%s; the copy is the first', (_, source, shown) => {
    const f: DocumentFields = {
      source,
      currency: 'EUR',
      iban: 'NL91ABNA0417164300',
      candidates: { ibans: ['NL91ABNA0417164300', 'NL69INGB0123456789'], amounts: [], dates: [] },
    };
    expect(rowsOf(f).find(([label]) => label === 'IBAN')).toEqual(['IBAN', shown, 'NL91ABNA0417164300', 'ok']);
  });

  test('reverse charge without a customer number: totals relabelled, the VAT computed, the missing number said', () => {
    const f: DocumentFields = { currency: 'EUR', totalAmount: 1000, reverseCharge: true, source: 'pdf-tekst' };
    expect(rowsOf(f)).toEqual([
      ['Factuurtotaal', '€ 1.000,00', '1000,00', ''],
      ['Btw verlegd', '€ 210,00', '210,00', '21%, berekend'],
      ['Valuta', 'EUR · Euro', 'EUR', ''],
    ]);
    const explanation = plain(fieldNotes(f).at(-1)!.text);
    expect(explanation).toMatch(
      /^Btw verlegd: er staat geen btw op de factuur\. De afnemer berekent 21% over € 1\.000,00 = € 210,00/,
    );
    expect(explanation).toMatch(
      /Er staat geen btw-nummer van de afnemer op de factuur; bij verlegde btw is dat verplicht\.$/,
    );
  });

  test('intra-community to a German customer', () => {
    const f: DocumentFields = {
      currency: 'EUR',
      totalAmount: 1000,
      intraCommunity: true,
      customerVatNumber: 'DE136695976',
      vatNumber: 'NL004495445B01',
    };
    const rows = rowsOf(f);
    expect(rows).toContainEqual(['Btw afnemer', '€ 190,00', '190,00', '19% DE, berekend']);
    expect(rows).toContainEqual(['Btw-id afnemer', 'DE136695976', 'DE136695976', 'vatNumber']);
    expect(rows).toContainEqual(['Btw-nr. leverancier', 'NL004495445B01', 'NL004495445B01', 'vatNumber']);
    expect(plain(fieldNotes(f).at(-1)!.text)).toBe(
      'Intracommunautair: 0% Nederlandse btw (rubriek 3b). De afnemer (DE136695976) berekent in Duitsland 19% over € 1.000,00 = € 190,00 (standaardtarief) en draagt die daar af.',
    );
  });

  test.each([
    ['from PDF text: the notice, no fields', 'pdf-tekst' as const, []],
    [
      'from a bank file: account, date and closing balance',
      'bank' as const,
      ['Rekening', 'Datum t/m', 'Eindsaldo', 'Valuta'],
    ],
  ])('a statement %s', (_, source, labels) => {
    const f: DocumentFields = {
      source,
      isStatement: true,
      counterparty: 'NL12RABO0123456789',
      documentDate: '2024-01-31',
      totalAmount: 1409.31,
      currency: 'EUR',
    };
    // The panel shows the notice instead of the rows for a statement that is not from a bank file.
    if (source !== 'bank') return expect(fieldNotes(f)).toEqual([]);
    expect(fieldRows(f, prefs).map((r) => r.label)).toEqual(labels);
  });

  test('a foreign total in euro at the rate of the document date, empty without a rate', () => {
    const rates = createRatesStore({
      source: 'ECB',
      invoke: (() => Promise.reject()) as never,
      today: () => '2026-07-08',
    });
    rates.setTable({ currencies: ['USD'], dates: ['2026-07-02', '2026-07-03'], rates: [[1.1], [1.0694]] });
    const shown = { ...prefs, hiddenFields: [] };
    const usd = (documentDate: string): DocumentFields => ({ currency: 'USD', totalAmount: 100, documentDate });
    const euroRow = (f: DocumentFields) => rowsOf(f, shown, rates.quote).find((r) => r[0] === 'Totaal in EUR');
    // A Sunday takes the Friday's rate, and the badge names that day.
    expect(euroRow(usd('2026-07-05'))).toEqual(['Totaal in EUR', '€ 93,51', '93,51', 'koers 03-07-2026']);
    expect(fieldRows(usd('2026-07-05'), shown, rates.quote).find((r) => r.id === 'totaalEur')?.marks[0]).toMatchObject({
      title: 'ECB-referentiekoers van 03-07-2026: 1 EUR = 1,0694 USD',
    });
    expect(euroRow(usd('2026-06-30'))).toEqual(['Totaal in EUR', '', '', '']);
    // Hidden by default, and never for euro documents.
    expect(rowsOf(usd('2026-07-05'), prefs, rates.quote).map((r) => r[0])).not.toContain('Totaal in EUR');
    expect(rowsOf({ ...usd('2026-07-05'), currency: 'EUR' }, shown, rates.quote).map((r) => r[0])).not.toContain(
      'Totaal in EUR',
    );
  });

  test('fixed positions keep empty invoice fields in place; hidden fields stay out', () => {
    const f: DocumentFields = { currency: 'EUR', totalAmount: 10 };
    const fixed = { ...prefs, fixedFieldPositions: true, hiddenFields: ['totaalEur' as const, 'iban' as const] };
    expect(fieldRows(f, fixed).map((r) => `${r.id}:${plain(r.shown)}`)).toEqual([
      'relatie:',
      'factuurnummer:',
      'datum:',
      'exclBtw:',
      'btw:',
      'totaal:€ 10,00',
      'btwVerlegd:',
      'verlegdNaar:',
      'teBetalen:',
      'valuta:EUR · Euro',
      'btwNummer:',
    ]);
  });

  test.each([
    [
      96.8,
      'Te betalen is € 24,20 minder dan het totaal incl. btw, bijvoorbeeld door een tegoed of een al betaald voorschot.',
    ],
    [
      130,
      'Te betalen is € 9,00 meer dan het totaal incl. btw: een bedrag zonder btw, zoals toestelkrediet, een voorschot of een eerder saldo.',
    ],
    [121, null],
  ])('payable %d with total 121', (payable, sentence) =>
    expect(plain(payableSentence({ currency: 'EUR', totalAmount: 121, payableAmount: payable }) ?? '') || null).toBe(
      sentence,
    ),
  );

  test('candidates: amounts, IBANs after the first, dates; nothing when only one IBAN', () => {
    const f: DocumentFields = {
      currency: 'EUR',
      candidates: { amounts: [1234.5], ibans: ['NL91ABNA0417164300', 'NL44INGB0001234567'], dates: ['2026-10-07'] },
    };
    expect(candidateButtons(f)).toEqual([
      { text: '1.234,50', label: 'Bedrag' },
      { text: 'NL44INGB0001234567', label: 'IBAN' },
      { text: '07-10-2026', label: 'Datum' },
    ]);
    expect(
      candidateButtons({ currency: 'EUR', candidates: { amounts: [], ibans: ['NL91ABNA0417164300'], dates: [] } }),
    ).toEqual([]);
  });

  test.each([
    [['nl-NL'], true],
    [['nl-NL', 'en-GB'], false],
    [null, false],
  ])('OCR currency warning with languages %o adds the English hint: %s', (languages, hint) => {
    const text = currencyWarning({ currency: 'GBP', source: 'ocr', currencyConfidence: 'middel' }, languages);
    expect(text).toMatch(/^Het valutateken is niet gelezen \(GBP is afgeleid uit het document\)/);
    expect(text!.includes('Engelse taalpakket van Tesseract')).toBe(hint);
  });

  test.each<[string, Partial<DocumentFields>, string | null]>([
    [
      'dollars of a text PDF from an address',
      { currency: 'USD', source: 'pdf-tekst', currencyConfidence: 'middel' },
      'Er staat geen valutateken bij de bedragen (USD is afgeleid uit het document); controleer de bedragen.',
    ],
    ['dollars read beside the amounts', { currency: 'USD', source: 'pdf-tekst', currencyConfidence: 'hoog' }, null],
    [
      'a "$" read on a receipt that names no country: the sign was read, whose dollar was not',
      { currency: 'USD', source: 'ocr', currencyConfidence: 'middel', currencyAmbiguous: true },
      "Het teken $ bij de bedragen is van meer valuta's (Amerikaanse, Canadese, Australische dollar en andere); USD is afgeleid uit het document. Controleer de valuta.",
    ],
    ['an e-invoice names its currency', { currency: 'USD', source: 'ubl', currencyConfidence: 'middel' }, null],
  ])('currency warning: %s', (_, f, expected) => {
    expect(currencyWarning({ currency: 'EUR', ...f }, ['nl-NL'])).toBe(expected);
  });
});

describe('FieldRow', () => {
  test('copies its copy value, shows the check for 1.2 s; a failed copy shows none', async () => {
    vi.useFakeTimers();
    const copy = vi.fn(async () => true);
    render(
      <FieldRow
        label="IBAN"
        shown="NL91 ABNA 0417 1643 00"
        copy="NL91ABNA0417164300"
        onCopy={copy}
        hotkey={['Ctrl', 'I']}
      />,
    );
    const row = screen.getByTitle('IBAN kopiëren (Ctrl+I)');
    await act(async () => fireEvent.click(row));
    expect(copy).toHaveBeenCalledWith('NL91ABNA0417164300', 'IBAN');
    screen.getByLabelText('Gekopieerd');
    await act(async () => vi.advanceTimersByTime(1199));
    screen.getByLabelText('Gekopieerd');
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.queryByLabelText('Gekopieerd')).toBeNull();
    cleanup();
    render(<FieldRow label="Totaal" shown="€ 1.234,50" copy="1234,50" onCopy={async () => false} />);
    await act(async () => fireEvent.click(screen.getByTitle('Totaal kopiëren')));
    expect(screen.queryByLabelText('Gekopieerd')).toBeNull();
  });
});

describe('VatNumberMark', () => {
  test.each([
    ['NL004495445B01', null, /Nederlands btw-nummer/],
    ['DE136695976', 'Duitsland', /Duitsland btw-nummer/],
    ['FRK7399859412', 'Frankrijk', null],
    ['NL123456789B01', null, /klopt niet/],
  ])('%s', (number, badge, title) => {
    const { container } = render(<VatNumberMark number={number} />);
    if (badge) screen.getByText(badge);
    else expect(container.textContent).toBe('');
    const titles = Array.from(container.querySelectorAll('[title]')).map((e) => e.getAttribute('title'));
    if (title) expect(titles.some((t) => title.test(t!))).toBe(true);
    else expect(titles).toEqual([]);
  });
});

describe('DataPanel without fields', () => {
  const scan = { id: 's', name: 'scan.pdf', path: '/a/scan.pdf', kind: 'pdf' } as unknown as FileEntry;
  test('offers the OCR text selection with its key; a file read as something else does not', () => {
    const start = vi.fn();
    render(
      <DataPanel
        file={scan}
        fields={null}
        loading={false}
        onCopy={async () => true}
        onStartOcr={start}
        ocrKeys={<kbd>Alt</kbd>}
      />,
    );
    screen.getByText('Geen tekst gevonden, ook niet met OCR.');
    fireEvent.click(screen.getByRole('button', { name: /Tekst selecteren/ }));
    expect(start).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: /Tekst selecteren/ }).textContent).toContain('Alt');

    cleanup();
    render(
      <DataPanel
        file={scan}
        fields={null}
        loading={false}
        skipped="Dit is een bankafschrift."
        onCopy={async () => true}
        onStartOcr={start}
      />,
    );
    expect(screen.queryByRole('button', { name: /Tekst selecteren/ })).toBeNull();
  });
});

describe('DataPanel with fields', () => {
  test('switching between a statement and an invoice keeps the panel standing', () => {
    const file = { id: 'f', name: 'a.pdf', kind: 'pdf' } as unknown as FileEntry;
    const statement: DocumentFields = { source: 'demo', isStatement: true, currency: 'EUR' };
    const invoice: DocumentFields = { source: 'demo', counterparty: 'Bakkerij de Graaf', currency: 'EUR' };
    const panel = (fields: DocumentFields) => (
      <DataPanel file={file} fields={fields} loading={false} onCopy={async () => true} />
    );
    const { rerender } = render(panel(statement));
    screen.getByText(/geen factuur of bon/);
    rerender(panel(invoice));
    screen.getByText('Bakkerij de Graaf');
    rerender(panel(statement));
    screen.getByText(/geen factuur of bon/);
  });
});
