import { afterEach, describe, expect, test, vi } from 'vitest';
import { favoriteTargetOf } from './commandList';
import { READING_NOTICE_MS } from '../../documents/documentCommands';
import {
  buildCommandList,
  commandState,
  fileAt,
  folderAt,
  windowCommands,
  type CommandState,
  type WindowTestState,
} from './testState';
import type { DocumentFields } from '../../model/documentFields';
import { READING_TEXT, settledReading, type DocumentReading } from '../../documents/pipeline/documentReading';

const demo = fileAt('/x', { id: 'demo:inkoop/factuur.pdf', path: undefined, name: 'factuur.pdf' });
const drive = { ...folderAt('/'), kind: 'drive' as const, name: 'Systeem' };

function pick(over: WindowTestState, id: string) {
  const c = windowCommands(over).find((x) => x.id === id);
  if (!c) return null;
  return { label: c.label, reason: c.disabledReason, hint: c.hint, hidden: c.hidden };
}

describe('labels and disabled reasons follow the state', () => {
  test.each([
    [
      'only a demo file: no clipboard',
      { selection: [demo], focused: demo },
      'copy-files',
      'Kopieer bestand naar klembord',
      'Alleen voor bestanden op schijf',
    ],
    ['nothing focused', { focused: null, selection: [] }, 'copy-path', 'Kopieer pad', 'Geen bestand geselecteerd'],
    [
      'a folder: open-with',
      { focused: folderAt('/d/Klanten'), selection: [folderAt('/d/Klanten')] },
      'open-with',
      'Openen met andere app…',
      'Dit is een map',
    ],
    ['a folder: open', { focused: folderAt('/d/Klanten') }, 'open', 'Map openen', undefined],
    ['a file: open', {}, 'open', 'Openen in standaardprogramma', undefined],
    [
      'three disk files',
      { selection: [fileAt('/d/a'), fileAt('/d/b'), fileAt('/d/c')] },
      'cut-files',
      'Knip 3 bestanden',
      undefined,
    ],
    [
      'two with a drive: delete',
      { selection: [fileAt('/d/a'), fileAt('/d/b'), drive] },
      'delete',
      '2 items verwijderen',
      undefined,
    ],
    [
      'only a drive: delete',
      { focused: drive, selection: [drive] },
      'delete',
      'Verwijderen',
      'Stations kunnen niet worden verwijderd',
    ],
    [
      'a drive: rename',
      { focused: drive, selection: [drive] },
      'rename',
      'Naam wijzigen',
      'De naam van een station kan hier niet worden gewijzigd',
    ],
    [
      'only folders: rename with a template',
      { selection: [folderAt('/d/Klanten')] },
      'rename-template',
      'Hernoemen met sjabloon…',
      'Selecteer eerst een of meer bestanden (Ctrl+A voor de hele map)',
    ],
    [
      'three documents and a folder: rename with a template',
      { selection: [fileAt('/d/a'), fileAt('/d/b'), folderAt('/d/k'), fileAt('/d/c')] },
      'rename-template',
      '3 bestanden hernoemen met sjabloon…',
      undefined,
    ],
    [
      'two archives',
      { selection: [fileAt('/d/a.zip'), fileAt('/d/b.7z'), fileAt('/d/c.pdf')] },
      'extract',
      '2 archieven uitpakken…',
      undefined,
    ],
    ['no archive', {}, 'extract', 'Uitpakken…', 'Selecteer eerst een ZIP-, RAR-, 7z-, TAR- of GZ-bestand'],
    ['a file: currency', {}, 'currency', 'Valuta omrekenen naar EUR', undefined],
    [
      'a folder: currency',
      { focused: folderAt('/d/k'), selection: [folderAt('/d/k')] },
      'currency',
      'Valuta omrekenen naar EUR',
      'Dit is een map',
    ],
    [
      'nothing focused: currency',
      { focused: null, selection: [] },
      'currency',
      'Valuta omrekenen naar EUR',
      'Geen bestand geselecteerd',
    ],
    [
      'no statement: search the transactions',
      {},
      'search-transactions',
      'Zoek in banktransacties',
      'Selecteer een MT940- of CAMT.053-bestand',
    ],
    [
      'a statement: search the transactions',
      { statementShown: true },
      'search-transactions',
      'Zoek in banktransacties',
      undefined,
    ],
    [
      'the drive list: new folder',
      { location: 'pc:' },
      'new-folder',
      'Nieuwe map',
      'Hier kan geen map worden gemaakt (Deze pc of de demo-administratie)',
    ],
    [
      'the demo: paste',
      { location: 'demo:inkoop' },
      'paste-files',
      'Plakken in deze map',
      'Open eerst een map om in te plakken',
    ],
    [
      'folders only: status',
      { selection: [folderAt('/d/k')] },
      'status-vraag',
      'Markeer als vraag klant',
      'Selecteer een of meer bestanden (geen mappen)',
    ],
    ['no history', { canGoBack: false }, 'back', 'Terug', 'Geen vorige map'],
    ['the top', { canGoUp: false }, 'up', 'Naar bovenliggende map', 'Dit is het hoogste niveau'],
    ['no filter', {}, 'clear-filter', 'Filter wissen', 'Er is geen filter actief'],
    [
      'a favourite',
      { favoriteTarget: { location: '/d', label: 'Klanten', isFavorite: true, marking: null } },
      'favorite',
      '"Klanten" verwijderen uit favorieten',
      undefined,
    ],
    ['no favourite target', { favoriteTarget: null }, 'favorite', 'Toevoegen aan favorieten', 'Kies een map'],
    ['no marking of its own', {}, 'mark-geen', 'Markering van "d" verwijderen', 'Deze map heeft geen eigen markering'],
    ['no target to mark', { favoriteTarget: null }, 'mark-debiteuren', 'Map markeren als debiteuren', 'Kies een map'],
    [
      'tabs off: new tab',
      { tabs: { on: false, count: 1 } },
      'new-tab',
      'Nieuw tabblad',
      'Zet tabbladen aan in Instellingen > Weergave',
    ],
    ['one tab', { tabs: { on: true, count: 1 } }, 'close-tab', 'Tabblad sluiten', 'Het laatste tabblad blijft open'],
    ['one tab: cycling', { tabs: { on: true, count: 1 } }, 'next-tab', 'Volgend tabblad', 'Er is maar één tabblad'],
    [
      'a focused folder: new tab',
      { focused: folderAt('/d/Klanten') },
      'new-tab',
      'Open Klanten in een nieuw tabblad',
      undefined,
    ],
    [
      'one pane',
      { dual: { on: false, otherLocation: null } },
      'other-pane',
      'Naar het andere paneel',
      'Zet twee panelen aan in Instellingen > Weergave',
    ],
    [
      'the other pane shows nothing',
      { dual: { on: true, otherLocation: null } },
      'copy-to-other-pane',
      'Kopiëren naar het andere paneel',
      'Het andere paneel heeft geen map open',
    ],
    [
      'only a drive to transfer',
      { selection: [drive] },
      'move-to-other-pane',
      'Verplaatsen naar het andere paneel',
      'Geen bestanden geselecteerd',
    ],
    ['a collapsed side bar', { sidebarCollapsed: true }, 'toggle-sidebar', 'Zijbalk uitklappen', undefined],
    ['two panes on', {}, 'toggle-dual-pane', 'Eén paneel', undefined],
    [
      'no statement in the preview',
      {},
      'reconcile',
      'Afletteren…',
      'Open eerst een bankafschrift (MT940 of CAMT.053) in het voorbeeld',
    ],
    ['a statement in the preview', { statementShown: true }, 'reconcile', 'Afletteren…', undefined],
    ['one document for the VAT totals', {}, 'vat-totals', 'Btw berekenen', undefined],
    [
      'several documents for the VAT totals',
      { selection: [fileAt('/d/a.pdf'), fileAt('/d/b.pdf')] },
      'vat-totals',
      'Btw berekenen (2 bestanden)',
      undefined,
    ],
    [
      'a folder for the VAT totals',
      { selection: [fileAt('/d/a.pdf'), folderAt('/d/Klanten')] },
      'vat-totals',
      'Btw berekenen (met submappen)',
      undefined,
    ],
    [
      'nothing for the VAT totals',
      { focused: null, selection: [drive] },
      'vat-totals',
      'Btw berekenen',
      'Selecteer eerst facturen, bonnen of mappen (Ctrl+A voor de hele map)',
    ],
  ] as [string, WindowTestState, string, string, string | undefined][])('%s', (_n, over, id, label, reason) => {
    expect(pick(over, id)).toMatchObject({ label, reason });
  });

  test.each([
    ['next-tab while tabs are off', { tabs: { on: false, count: 1 } }, 'next-tab', true],
    ['next-tab while tabs are on', {}, 'next-tab', false],
    ['transfers with one pane', { dual: { on: false, otherLocation: null } }, 'move-to-other-pane', true],
    ['the palette always', {}, 'palette', true],
  ] as [string, Partial<CommandState>, string, boolean][])('hidden: %s', (_n, over, id, hidden) => {
    expect(!!pick(over, id)?.hidden).toBe(hidden);
  });

  test('hints: the sort direction, the active view and theme, the file count, the other pane', () => {
    expect(pick({ sort: { key: 'size', direction: 'desc' } }, 'sort-size')?.hint).toBe('aflopend');
    expect(pick({}, 'sort-size')?.hint).toBeUndefined();
    expect(pick({ view: 'tiles' }, 'view-tiles')).toMatchObject({ label: 'Weergave: tegels', hint: 'actief' });
    expect(pick({ theme: 'dark' }, 'theme-dark')?.hint).toBe('actief');
    expect(pick({ selection: [fileAt('/d/a'), fileAt('/d/b')] }, 'status-geboekt')?.hint).toBe('2 bestanden');
    expect(
      pick(
        { favoriteTarget: { location: '/d', label: 'd', isFavorite: false, marking: 'crediteuren' } },
        'mark-crediteuren',
      )?.hint,
    ).toBe('actief');
    expect(pick({}, 'mark-debiteuren')?.hint).toBe('verkoopfacturen');
    expect(pick({}, 'copy-to-other-pane')?.hint).toBe('/e');
  });

  test('the side-bar entries get Alt and a digit, the tenth Alt+0, the eleventh none', () => {
    const sidebarEntries = Array.from({ length: 11 }, (_, i) => ({ id: `e${i}`, label: `E${i}`, location: `/e${i}` }));
    const go = buildCommandList(commandState({ sidebarEntries })).filter((c) => c.id.startsWith('go-'));
    expect(go.map((c) => c.hotkeys?.[0]?.key ?? null)).toEqual([
      '1',
      '2',
      '3',
      '4',
      '5',
      '6',
      '7',
      '8',
      '9',
      '0',
      null,
    ]);
    expect(go[0]).toMatchObject({ label: 'Ga naar E0', keywords: ['/e0'] });
  });

  test('a command acts on what its state named', () => {
    const log: string[] = [];
    const selection = [fileAt('/d/a.pdf'), folderAt('/d/k'), fileAt('/d/b.pdf')];
    const list = buildCommandList(commandState({ selection }, log));
    for (const id of ['status-geboekt', 'copy-name', 'new-tab', 'currency']) list.find((c) => c.id === id)!.run();
    expect(log).toEqual([
      'setStatus "geboekt" ' + JSON.stringify([selection[0], selection[2]]),
      'copyText "a.pdf" "Bestandsnaam"',
      'newTab "/d"',
      'currency',
    ]);
  });
});

