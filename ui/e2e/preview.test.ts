// The preview panel against the real program: each kind of file, selected in the list, is drawn in the
// panel, and what the user sees (text or pixels) is checked.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, selectInList, type Running } from './harness';
import { docx, png, textPdf, xlsx } from './files';
import { pdfOfJpegs, pdfOfPage } from './pdfFixtures';

const source = join(__dirname, '..', '..');
const shots = join(source, 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

const ubl = `<?xml version="1.0" encoding="UTF-8"?>
<Invoice>
  <cbc:ID>INV-2026-0007</cbc:ID>
  <cbc:IssueDate>2026-03-05</cbc:IssueDate>
</Invoice>
`;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-preview-'));
  const invoice = [
    'Bakkerij de Graaf B.V.',
    'Factuur 2026-041',
    'Factuurnummer: 2026-041',
    'Factuurdatum: 05-03-2026',
    'Subtotaal 100,00',
    'Btw 21% 21,00',
    'Totaal 121,00',
    'IBAN NL91 ABNA 0417 1643 00',
  ];
  writeFileSync(join(dir, 'factuur.pdf'), textPdf([invoice, ['Pagina twee']]));
  writeFileSync(join(dir, 'foto.png'), png(120, 80));
  writeFileSync(
    join(dir, 'foto-in.pdf'),
    pdfOfJpegs([
      {
        jpeg: jpeg(32, 16, false, (x) => (x < 16 ? [220, 30, 30] : [30, 30, 220]), 'interlace'),
        width: 32,
        height: 16,
        gray: false,
      },
      { jpeg: jpeg(16, 16, true, () => [90]), width: 16, height: 16, gray: true },
    ]),
  );
  writeFileSync(join(dir, 'bron.png'), png(64, 48));
  const heic = spawnSync('heif-enc', ['-q', '90', '-o', join(dir, 'bon.heic'), join(dir, 'bron.png')]);
  expect(heic.status, String(heic.stderr)).toBe(0);
  rmSync(join(dir, 'bron.png'));
  writeFileSync(join(dir, 'brief.docx'), docx(['Geachte heer Jansen,', 'Hierbij de factuur.']));
  writeFileSync(
    join(dir, 'omzet.xlsx'),
    xlsx('Omzet', [
      ['Maand', 'Bedrag'],
      ['Januari', 1234.5],
      ['Februari', -20],
    ]),
  );
  // Windows-1252: "é" is E9 and "€" is 80, neither valid UTF-8 here.
  writeFileSync(
    join(dir, 'kas.csv'),
    Buffer.from([
      ...Buffer.from('Omschrijving;Bedrag\r\nCaf', 'latin1'),
      0xe9,
      ...Buffer.from(' Noord;', 'latin1'),
      0x80,
      ...Buffer.from(' 12,50\r\n', 'latin1'),
    ]),
  );
  writeFileSync(join(dir, 'e-factuur.xml'), ubl);
  writeFileSync(join(dir, 'leeg.txt'), '');
  copyFileSync(join(source, 'tests', 'bookkeeping', 'bank', 'data', 'statement.sta'), join(dir, 'afschrift.sta'));
  // Turned a quarter clockwise and cropped: a red band left of the crop box, a black square in its top left
  // corner and a blue one in its bottom right.
  writeFileSync(
    join(dir, 'gedraaid.pdf'),
    pdfOfPage(
      '/MediaBox [0 0 300 200] /CropBox [60 0 300 200] /Rotate 90',
      '1 0 0 rg 0 0 60 200 re f 0 g 60 120 80 80 re f 0 0 1 rg 220 0 80 80 re f',
    ),
  );
  // Set in embedded Courier New and Arial: drawn in a stand-in font it looks plainly different.
  copyFileSync(join(source, 'ui', 'src', 'vat', '__scored__', 'de_awv1_kostenrechnung.pdf'), join(dir, 'rekening.pdf'));
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const panel = (): Locator => previewPanel(page);

/** A JPEG written by libvips from the pixels `pixel` gives (one grey value or red, green, blue). */
function jpeg(width: number, height: number, gray: boolean, pixel: (x: number) => number[], options = ''): Buffer {
  const raw = Buffer.alloc(width * height * (gray ? 1 : 3));
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) raw.set(pixel(x), (y * width + x) * (gray ? 1 : 3));
  const source = join(dir, `bron.${gray ? 'pgm' : 'ppm'}`);
  const target = join(dir, 'bron.jpg');
  writeFileSync(source, Buffer.concat([Buffer.from(`P${gray ? 5 : 6}\n${width} ${height}\n255\n`), raw]));
  const made = spawnSync('vips', ['copy', source, `${target}[Q=95${options ? `,${options}` : ''}]`]);
  if (made.status !== 0) throw new Error(`vips: ${made.stderr}`);
  const bytes = readFileSync(target);
  rmSync(source);
  rmSync(target);
  return bytes;
}

