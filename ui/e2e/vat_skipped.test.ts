// VAT totals that miss something say so: a folder that cannot be searched (its path is longer than the
// system takes) and a document whose stored check is damaged are named in the view, and that document
// counts in no total until it is checked again.
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, shownText, type Running } from './harness';
import { textPdf } from './files';

let dir: string;
let deep: string;
let program: Running;
let browser: Browser;
let page: Page;

const invoice = (supplier: string, number: string, net: string, vat: string, total: string) =>
  textPdf([
    [
      supplier,
      'Btw-nummer: NL812345678B01',
      'FACTUUR',
      `Factuurnummer: ${number}`,
      'Factuurdatum: 12-04-2024',
      `Subtotaal ${net}`,
      `Btw 21% ${vat}`,
      `Totaal ${total}`,
    ],
  ]);

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-vat-skipped-'));
  // A folder the window can open, holding one whose whole path is past the system's limit.
  const part = 'Administratie '.repeat(17).trim();
  deep = dir;
  while (deep.length + part.length + 1 < 3900) deep = join(deep, part);
  deep = join(deep, 'Administratie'.padEnd(3900 - deep.length - 1, 'x'));
  mkdirSync(join(deep, 'Inkoop'), { recursive: true });
  execFileSync('mkdir', [`Archief${' oud'.repeat(60)}`], { cwd: deep });
  writeFileSync(
    join(deep, 'Inkoop', 'drukkerij.pdf'),
    invoice('Drukkerij Visser B.V.', 'V-24-311', '100,00', '21,00', '121,00'),
  );
  const damaged = join(deep, 'Inkoop', 'adviseur.pdf');
  writeFileSync(damaged, invoice('Bos Advies B.V.', '2024-118', '400,00', '84,00', '484,00'));
  // A stored check that is no longer the program's own: the file keeps it after its end.
  appendFileSync(damaged, '%/Orvalde ({"versie": kapot)\n', 'latin1');
  ({ program, browser, page } = await openFolder(deep));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  // Removed from inside, as the path is too long to name whole.
  if (dir) execFileSync('rm', ['-rf', dir]);
});

const dialog = (): Locator => page.getByRole('dialog', { name: /^Btw-totalen/ });

describe('VAT totals that miss something', () => {
  test('name the folder they could not search and the damaged check, and leave that document out', async () => {
    await page.locator('[role=option]').first().click();
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Shift+B');
    await dialog().waitFor();
    await expect.poll(() => dialog().getByRole('status').count(), { timeout: 60_000 }).toBe(0);
    await expect
      .poll(() => shownText(dialog()))
      .toContain('1 map kon niet worden doorzocht; de documenten daarin tellen niet mee: ');
    const text = await shownText(dialog());
    expect(text).toContain(`${join(deep, 'Archief')}`);
    expect(text).toContain(
      'Van 1 document is de opgeslagen btw-controle niet te lezen; het telt niet mee tot het opnieuw is gecontroleerd: adviseur.pdf (de opgeslagen controle is beschadigd).',
    );
    // Only the printer's invoice counts: € 21 of input VAT, not € 105.
    expect(await shownText(dialog().getByRole('row', { name: 'Rubriek 5b' }))).toBe('5bVoorbelasting€ 21');
  }, 120_000);
});