describe('the copy commands of the recognised data', () => {
  const fields: DocumentFields = {
    source: 'pdf-tekst',
    isStatement: false,
    iban: 'NL91ABNA0417164300',
    totalAmount: 1234.5,
    currency: 'USD',
    invoiceNumber: '2025-0142',
    documentDate: '2025-03-05',
  } as DocumentFields;
  const read = (f: DocumentFields | null): DocumentReading =>
    settledReading({ state: f ? 'gelezen' : 'leeg', fields: f });
  test.each([
    ['copy-iban', 'NL91 ABNA 0417 1643 00', 'copyText "NL91ABNA0417164300" "IBAN"'],
    ['copy-amount', 'US$\u00a01.234,50', 'copyText "1234,50" "Bedrag"'],
    ['copy-invoice-number', '2025-0142', 'copyText "2025-0142" "Factuurnummer"'],
    ['copy-date', '05-03-2025', 'copyText "05-03-2025" "Datum"'],
  ])('%s shows %j and copies the plain value', (id, hint, logged) => {
    const log: string[] = [];
    const c = buildCommandList(commandState({ reading: read(fields) }, log)).find((x) => x.id === id)!;
    expect([c.hint, c.disabledReason]).toEqual([hint, undefined]);
    c.run();
    expect(log).toEqual([logged]);
  });

  test.each([
    ['nothing focused', { focused: null, reading: read(fields) }, 'copy-iban', 'Geen bestand geselecteerd'],
    ['a folder, even with data', { focused: folderAt('/d/k'), reading: read(fields) }, 'copy-amount', 'Dit is een map'],
    ['nothing recognised', { reading: read(null) }, 'copy-iban', 'Geen IBAN gevonden in dit document'],
    ['no total', { reading: read({ ...fields, totalAmount: undefined }) }, 'copy-amount', 'Geen bedrag herkend'],
    [
      'no number',
      { reading: read({ ...fields, invoiceNumber: undefined }) },
      'copy-invoice-number',
      'Geen factuurnummer herkend',
    ],
    ['no date', { reading: read({ ...fields, documentDate: undefined }) }, 'copy-date', 'Geen datum herkend'],
    [
      'a failed reading',
      { reading: settledReading({ state: 'mislukt', fields: null, error: 'beschadigde PDF' }) },
      'copy-iban',
      'Dit bestand kon niet worden gelezen: beschadigde PDF',
    ],
  ] as [string, Partial<CommandState>, string, string][])('%s: %s is disabled', (_n, over, id, reason) => {
    expect(pick(over, id)?.reason).toBe(reason);
  });

  test('the currency converter shows a foreign total as its hint, and nothing for euros', () => {
    expect(pick({ reading: read(fields) }, 'currency')?.hint).toBe('US$\u00a01.234,50');
    expect(pick({ reading: read({ ...fields, currency: 'EUR' }) }, 'currency')?.hint).toBeUndefined();
    expect(pick({}, 'currency')?.hint).toBeUndefined();
  });

  test('a total of zero is still a total; the quick tools fold and unfold', () => {
    expect(pick({ reading: read({ ...fields, totalAmount: 0 }) }, 'copy-amount')?.reason).toBeUndefined();
    expect(pick({ toolsOpen: true }, 'toggle-tools')?.label).toBe('Quick-tools invouwen');
    expect(pick({ toolsOpen: false }, 'toggle-tools')?.label).toBe('Quick-tools uitvouwen');
  });
});

