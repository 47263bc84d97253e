// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { kindOfExtension } from '../../model/kinds';
import { previewRoute } from './routes';
import { PreviewContent } from './PreviewFrame';
import { TextPreview } from './TextPreview';
import {
  ExactPreview,
  OfficePreview,
  truncationNote,
  WordQuickView,
  WorkbookView,
  type SheetPreview,
} from './OfficePreview';
import { CommandError, setFetchForTests } from '../../platform/invoke';
import { morePagesText, PdfPageView } from './PdfPreview';
import type { PDFDocumentProxy, PDFPageProxy } from 'pdfjs-dist';

afterEach(cleanup);

function file(name: string, extra: Partial<FileEntry> = {}): FileEntry {
  const extension = name.includes('.') ? name.slice(name.lastIndexOf('.') + 1).toLowerCase() : '';
  return {
    id: `/data/${name}`,
    name,
    extension,
    kind: kindOfExtension(extension),
    size: 10,
    modifiedAt: '2026-01-02 10:00',
    status: null,
    location: '/data',
    path: `/data/${name}`,
    ...extra,
  };
}

describe('previewRoute', () => {
  test.each([
    ['a.pdf', {}, 'pdf'],
    ['a.docx', {}, 'office'],
    ['a.doc', {}, 'office'],
    ['a.ods', {}, 'office'],
    ['a.png', {}, 'image'],
    ['a.HEIC', {}, 'heic'],
    ['a.csv', {}, 'text'],
    ['a.xml', {}, 'ubl'],
    ['a.UBL', { extension: 'ubl' }, 'ubl'],
    ['a.xml', { kind: 'bank' as const }, 'text'],
    ['a.xml', { size: 31_457_281 }, 'text'],
    ['a.sta', {}, 'text'],
    ['a.zip', {}, 'none'],
    ['a.pdf', { path: undefined }, 'none'],
    ['Bon.jpg', { path: undefined, docType: 'bon', extracted: {} }, 'demo'],
    ['Kasboek.xlsx', { path: undefined, docType: 'overzicht' }, 'demo'],
    ['E-factuur.xml', { path: undefined, docType: 'inkoopfactuur', extracted: {} }, 'ubl'],
    ['Map', { kind: 'folder' as const }, 'folder'],
  ])('%s %o → %s', (name, extra, route) => expect(previewRoute(file(name, extra))).toBe(route));
});

test('a file without a preview says so with its type and offers to open it', () => {
  const open = vi.fn();
  const f = file('archief.zip');
  render(<PreviewContent file={f} route={previewRoute(f)} width={400} zoom={1} onOpen={open} />);
  screen.getByText('Geen voorbeeld beschikbaar voor Gecomprimeerde map');
  fireEvent.click(screen.getByText('Openen in standaardprogramma'));
  expect(open).toHaveBeenCalledOnce();
});

describe('TextPreview', () => {
  test('an answer for the previous file never shows', async () => {
    const answers = new Map<string, (text: string) => void>();
    const read = (f: FileEntry) => new Promise<string>((resolve) => answers.set(f.name, resolve));
    const { rerender } = render(<TextPreview file={file('oud.txt')} read={read} />);
    rerender(<TextPreview file={file('nieuw.txt')} read={read} />);
    await act(async () => answers.get('oud.txt')!('OUDE TEKST'));
    screen.getByText('Laden…');
    await act(async () => answers.get('nieuw.txt')!('nieuwe tekst'));
    screen.getByText('nieuwe tekst');
    expect(screen.queryByText('OUDE TEKST')).toBeNull();
  });

  test('a CSV is a table with column letters and right-aligned numbers; failures are shown in place', async () => {
    const { container } = render(
      <TextPreview file={file('a.csv')} read={async () => 'Naam;Bedrag\nHuur;-1.250,00\nGas;80,10\n'} />,
    );
    await screen.findByText('Huur');
    expect(Array.from(container.querySelectorAll('thead th')).map((t) => t.textContent)).toEqual(['', 'A', 'B']);
    const amount = screen.getByText('-1.250,00');
    expect(amount.className).toContain('text-right');
    expect(amount.className).toContain('text-red-600');
    cleanup();
    render(<TextPreview file={file('b.txt')} read={() => Promise.reject(new Error('Geen toegang'))} />);
    await screen.findByText('Kan dit bestand niet lezen: Geen toegang');
  });
});