async function select(name: string): Promise<void> {
  await selectInList(page, name);
}

/** The colour at a point of the first image in the panel, as the page drew it. */
function imagePixel(xFraction: number, yFraction: number): Promise<number[]> {
  return panel()
    .locator('img')
    .first()
    .evaluate(
      async (img: HTMLImageElement, [fx, fy]) => {
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.naturalWidth;
        c.height = img.naturalHeight;
        const g = c.getContext('2d')!;
        g.drawImage(img, 0, 0);
        return Array.from(g.getImageData(Math.floor(c.width * fx), Math.floor(c.height * fy), 1, 1).data);
      },
      [xFraction, yFraction],
    );
}

describe('the preview panel', () => {
  test('a PDF shows its pages with selectable text and ink on the canvas', async () => {
    await select('factuur.pdf');
    await expect
      .poll(() => panel().locator('.textLayer').first().textContent(), { timeout: 20_000 })
      .toContain('Factuur 2026-041');
    await expect.poll(() => panel().locator('[data-page]').count()).toBe(2);
    const inked = await panel()
      .locator('canvas')
      .first()
      .evaluate((c: HTMLCanvasElement) => {
        const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
        let dark = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] < 100 && data[i + 3] > 0) dark++;
        return dark;
      });
    expect(inked).toBeGreaterThan(100);
    // Zoom: the percentage button shows the step and resets it.
    await panel().getByLabel('Inzoomen').click();
    await expect.poll(() => panel().getByTitle('Zoom herstellen').textContent()).toBe('125%');
    await panel().getByTitle('Zoom herstellen').click();
    await expect.poll(() => panel().getByTitle('Zoom herstellen').textContent()).toBe('100%');
  });

  test('a clicked PDF shows the back end drawing of its first page at once, where and as the renderer then draws it', async () => {
    // The renderer's file comes late, so the early drawing is surely what is shown first.
    const late = '**/file/**gedraaid.pdf';
    await page.route(late, async (route) => {
      await new Promise((r) => setTimeout(r, 1500));
      await route.continue();
    });
    // The page's box and its canvas in a grid of colours: k black, w white, r red, b blue, ? between.
    await page.evaluate(() => {
      const look = (box: Element) => {
        const c = box.querySelector('canvas')!;
        const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
        let cells = '';
        for (let y = 0; y < 12; y++)
          for (let x = 0; x < 10; x++) {
            const i = (Math.floor(((y + 0.5) / 12) * c.height) * c.width + Math.floor(((x + 0.5) / 10) * c.width)) * 4;
            const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
            const dark = (v: number) => v < 60;
            const light = (v: number) => v > 200;
            cells +=
              dark(r) && dark(g) && dark(b)
                ? 'k'
                : light(r) && light(g) && light(b)
                  ? 'w'
                  : light(r) && dark(g) && dark(b)
                    ? 'r'
                    : dark(r) && dark(g) && light(b)
                      ? 'b'
                      : '?';
          }
        const { width, height } = box.getBoundingClientRect();
        return { drawn: box.getAttribute('data-drawn'), width, height, cells };
      };
      const w = window as unknown as { odFirstLook?: unknown; odLook: typeof look };
      w.odLook = look;
      delete w.odFirstLook;
      const observer = new MutationObserver(() => {
        const box = document.querySelector('aside [data-page="1"][data-drawn]');
        if (!box) return;
        w.odFirstLook = look(box);
        observer.disconnect();
      });
      observer.observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-drawn'] });
    });
    await select('gedraaid.pdf');
    await panel().locator('[data-page="1"][data-drawn="page"]').waitFor({ timeout: 20_000 });
    await page.unroute(late);
    const [first, last] = (await page.evaluate(() => {
      const w = window as unknown as { odFirstLook: unknown; odLook: (e: Element) => unknown };
      return [w.odFirstLook, w.odLook(document.querySelector('aside [data-page="1"]')!)];
    })) as { drawn: string; width: number; height: number; cells: string }[];
    expect(first.drawn).toBe('bitmap');
    // The same box: nothing moves when the renderer's page takes its place.
    expect([first.width, first.height]).toEqual([last.width, last.height]);
    expect(last.height / last.width).toBeCloseTo(240 / 200, 2);
    // Turned: the black square top right, the blue one bottom left; the red band cropped away.
    const at = (cells: string, x: number, y: number) => cells[y * 10 + x];
    for (const look of [first, last]) {
      expect(at(look.cells, 8, 1)).toBe('k');
      expect(at(look.cells, 1, 10)).toBe('b');
      expect(at(look.cells, 1, 1)).toBe('w');
      expect(look.cells).not.toContain('r');
    }
    const differing = [...first.cells].filter((c, i) => c !== last.cells[i]).length;
    expect(differing, `${first.cells}\n${last.cells}`).toBeLessThanOrEqual(2);
  });

  test('photos inside a PDF are drawn in their own colours: a progressive colour JPEG and a grey one', async () => {
    await select('foto-in.pdf');
    await panel().locator('[data-page="1"][data-drawn]').waitFor({ timeout: 20_000 });
    const canvas = panel().locator('canvas').first();
    for (const [fx, expected] of [
      [0.1, [220, 30, 30]],
      [0.4, [30, 30, 220]],
      [0.75, [90, 90, 90]],
    ] as const) {
      const drawn = await canvas.evaluate((c: HTMLCanvasElement, x) => {
        const data = c.getContext('2d')!.getImageData(Math.floor(c.width * x), Math.floor(c.height / 2), 1, 1).data;
        return Array.from(data.slice(0, 3));
      }, fx);
      drawn.forEach((v, i) => expect(Math.abs(v - expected[i]), `${fx}: ${drawn.join(',')}`).toBeLessThan(16));
    }
  });

  test('the amount highlighter colours the amounts of the PDF in the chosen colour', async () => {
    await select('factuur.pdf');
    await expect
      .poll(() => panel().locator('.textLayer').first().textContent(), { timeout: 20_000 })
      .toContain('121,00');
    // The setting as another window (the settings) stores it.
    const setHighlight = (value: string) =>
      page.evaluate((v) => {
        const key = 'od.displayPrefs';
        const next = JSON.stringify({ ...JSON.parse(localStorage.getItem(key) ?? '{}'), amountHighlight: v });
        localStorage.setItem(key, next);
        window.dispatchEvent(new StorageEvent('storage', { key, newValue: next }));
      }, value);
    await setHighlight('geel');
    await expect
      .poll(() => page.evaluate(() => [...(CSS.highlights.get('od-bedragen') ?? [])].map((r) => r.toString()).sort()))
      .toEqual(['100,00', '121,00', '21,00']);
    // Yellow (#fff066 at alpha 8c over white) behind the total, none on the plain page beside it.
    const span = panel().locator('.textLayer span', { hasText: 'Totaal 121,00' }).first();
    const box = (await span.boundingBox())!;
    const shot = await page.screenshot({
      clip: { x: box.x + box.width - 20, y: box.y, width: 16, height: box.height },
    });
    await page.screenshot({ path: join(shots, 'amount-highlight.png'), clip: box });
    const yellow = await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = document.createElement('canvas');
      [c.width, c.height] = [img.width, img.height];
      const ctx = c.getContext('2d')!;
      ctx.drawImage(img, 0, 0);
      const d = ctx.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 235 && d[i + 1] > 225 && d[i + 2] < 200) n++;
      return n;
    }, shot.toString('base64'));
    expect(yellow).toBeGreaterThan(10);
    await setHighlight('uit');
    await expect.poll(() => page.evaluate(() => CSS.highlights.has('od-bedragen'))).toBe(false);
  });

  test('the data panel shows the invoice fields, and a row puts its value on the clipboard', async () => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: program.origin });
    const fields = panel().locator('[aria-label="Herkende gegevens"]');
    await expect.poll(() => fields.textContent(), { timeout: 20_000 }).toContain('Bakkerij de Graaf B.V.');
    const shown = (await fields.textContent())!.replace(/\u00a0/g, ' ');
    for (const text of [
      'Factuurnummer2026-041',
      'Datum05-03-2026',
      'Totaal incl. btw€ 121,00',
      'NL91 ABNA 0417 1643 00',
    ])
      expect(shown).toContain(text);
    await fields.getByTitle('IBAN kopiëren').click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('NL91ABNA0417164300');
    await page.getByText('IBAN gekopieerd').first().waitFor();
    await fields.getByTitle('Totaal incl. btw kopiëren').click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('121,00');
    await page.screenshot({ path: join(shots, 'preview-pdf-data-panel.png') });
  });

  test('the copy keys put the recognised values on the clipboard; Alt+T folds the quick tools', async () => {
    await select('factuur.pdf');
    const fields = panel().locator('[aria-label="Herkende gegevens"]');
    await expect.poll(() => fields.textContent(), { timeout: 20_000 }).toContain('2026-041');
    const clip = () => page.evaluate(() => navigator.clipboard.readText());
    for (const [key, value] of [
      ['Alt+N', '2026-041'],
      ['Alt+D', '05-03-2026'],
      ['Alt+B', '121,00'],
      ['Alt+I', 'NL91ABNA0417164300'],
    ]) {
      await page.keyboard.press(key);
      await expect.poll(clip).toBe(value);
    }
    await page.keyboard.press('Alt+T');
    await expect.poll(() => fields.count()).toBe(0);
    await page.keyboard.press('Alt+T');
    await expect.poll(() => fields.textContent()).toContain('2026-041');
  });

  test('an image is shown as it is: red on the left, blue on the right', async () => {
    await select('foto.png');
    const left = await imagePixel(0.2, 0.5);
    const right = await imagePixel(0.8, 0.5);
    expect(left[0]).toBeGreaterThan(150);
    expect(right[2]).toBeGreaterThan(150);
    const box = await panel().locator('img').first().boundingBox();
    expect(box!.width).toBeGreaterThan(100);
  });

  test('an image without text offers the OCR selection from the data panel, and Escape ends it', async () => {
    await select('foto.png');
    // The data panel's offer, not the toolbar's button of the same name that shows beside it.
    const start = panel().getByRole('button', { name: /^Tekst selecteren(?! \(OCR\))/ });
    await start.click({ timeout: 30_000 });
    await expect.poll(() => panel().getByLabel('OCR-selectie stoppen').getAttribute('aria-pressed')).toBe('true');
    await expect
      .poll(() => panel().getByRole('status').allTextContents())
      .toContainEqual(expect.stringMatching(/Esc stopt/));
    await page.keyboard.press('Escape');
    await expect.poll(() => panel().getByLabel('Tekst selecteren (OCR)').getAttribute('aria-pressed')).toBe('false');
  });

  test('a HEIC photo is shown through the JPEG the back end makes', async () => {
    await select('bon.heic');
    await expect.poll(() => panel().locator('img').first().getAttribute('src'), { timeout: 20_000 }).toMatch(/^blob:/);
    const left = await imagePixel(0.15, 0.5);
    const right = await imagePixel(0.85, 0.5);
    expect(left[0]).toBeGreaterThan(150);
    expect(right[2]).toBeGreaterThan(150);
  });

  test('a Word document shows its text in the quick view', async () => {
    await select('brief.docx');
    await expect
      .poll(() => panel().locator('.od-word').textContent(), { timeout: 20_000 })
      .toContain('Geachte heer Jansen,');
    await panel().getByText('Snelle weergave: de inhoud, zonder de exacte opmaak').waitFor();
  });

  test('a workbook shows its sheet with Dutch numbers, negative amounts in red', async () => {
    await select('omzet.xlsx');
    const amount = panel().getByText('1234,5', { exact: true });
    await amount.waitFor({ timeout: 20_000 });
    await panel().getByText('Januari', { exact: true }).waitFor();
    const red = await panel()
      .getByText('-20', { exact: true })
      .evaluate((el) => getComputedStyle(el).color);
    expect(red).not.toBe(await amount.evaluate((el) => getComputedStyle(el).color));
  });

  test('a Windows-1252 CSV is a table with its accents and euro sign', async () => {
    await select('kas.csv');
    await panel().getByText('Café Noord', { exact: true }).waitFor();
    await panel().getByText('€ 12,50', { exact: true }).waitFor();
    expect(await panel().locator('thead th').allTextContents()).toEqual(['', 'A', 'B']);
  });

  test('an e-invoice shows its content, a bank statement its transactions', async () => {
    await select('e-factuur.xml');
    await expect.poll(() => panel().locator('pre').textContent()).toContain('<cbc:ID>INV-2026-0007</cbc:ID>');
    await select('afschrift.sta');
    const statement = panel().getByRole('region', { name: 'Bankafschrift' });
    await expect.poll(() => statement.locator('header').textContent()).toContain('NL12 RABO 0123 4567 89');
    expect(await statement.getByRole('list', { name: 'Transacties' }).textContent()).toContain('Bakkerij de Graaf');
  });

  test('an empty text file is shown empty, not as a file that cannot be read', async () => {
    // Its head is asked as a range, which a file of no bytes refuses.
    await select('leeg.txt');
    await expect.poll(() => panel().locator('pre').count()).toBe(1);
    expect(await panel().locator('pre').textContent()).toBe('');
    expect(await panel().innerText()).not.toMatch(/niet lezen|niet worden getoond/);
  });

  test('the panel closes from its header, opens from the toolbar, and keeps a dragged width', async () => {
    await panel().getByLabel('Voorbeeldvenster sluiten').click();
    // Closed, it takes no room and is gone for a reader too.
    const closed = page.locator('aside[aria-label="Voorbeeld en quick-tools"]');
    await expect.poll(async () => (await closed.boundingBox())?.width ?? 0).toBe(0);
    await expect.poll(() => panel().count()).toBe(0);
    await page.getByLabel('Voorbeeldvenster openen').click();
    await expect.poll(async () => Math.round((await panel().boundingBox())?.width ?? 0)).toBe(480);
    const handle = panel().getByRole('separator', { name: 'Breedte voorbeeldvenster' });
    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + 2, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x - 98, box.y + 200, { steps: 5 });
    await page.mouse.up();
    await expect.poll(async () => Math.round((await panel().boundingBox())?.width ?? 0)).toBe(580);
    await handle.press('ArrowRight');
    await expect.poll(async () => Math.round((await panel().boundingBox())?.width ?? 0)).toBe(564);
    expect(await page.evaluate(() => localStorage.getItem('od.previewWidth'))).toBe('564');
  });
});