describe('a copy key while the file is still being read', () => {
  afterEach(() => vi.useRealTimers());
  const fields = { currency: 'EUR', iban: 'NL91ABNA0417164300' } as DocumentFields;
  function reading() {
    let end!: (r: DocumentReading) => void;
    const ended = new Promise<DocumentReading>((r) => (end = r));
    const r: DocumentReading = { state: 'bezig', fields: null, whenRead: () => ended };
    return { r, end };
  }
  const flush = () => new Promise((r) => setTimeout(r, 0));

  test('is not disabled: the palette says it is being read', () => {
    const { r } = reading();
    expect(pick({ reading: r }, 'copy-iban')).toMatchObject({ reason: undefined, hint: READING_TEXT });
    expect(pick({ reading: r }, 'copy-date')).toMatchObject({ reason: undefined, hint: READING_TEXT });
  });

  test.each<[string, DocumentReading, string[]]>([
    [
      'copies the value once it is read',
      settledReading({ state: 'gelezen', fields }),
      ['copyText "NL91ABNA0417164300" "IBAN"'],
    ],
    [
      'says it is missing only when the reading ended without it',
      settledReading({ state: 'leeg', fields: null }),
      ['notify "Geen IBAN gevonden in dit document"'],
    ],
  ])('%s', async (_name, ended, logged) => {
    const { r, end } = reading();
    const log: string[] = [];
    buildCommandList(commandState({ reading: r }, log))
      .find((c) => c.id === 'copy-iban')!
      .run();
    await flush();
    expect(log).toEqual([]);
    end(ended);
    await flush();
    expect(log).toEqual(logged);
  });

  test('a slow reading is announced before the value comes', async () => {
    vi.useFakeTimers();
    const { r, end } = reading();
    const log: string[] = [];
    buildCommandList(commandState({ reading: r }, log))
      .find((c) => c.id === 'copy-iban')!
      .run();
    await vi.advanceTimersByTimeAsync(READING_NOTICE_MS);
    expect(log).toEqual([`notify "${READING_TEXT}"`]);
    end(settledReading({ state: 'gelezen', fields }));
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual([`notify "${READING_TEXT}"`, 'copyText "NL91ABNA0417164300" "IBAN"']);
  });
});

