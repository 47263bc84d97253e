// The manual's figures, photographed from the running program. Every recipe must still reach its
// state; with OD_WRITE_FIGURES=1 the pictures replace those the interface embeds.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  openApp,
  rateCache,
  startBrowser,
  startEcbStandIn,
  startProgram,
  type EcbStandIn,
  type Running,
} from './harness';
import { figureRates, figureRecipes, makeAdministration, webp } from './manualFigures';

const source = join(__dirname, '..', '..');
const out =
  process.env.OD_WRITE_FIGURES === '1'
    ? join(source, 'ui', 'src', 'manual', 'figures')
    : join(source, 'build', 'manual-figures');
let root: string;
let ecb: EcbStandIn;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'Administratie-'));
  mkdirSync(out, { recursive: true });
  // The rates block and the Valuta tab need rates; the stand-in keeps the window off the internet.
  ecb = await startEcbStandIn(figureRates.feed);
  program = await startProgram({ env: { ORVALDE_ECB_URL: ecb.url }, prepare: rateCache(figureRates.cache) });
  browser = await startBrowser();
  page = await openApp(browser, program);
  await page.setViewportSize({ width: 1280, height: 800 });
  await makeAdministration(page, root);
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  await ecb?.close();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe('the figures of the manual', () => {
  test.each(figureRecipes.map((r) => [r.name, r] as const))('%s', async (name, recipe) => {
    const png = await recipe.shoot({ page, origin: program.origin, root });
    await page.keyboard.press('Escape');
    const picture = await webp(page, png);
    // RIFF....WEBP
    expect(picture.subarray(8, 12).toString('latin1')).toBe('WEBP');
    writeFileSync(join(out, `${name}.webp`), picture);
  });
});
