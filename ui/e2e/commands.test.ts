// The command palette and the keyboard shortcuts in the running program: every shortcut is pressed
// once and what the user sees afterwards is checked; keys typed into a text field stay text.
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let program: Running;
let browser: Browser;
let page: Page;
let stderr = '';
let downloads: string;

function prepareHome(home: string): void {
  for (const d of ['Bureaublad', 'Downloads/Klanten', 'Documenten', 'Afbeeldingen', '.config']) {
    mkdirSync(join(home, d), { recursive: true });
  }
  writeFileSync(
    join(home, '.config', 'user-dirs.dirs'),
    [
      'XDG_DESKTOP_DIR="$HOME/Bureaublad"',
      'XDG_DOWNLOAD_DIR="$HOME/Downloads"',
      'XDG_DOCUMENTS_DIR="$HOME/Documenten"',
      'XDG_PICTURES_DIR="$HOME/Afbeeldingen"',
      '',
    ].join('\n'),
  );
  for (const f of ['factuur-01.pdf', 'factuur-02.pdf', 'bon.jpg']) writeFileSync(join(home, 'Downloads', f), 'x');
  writeFileSync(join(home, 'Downloads', 'Klanten', 'offerte.pdf'), 'x');
}

const rows = () =>
  page
    .locator('[role=option]')
    .evaluateAll((els) =>
      els
        .sort((a, b) => Number(a.getAttribute('data-index')) - Number(b.getAttribute('data-index')))
        .map((e) => e.firstElementChild?.textContent ?? ''),
    );
const sortedRows = async () => (await rows()).sort();
const list = () => page.getByRole('listbox', { name: 'Bestanden' }).first();
const palette = () => page.getByRole('dialog', { name: 'Opdrachten' });
const toast = (text: string) => page.getByRole('status').filter({ hasText: text });
const focusedLabel = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? null);
const view = () => list().getAttribute('data-view');

async function clickRow(name: string): Promise<void> {
  await page.getByRole('option', { name }).first().click();
}

/** Waits until the toasts are gone, so the next one counted is the next key press's own. */
async function noToasts(): Promise<void> {
  await expect.poll(() => page.getByRole('status').count(), { timeout: 15_000 }).toBe(0);
}

async function atDownloads(): Promise<void> {
  await page.goto(`${program.origin}/?map=${encodeURIComponent(downloads)}`);
  await page.getByRole('option', { name: 'factuur-02.pdf' }).waitFor({ timeout: 30_000 });
}