describe('the conversion commands follow the offers of the selection', () => {
  const photos = [fileAt('/d/a.jpg', { kind: 'image' }), fileAt('/d/b.png', { kind: 'image' })];
  const word = [fileAt('/d/a.docx', { extension: 'docx' }), fileAt('/d/b.xlsx', { extension: 'xlsx' })];
  const sta = [fileAt('/d/a.sta'), fileAt('/d/b.sta')];
  test.each([
    ['two photos', { selection: photos }, 'convert-pdf', 'Converteer 2 afbeeldingen naar PDF', undefined],
    [
      'two Office files',
      { selection: word, offers: [{ target: 'pdf', files: word }] },
      'convert-pdf',
      'Converteer 2 bestanden naar PDF',
      undefined,
    ],
    [
      'nothing for PDF',
      {},
      'convert-pdf',
      'Converteer naar PDF',
      'Selecteer eerst een afbeelding, Word- of Excel-bestand',
    ],
    [
      'two statements',
      { selection: sta, offers: [{ target: 'camt053', files: sta }] },
      'convert-camt053',
      'Converteer 2 bestanden naar CAMT.053',
      undefined,
    ],
    [
      'one statement',
      { offers: [{ target: 'camt053', files: [sta[0]] }] },
      'convert-camt053',
      'Converteer naar CAMT.053',
      undefined,
    ],
    ['no CAMT.053', {}, 'convert-mt940', 'Converteer naar MT940', 'Selecteer eerst een CAMT.053-bankafschrift'],
    [
      'no auditfile',
      {},
      'convert-xaf40',
      'Converteer naar XAF 4.0',
      'Selecteer eerst een auditfile die nog niet XAF 4.0 is',
    ],
    ['no PDF or photo', {}, 'convert-jpg', 'Converteer naar JPG', 'Selecteer eerst een PDF, PNG of HEIC-foto'],
  ] as [string, WindowTestState, string, string, string | undefined][])('%s', (_n, over, id, label, reason) => {
    expect(pick(over, id)).toMatchObject({ label, reason });
  });

  test('photos go to PDF before Office files; a target converts what was offered for it', () => {
    const log: string[] = [];
    const offers = [
      { target: 'pdf' as const, files: [...photos, word[0]] },
      { target: 'camt053' as const, files: sta },
    ];
    const list = buildCommandList(commandState({ selection: [...photos, word[0], ...sta], offers }, log));
    for (const id of ['convert-pdf', 'convert-camt053']) list.find((c) => c.id === id)!.run();
    expect(log).toEqual([`convert "pdf" ${JSON.stringify(photos)}`, `convert "camt053" ${JSON.stringify(sta)}`]);
  });
});

test.each([
  ['the focused folder', folderAt('/a/Klanten'), '/a', '/a/Klanten'],
  ['a focused file: the folder shown', fileAt('/a/x.pdf'), '/a', '/a'],
  ['a focused drive on the drive list: nothing', { ...folderAt('pc:'), kind: 'drive' as const }, 'pc:', null],
  ['nothing focused in the drive list: nothing', null, 'pc:', null],
])('the favourite target: %s', (_name, focused, location, target) => {
  expect(favoriteTargetOf(focused, location)).toBe(target);
});