describe('Office preview modes', () => {
  test('a .doc waits for the click before the Office program is asked, then asks once', async () => {
    const renderPdf = vi.fn(() => new Promise<string>(() => {}));
    render(
      <ExactPreview file={file('a.doc')} width={400} zoom={1} program="Word" startAtOnce={false} render={renderPdf} />,
    );
    screen.getByText('Dit formaat toont de app via Word op deze pc; dat duurt een paar seconden.');
    expect(renderPdf).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Voorbeeld maken met Word'));
    await screen.findByText('Word maakt de exacte weergave…');
    expect(renderPdf).toHaveBeenCalledExactlyOnceWith('/data/a.doc');
  });

  test('a link in a Word document that cannot be opened says why', async () => {
    const open = vi.fn(() => Promise.reject(new CommandError('plugin:opener|open_url', 'Geen verbinding met Orvalde')));
    const read = () => Promise.resolve('<p>Zie <a href="https://example.nl/voorwaarden">de voorwaarden</a></p>');
    render(<WordQuickView file={file('a.docx')} read={read} open={open} />);
    fireEvent.click(await screen.findByText('de voorwaarden'));
    expect(open).toHaveBeenCalledExactlyOnceWith('https://example.nl/voorwaarden');
    await screen.findByText('Koppeling openen lukte niet: Geen verbinding met Orvalde');
  });

  test('an exact view that fails shows the back end text', async () => {
    const fail = () => Promise.reject('LibreOffice is niet gevonden');
    render(<ExactPreview file={file('a.xlsx')} width={400} zoom={1} program="Excel" startAtOnce render={fail} />);
    await screen.findByText('LibreOffice is niet gevonden');
  });

  test.each([
    ['a.docx', 'Snelle weergave: de inhoud, zonder de exacte opmaak', 'Exacte weergave (Word)'],
    ['a.xlsm', 'Snelle weergave: de inhoud, zonder de exacte opmaak', 'Exacte weergave (Excel)'],
    ['a.rtf', 'Exacte weergave, gemaakt door Word (of LibreOffice) op deze pc', null],
  ])('%s opens with "%s"', (name, caption, switchLabel) => {
    // The quick views ask the back end; here it never answers.
    setFetchForTests(() => new Promise<Response>(() => {}));
    render(<OfficePreview file={file(name)} width={400} zoom={1} />);
    screen.getByText(caption);
    if (switchLabel) screen.getByText(switchLabel);
    else expect(screen.queryByRole('button', { name: /Snelle weergave/ })).toBeNull();
  });
});

describe('WorkbookView', () => {
  const sheet = (name: string, hidden: boolean, rows: SheetPreview['rows'], total?: [number, number]) => ({
    name,
    hidden,
    rows,
    totalRows: total?.[0] ?? rows.length,
    totalColumns: total?.[1] ?? rows[0]?.length ?? 0,
  });

  test('opens on the first visible sheet; the hidden one is marked', async () => {
    const read = async () => [
      sheet('Geheim', true, [['x']]),
      sheet('Omzet', false, [
        ['Maand', 'Bedrag'],
        ['2024-03-05', 12.5],
      ]),
    ];
    render(<WorkbookView file={file('a.xlsx')} read={read} />);
    await screen.findByText('05-03-2024');
    screen.getByText('12,5');
    const hiddenTab = screen.getByRole('tab', { name: 'Geheim (verborgen)' });
    expect(hiddenTab.getAttribute('title')).toBe('Verborgen werkblad');
    expect(screen.getByRole('tab', { name: 'Omzet' }).getAttribute('aria-selected')).toBe('true');
    fireEvent.mouseDown(hiddenTab);
    screen.getByText('x');
  });

  test('a cut sheet says how much it has, with Dutch grouping; an error shows its text', async () => {
    const rows = Array.from({ length: 2000 }, (_, i) => [i, 'a']);
    expect(truncationNote(sheet('Blad1', false, rows, [2500, 2]))).toBe(
      'Voorbeeld van de eerste 2.000 rijen en 2 kolommen; het werkblad heeft er 2.500 en 2.',
    );
    expect(truncationNote(sheet('Blad1', false, rows.slice(0, 3)))).toBeNull();
    render(<WorkbookView file={file('b.xlsx')} read={async () => [sheet('Blad1', false, rows.slice(0, 3), [9, 4])]} />);
    await screen.findByText('Voorbeeld van de eerste 3 rijen en 2 kolommen; het werkblad heeft er 9 en 4.');
    cleanup();
    render(<WorkbookView file={file('c.xlsx')} read={() => Promise.reject('Het werkboek is beschadigd')} />);
    await screen.findByText('Het werkboek is beschadigd');
  });
});

test.each([
  [40, null],
  [41, "Nog 1 pagina's; open het bestand om alles te zien."],
  [100, "Nog 60 pagina's; open het bestand om alles te zien."],
])('a PDF of %i pages: %s', (pages, note) => expect(morePagesText(pages)).toBe(note));

describe('a PDF page that cannot be drawn', () => {
  const brokenPage = {
    getViewport: () => ({ width: 100, height: 140 }),
    render: () => ({ promise: Promise.reject(new Error('Beschadigde inhoud')), cancel() {} }),
  } as unknown as PDFPageProxy;
  test.each([
    [
      'the page cannot be read',
      () => Promise.reject(new Error('Ongeldige paginaverwijzing')),
      'Ongeldige paginaverwijzing',
    ],
    ['the page cannot be drawn', () => Promise.resolve(brokenPage), 'Beschadigde inhoud'],
  ])('says so when %s', async (_, getPage, reason) => {
    const doc = { getPage } as unknown as PDFDocumentProxy;
    render(<PdfPageView document={doc} documentKey="/data/a.pdf|1" page={1} width={100} quality={1} />);
    await screen.findByText(`Pagina 1 kan niet worden getoond: ${reason}`);
  });
});