beforeAll(async () => {
  program = await startProgram({ prepare: prepareHome });
  program.proc.stderr!.on('data', (d: Buffer) => (stderr += d.toString()));
  downloads = join(program.home, 'Downloads');
  browser = await startBrowser();
  page = await openApp(browser, program);
  await page.getByRole('option', { name: 'factuur-02.pdf' }).waitFor({ timeout: 30_000 });
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

describe('the command palette', () => {
  test('Ctrl+K opens it; typing filters; Enter runs the first command; its effect shows', async () => {
    await list().focus();
    await page.keyboard.press('Control+k');
    await expect.poll(() => palette().isVisible()).toBe(true);
    expect(await focusedLabel()).toBe('Opdracht of bestand');
    // Empty: the groups in their order.
    expect(
      await palette()
        .getByRole('group')
        .evaluateAll((gs) => gs.map((g) => g.getAttribute('aria-label'))),
    ).toEqual(['Quick-tools', 'Bestand', 'Status', 'Navigatie', 'Weergave']);
    await page.keyboard.type('map nieuw');
    await expect.poll(() => palette().getByRole('option').first().textContent()).toBe('Nieuwe mapCtrlShiftN');
    await page.keyboard.press('Enter');
    await expect.poll(() => palette().count()).toBe(0);
    const name = page.getByLabel('Nieuwe naam');
    await expect.poll(() => name.inputValue()).toBe('Nieuwe map');
    await name.fill('Archief');
    await name.press('Enter');
    await expect.poll(sortedRows).toContain('Archief');
  });

  test('the bar button opens it; arrows skip disabled commands and wrap; files are found by name', async () => {
    await page.getByTitle('Opdrachten (Ctrl+K)').first().click();
    await page.keyboard.type('factuur');
    const items = palette().getByRole('option');
    await expect.poll(() => items.allTextContents()).toContain(`factuur-01.pdf${await dateOf('factuur-01.pdf')}`);
    const active = () => palette().locator('[data-active]').textContent();
    const first = await active();
    await page.keyboard.press('ArrowUp');
    expect(await active()).toMatch(/^factuur-02\.pdf/);
    await page.keyboard.press('ArrowDown');
    expect(await active()).toBe(first);
    // A file picked in the palette is selected in the list, which gets the focus.
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await expect.poll(focusedLabel).toBe('Bestanden');
    await expect
      .poll(() => page.getByRole('option', { name: 'factuur-02.pdf' }).getAttribute('aria-selected'))
      .toBe('true');
  });

  test('switching the view through the palette; its hint says which is active; Ctrl+K and Escape close it', async () => {
    await page.keyboard.press('Control+k');
    await page.keyboard.type('tegels');
    await expect.poll(() => palette().getByRole('option').first().textContent()).toMatch(/^Weergave: tegels/);
    await page.keyboard.press('Enter');
    await expect.poll(view).toBe('tiles');
    await page.keyboard.press('Control+k');
    await page.keyboard.type('weergave tegels');
    await expect
      .poll(() => palette().getByRole('option').first().textContent())
      .toBe('Weergave: tegelsactiefCtrlShift7');
    await page.keyboard.press('Control+k');
    await expect.poll(() => palette().count()).toBe(0);
    await page.keyboard.press('Control+k');
    await page.keyboard.type('zzqx');
    await expect.poll(() => palette().textContent()).toContain('Geen opdrachten of bestanden gevonden');
    await page.keyboard.press('Escape');
    await expect.poll(() => palette().count()).toBe(0);
    await page.keyboard.press('Control+Shift+Digit6');
    await expect.poll(view).toBe('details');
  });

  test('a disabled command is shown faded with its reason and does not run', async () => {
    await page.keyboard.press('Control+k');
    await page.keyboard.type('filter wissen');
    const item = palette().getByRole('option').first();
    await expect.poll(() => item.textContent()).toBe('Filter wissenEr is geen filter actief');
    expect(await item.getAttribute('aria-disabled')).toBe('true');
    await page.keyboard.press('Escape');
  });

  test('its footer names the focused file, or how many files are selected', async () => {
    await atDownloads();
    await clickRow('factuur-01.pdf');
    const footer = palette().getByText(/^Context: /);
    await page.keyboard.press('Control+k');
    await expect.poll(() => footer.textContent()).toBe('Context: factuur-01.pdf');
    await page.keyboard.press('Escape');
    await page
      .getByRole('option', { name: 'factuur-02.pdf' })
      .first()
      .click({ modifiers: ['Control'] });
    await page.keyboard.press('Control+k');
    await expect.poll(() => footer.textContent()).toBe('Context: 2 bestanden geselecteerd');
    await page.keyboard.press('Escape');
  });
});

async function dateOf(name: string): Promise<string> {
  const { mtime } = await import('node:fs').then((fs) => fs.statSync(join(downloads, name)));
  const p = (n: number) => String(n).padStart(2, '0');
  return `${p(mtime.getDate())}-${p(mtime.getMonth() + 1)}-${mtime.getFullYear()}`;
}

interface Step {
  keys: string;
  /** Where the key is pressed: in the file list (default) or the filter field. */
  where?: 'list' | 'filter';
  before?: () => Promise<void>;
  check: () => Promise<void>;
}

// Each shortcut pressed once, in an order where each step starts from what the one before left.
const steps: [string, Step][] = [
  [
    'Ctrl+F focuses the filter',
    { keys: 'Control+f', check: async () => expect.poll(focusedLabel).toBe('Bestanden filteren') },
  ],
  ['"/" focuses the filter', { keys: '/', check: async () => expect.poll(focusedLabel).toBe('Bestanden filteren') }],
  [
    'Ctrl+B collapses the side bar, again expands it',
    {
      keys: 'Control+b',
      check: async () => {
        await expect.poll(() => page.getByRole('button', { name: 'Zijbalk uitklappen' }).count()).toBe(1);
        await page.keyboard.press('Control+b');
        await expect.poll(() => page.getByRole('button', { name: 'Zijbalk inklappen' }).count()).toBe(1);
      },
    },
  ],
  [
    'Alt+P closes the preview, again opens it',
    {
      keys: 'Alt+p',
      check: async () => {
        const preview = page.getByRole('complementary', { name: 'Voorbeeld en quick-tools' });
        await expect.poll(() => preview.count()).toBe(0);
        await page.keyboard.press('Alt+p');
        await expect.poll(() => preview.count()).toBe(1);
      },
    },
  ],
  [
    'Ctrl+C copies the focused file',
    {
      keys: 'Control+c',
      before: () => clickRow('factuur-01.pdf'),
      check: async () => expect.poll(() => toast('Bestand gekopieerd').count()).toBe(1),
    },
  ],
  [
    'Ctrl+V pastes it beside itself',
    {
      keys: 'Control+v',
      check: async () => expect.poll(sortedRows).toContain('factuur-01 (2).pdf'),
    },
  ],
  [
    'Ctrl+X cuts the focused file',
    {
      keys: 'Control+x',
      before: () => clickRow('factuur-01 (2).pdf'),
      check: async () => expect.poll(() => toast('Bestand geknipt').count()).toBe(1),
    },
  ],
  [
    'Shift+? shows the shortcuts overview',
    {
      keys: 'Shift+?',
      check: async () => {
        const overview = page.getByRole('dialog', { name: 'Sneltoetsen' });
        await expect
          .poll(() => overview.getByRole('region', { name: 'Bestandslijst' }).textContent())
          .toContain('SpatieSelectie aan/uit');
        expect(await overview.getByRole('region', { name: 'Weergave' }).textContent()).toContain(
          'CtrlKOpdrachten zoeken',
        );
        await overview.getByRole('button', { name: 'Sluiten' }).click();
        await expect.poll(() => overview.count()).toBe(0);
      },
    },
  ],
  [
    'Enter opens the focused folder',
    {
      keys: 'Enter',
      before: () => clickRow('Klanten'),
      check: async () => expect.poll(rows).toEqual(['offerte.pdf']),
    },
  ],
  ['Alt+Left goes back', { keys: 'Alt+ArrowLeft', check: async () => expect.poll(sortedRows).toContain('Klanten') }],
  ['Alt+Right goes forward', { keys: 'Alt+ArrowRight', check: async () => expect.poll(rows).toEqual(['offerte.pdf']) }],
  ['Backspace goes up', { keys: 'Backspace', check: async () => expect.poll(sortedRows).toContain('Klanten') }],
  [
    'Alt+Up goes up',
    {
      keys: 'Alt+ArrowUp',
      check: async () => expect.poll(rows).toContain('Downloads'),
    },
  ],
  [
    'Alt+2 opens the second side-bar entry',
    {
      keys: 'Alt+2',
      check: async () => expect.poll(sortedRows).toContain('factuur-02.pdf'),
    },
  ],
  [
    'F5 shows a file made outside',
    {
      keys: 'F5',
      before: async () => writeFileSync(join(downloads, 'nieuw.pdf'), 'x'),
      check: async () => expect.poll(sortedRows).toContain('nieuw.pdf'),
    },
  ],
  [
    'Ctrl+L edits the address',
    {
      keys: 'Control+l',
      check: async () => {
        await expect.poll(() => page.getByLabel('Adres').inputValue()).toBe(downloads);
        await page.keyboard.press('Escape');
      },
    },
  ],
  [
    'Ctrl+D adds the folder shown to the favourites',
    {
      keys: 'Control+d',
      before: async () => {
        await clickRow('bon.jpg');
        await noToasts();
      },
      check: async () => expect.poll(() => toast('Toegevoegd aan favorieten').count()).toBe(1),
    },
  ],
  [
    '2 marks the focused file',
    {
      keys: '2',
      before: async () => {
        await clickRow('bon.jpg');
        await noToasts();
      },
      check: async () => expect.poll(() => toast('Vraag klant').textContent()).toContain('bon.jpg'),
    },
  ],
  [
    '0 clears its status',
    {
      keys: '0',
      before: async () => {
        await clickRow('bon.jpg');
        await noToasts();
      },
      check: async () => expect.poll(() => toast('Status gewist').textContent()).toContain('bon.jpg'),
    },
  ],
  [
    'Ctrl+A selects all',
    {
      keys: 'Control+a',
      check: async () =>
        expect
          .poll(() => page.getByTestId('selection-bar').textContent())
          .toContain(`${(await rows()).length} bestanden geselecteerd`),
    },
  ],
  [
    'Ctrl+Shift+C copies the path',
    {
      keys: 'Control+Shift+c',
      before: async () => {
        await clickRow('bon.jpg');
        await noToasts();
      },
      check: async () => expect.poll(() => toast('Pad gekopieerd').textContent()).toContain(join(downloads, 'bon.jpg')),
    },
  ],
  [
    'Ctrl+Shift+N makes a new folder to name',
    {
      keys: 'Control+Shift+n',
      check: async () => {
        const name = page.getByLabel('Nieuwe naam');
        await expect.poll(() => name.inputValue()).toBe('Nieuwe map');
        await name.press('Enter');
        await expect.poll(sortedRows).toContain('Nieuwe map');
      },
    },
  ],
  [
    'F2 renames',
    {
      keys: 'F2',
      before: () => clickRow('nieuw.pdf'),
      check: async () => {
        const name = page.getByLabel('Nieuwe naam');
        await expect.poll(() => name.inputValue()).toBe('nieuw.pdf');
        await name.fill('hernoemd.pdf');
        await name.press('Enter');
        await expect.poll(sortedRows).toContain('hernoemd.pdf');
      },
    },
  ],
  [
    'Delete moves to the trash',
    {
      keys: 'Delete',
      before: () => clickRow('hernoemd.pdf'),
      check: async () => expect.poll(() => toast('"hernoemd.pdf" verwijderd').count()).toBe(1),
    },
  ],
  [
    'Ctrl+Shift+G shows the data columns in the details view',
    {
      keys: 'Control+Shift+g',
      before: () => page.keyboard.press('Control+Shift+Digit5'),
      check: async () => {
        await expect.poll(view).toBe('details');
        await expect
          .poll(() =>
            page.getByRole('button', { name: 'Gegevenskolommen verbergen' }).first().getAttribute('aria-pressed'),
          )
          .toBe('true');
        await page.keyboard.press('Control+Shift+g');
      },
    },
  ],
  ...['xl-icons', 'large-icons', 'icons', 'small-icons', 'list', 'details', 'tiles'].map((mode, i): [string, Step] => [
    `Ctrl+Shift+${i + 1} shows ${mode}`,
    { keys: `Control+Shift+Digit${i + 1}`, check: async () => expect.poll(view).toBe(mode) },
  ]),
  [
    'Ctrl+N opens a new window',
    {
      keys: 'Control+n',
      check: async () => expect.poll(() => /^Orvalde: venster-\d+ /m.test(stderr), { timeout: 20_000 }).toBe(true),
    },
  ],
];

describe('every shortcut', () => {
  beforeAll(atDownloads);

  test.each(steps)('%s', async (_name, step) => {
    await step.before?.();
    if (step.where === 'filter') await page.getByLabel('Bestanden filteren').first().focus();
    else if ((await focusedLabel()) !== 'Bestanden') await list().focus();
    await page.keyboard.press(step.keys);
    await step.check();
  });
});

describe('tabs and two panes', () => {
  const tabs = () => page.getByRole('tablist', { name: 'Tabbladen' }).first().getByRole('tab');
  const selectedTab = () => page.getByRole('tab', { selected: true }).first().textContent();

  async function paletteRun(query: string): Promise<void> {
    await page.keyboard.press('Control+k');
    await page.keyboard.type(query);
    await page.keyboard.press('Enter');
    await expect.poll(() => palette().count()).toBe(0);
  }

  test('Ctrl+T, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+W work once tabs are on', async () => {
    await atDownloads();
    await list().focus();
    await page.keyboard.press('Control+t');
    await expect.poll(() => toast('Zet tabbladen aan in Instellingen > Weergave').count()).toBe(1);
    await paletteRun('tabbladen aanzetten');
    await expect.poll(() => tabs().count()).toBe(1);
    await clickRow('Klanten');
    await page.keyboard.press('Control+t');
    await expect.poll(() => tabs().allTextContents()).toEqual(['Downloads', 'Klanten']);
    await expect.poll(selectedTab).toBe('Klanten');
    await list().focus();
    await page.keyboard.press('Control+Tab');
    await expect.poll(selectedTab).toBe('Downloads');
    await page.keyboard.press('Control+Shift+Tab');
    await expect.poll(selectedTab).toBe('Klanten');
    await page.keyboard.press('Control+w');
    await expect.poll(() => tabs().allTextContents()).toEqual(['Downloads']);
  });

  test('F6 moves to the other pane once two panes are on', async () => {
    await paletteRun('twee panelen');
    const right = page.getByRole('region', { name: 'Rechterpaneel' });
    await expect.poll(() => right.count()).toBe(1);
    await list().focus();
    await page.keyboard.press('F6');
    await expect.poll(() => right.getAttribute('data-active')).toBe('true');
    await paletteRun('één paneel');
    await expect.poll(() => right.count()).toBe(0);
  });
});

describe('text fields keep their keys', () => {
  test('"/", digits, Ctrl+A and Delete typed in the filter are text, not shortcuts', async () => {
    await atDownloads();
    const filter = page.getByLabel('Bestanden filteren').first();
    await filter.focus();
    await page.keyboard.type('f/1');
    expect(await filter.inputValue()).toBe('f/1');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Delete');
    expect(await filter.inputValue()).toBe('');
    expect(await page.getByRole('dialog').count()).toBe(0);
    await expect.poll(() => page.getByRole('option', { name: 'factuur-02.pdf' }).count()).toBe(1);
    // Keys with Ctrl still work there.
    await page.keyboard.press('Control+k');
    await expect.poll(() => palette().isVisible()).toBe(true);
    await page.keyboard.press('Escape');
  });
});

describe('conversions from the palette', () => {
  test('a selected MT940 statement becomes a CAMT.053 file beside it', async () => {
    const source = join(__dirname, '..', '..', 'tests', 'bookkeeping', 'bank', 'data', 'statement.sta');
    copyFileSync(source, join(downloads, 'afschrift.sta'));
    await atDownloads();
    await clickRow('afschrift.sta');
    await page.keyboard.press('Control+k');
    await page.keyboard.type('camt');
    await expect.poll(() => palette().getByRole('option').first().textContent()).toBe('Converteer naar CAMT.053');
    await page.keyboard.press('Enter');
    await expect.poll(() => palette().count()).toBe(0);
    const made = page.getByRole('option').filter({ hasText: /afschrift.*\.xml/ });
    await expect.poll(() => made.count(), { timeout: 30_000 }).toBe(1);
  });
});

describe('quick tools by key and from the palette', () => {
  // Not by its role: a closed panel is hidden from the accessibility tree.
  const panel = () => page.locator('aside[aria-label="Voorbeeld en quick-tools"]');

  test('Alt+V opens the closed preview on the Valuta tab with its amount focused', async () => {
    mkdirSync(shots, { recursive: true });
    await atDownloads();
    await clickRow('factuur-02.pdf');
    if ((await panel().getAttribute('aria-hidden')) !== 'true') await page.keyboard.press('Alt+p');
    await expect.poll(() => panel().getAttribute('aria-hidden')).toBe('true');
    await page.keyboard.press('Alt+v');
    await expect.poll(() => panel().getByRole('tab', { name: 'Valuta' }).getAttribute('aria-selected')).toBe('true');
    await expect.poll(focusedLabel).toBe('Bedrag');
    const amount = panel().getByLabel('Bedrag');
    expect(await amount.inputValue()).toBe('100,00');
    // The amount is selected, so typing replaces it.
    await page.keyboard.type('250');
    expect(await amount.inputValue()).toBe('250');
    await panel().screenshot({ path: join(shots, 'commands-currency.png') });
  });

  test('the palette searches the transactions of the statement shown, and only then', async () => {
    const source = join(__dirname, '..', '..', 'tests', 'bookkeeping', 'bank', 'data', 'statement.sta');
    copyFileSync(source, join(downloads, 'rekening.sta'));
    await atDownloads();
    await clickRow('factuur-02.pdf');
    const first = palette().getByRole('option').first();
    await page.keyboard.press('Control+k');
    await page.keyboard.type('banktransacties');
    await expect
      .poll(() => first.textContent())
      .toBe('Zoek in banktransactiesSelecteer een MT940- of CAMT.053-bestand');
    expect(await first.getAttribute('aria-disabled')).toBe('true');
    await page.keyboard.press('Escape');

    await clickRow('rekening.sta');
    const search = panel().getByRole('searchbox', { name: 'Transacties doorzoeken' });
    await search.waitFor({ timeout: 30_000 });
    await page.keyboard.press('Control+k');
    await page.keyboard.type('banktransacties');
    await expect.poll(() => first.textContent()).toBe('Zoek in banktransacties');
    await page.keyboard.press('Enter');
    await expect.poll(() => palette().count()).toBe(0);
    await expect.poll(focusedLabel).toBe('Transacties doorzoeken');
    await page.keyboard.type('geen-enkele-transactie');
    await expect
      .poll(() => panel().getByRole('list', { name: 'Transacties' }).textContent())
      .toBe('Geen transacties gevonden.');
    await page.screenshot({ path: join(shots, 'commands-search-transactions.png') });
    await page.keyboard.press('Escape');
  });
});