describe('conversions from the context menu', () => {
  const selectedNames = () =>
    page
      .locator('[role=option][aria-selected=true]')
      .evaluateAll((els) => els.map((e) => e.firstElementChild?.textContent ?? ''));

  async function convertTo(menuLabel: string): Promise<void> {
    await page.locator('[role=option][aria-selected=true]').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Converteren naar' }).click();
    await page.getByRole('menuitem', { name: new RegExp(`^${menuLabel}`) }).click();
  }

  test('two images become one PDF, which is written and selected', async () => {
    await page.locator('[role=option]', { has: page.getByText('foto.png', { exact: true }) }).click();
    await page
      .locator('[role=option]', { has: page.getByText('bon.heic', { exact: true }) })
      .click({ modifiers: ['Control'] });
    await page.locator('[role=option][aria-selected=true]').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Converteren naar' }).click();
    await expect.poll(() => page.getByRole('menuitem', { name: /^PDF/ }).textContent()).toContain('2 bestanden');
    await page.getByRole('menuitem', { name: /^PDF/ }).click();
    await expect
      .poll(selectedNames, { timeout: 30_000 })
      .toEqual([expect.stringMatching(/^Gecombineerd_\d{4}-\d{2}-\d{2}_2-paginas\.pdf$/)]);
    const [name] = await selectedNames();
    const pdf = readFileSync(join(dir, name));
    expect(pdf.subarray(0, 5).toString()).toBe('%PDF-');
    // qpdf, a reader of its own, counts the pages.
    expect(
      spawnSync('qpdf', ['--show-npages', join(dir, name)])
        .stdout.toString()
        .trim(),
    ).toBe('2');
    // The new PDF is previewed: its two pages are drawn.
    await expect.poll(() => panel().locator('[data-page]').count(), { timeout: 20_000 }).toBe(2);
  });

  test('a PDF becomes a JPG drawn in its own fonts, as pdftoppm draws it', async () => {
    await page.locator('[role=option]', { has: page.getByText('rekening.pdf', { exact: true }) }).click();
    await convertTo('JPG');
    await expect.poll(selectedNames, { timeout: 30_000 }).toEqual(['rekening.jpg']);
    // Both in grey at the JPG's size; the mean difference per pixel is about 3 drawn in the PDF's own
    // fonts and about 15 in stand-ins.
    const grey = (file: string) => {
      const b = readFileSync(file);
      const [, w, h] = b
        .toString('latin1', 0, 200)
        .split('\n')
        .filter((l) => !l.startsWith('#'))
        .join(' ')
        .split(/\s+/)
        .map(Number);
      return { w, h, pixels: b.subarray(b.length - w * h) };
    };
    const run = (cmd: string, args: string[]) => expect(spawnSync(cmd, args).status, cmd).toBe(0);
    run('vips', ['colourspace', join(dir, 'rekening.jpg'), join(dir, 'grijs.v'), 'b-w']);
    run('vips', ['extract_band', join(dir, 'grijs.v'), join(dir, 'grijs.pgm'), '0']);
    const ours = grey(join(dir, 'grijs.pgm'));
    const size = ['-scale-to-x', String(ours.w), '-scale-to-y', String(ours.h)];
    run('pdftoppm', [
      '-gray',
      '-singlefile',
      '-f',
      '1',
      '-l',
      '1',
      ...size,
      join(dir, 'rekening.pdf'),
      join(dir, 'peer'),
    ]);
    const peer = grey(join(dir, 'peer.pgm'));
    for (const f of ['grijs.v', 'grijs.pgm', 'peer.pgm']) rmSync(join(dir, f));
    expect([peer.w, peer.h]).toEqual([ours.w, ours.h]);
    let difference = 0;
    for (let i = 0; i < ours.pixels.length; i++) difference += Math.abs(ours.pixels[i] - peer.pixels[i]);
    expect(difference / ours.pixels.length).toBeLessThan(8);
  });

  test(
    'a Word document becomes a PDF through LibreOffice, written beside it and selected',
    { timeout: 240_000 },
    async () => {
      await page.locator('[role=option]', { has: page.getByText('brief.docx', { exact: true }) }).click();
      await convertTo('PDF');
      await page.getByText('Bezig met omzetten naar PDF…').first().waitFor();
      await expect.poll(selectedNames, { timeout: 200_000 }).toEqual(['brief.pdf']);
      expect(readFileSync(join(dir, 'brief.pdf')).subarray(0, 5).toString()).toBe('%PDF-');
      await page.getByText('PDF aangemaakt').first().waitFor();
      await expect
        .poll(() => panel().locator('.textLayer').first().textContent(), { timeout: 30_000 })
        .toContain('Geachte heer Jansen');
    },
  );

  test('the Naar PDF tab turns the selected image into a PDF of its own size', async () => {
    await page.locator('[role=option]', { has: page.getByText('foto.png', { exact: true }) }).click();
    await panel()
      .getByRole('tab', { name: /^Naar PDF/ })
      .click();
    await panel().getByLabel('Origineel').check();
    await panel().getByRole('button', { name: 'Afbeelding converteren naar PDF' }).click();
    await expect.poll(selectedNames, { timeout: 30_000 }).toEqual(['foto.pdf']);
    // 120 × 80 pixels at 0.75 pt each, read back by poppler.
    const info = spawnSync('pdfinfo', [join(dir, 'foto.pdf')]).stdout.toString();
    expect(info).toMatch(/Page size:\s+90 x 60 pts/);
  });
});
