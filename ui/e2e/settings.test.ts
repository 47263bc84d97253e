// The settings dialog against the real program: opened with the side bar button and with Ctrl+,,
// a change made there, and the change still in place and visible after a reload.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openFolder, type Running } from './harness';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-settings-'));
  writeFileSync(join(dir, 'factuur.pdf'), 'x');
  writeFileSync(join(dir, 'bon.txt'), 'y');
  ({ program, browser, page } = await openFolder(dir));
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(dir, { recursive: true, force: true });
});

const dialog = () => page.getByRole('dialog', { name: 'Instellingen' });
const list = () => page.getByRole('listbox', { name: 'Bestanden' });
const paneTabs = () => page.getByRole('tablist', { name: 'Tabbladen' });

describe('the settings dialog', () => {
  test('opens from the side bar and with Ctrl+, on the tab last shown; Escape closes it', async () => {
    await page.getByRole('button', { name: /^Instellingen/ }).click();
    await dialog().waitFor();
    expect(await dialog().getByRole('tab', { selected: true }).textContent()).toBe('Weergave');
    await dialog().getByRole('tab', { name: 'Thema' }).click();
    await expect.poll(() => dialog().getByRole('tabpanel').textContent()).toContain('Systeem volgt de instelling');
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
    await list().focus();
    await page.keyboard.press('Control+,');
    await dialog().waitFor();
    expect(await dialog().getByRole('tab', { selected: true }).textContent()).toBe('Thema');
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
  });

  test('tabs, the tiles view and the dark theme chosen here stay after a reload', async () => {
    await page.getByRole('button', { name: /^Instellingen/ }).click();
    await dialog().getByRole('tab', { name: 'Weergave' }).click();
    expect(await paneTabs().count()).toBe(0);
    await dialog().getByRole('switch', { name: 'Tabbladen' }).click();
    await dialog()
      .getByRole('radio', { name: /^Tegels/ })
      .click();
    await dialog().getByRole('tab', { name: 'Thema' }).click();
    await dialog().getByRole('radio', { name: 'Donker' }).click();
    await page.screenshot({ path: join(shots, 'settings-dialog.png') });
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });

    const shown = async () => ({
      tabBar: await paneTabs().count(),
      view: await list().getAttribute('data-view'),
      dark: await page.evaluate(() => document.documentElement.classList.contains('dark')),
    });
    expect(await shown()).toEqual({ tabBar: 1, view: 'tiles', dark: true });
    await page.reload();
    await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
    expect(await shown()).toEqual({ tabBar: 1, view: 'tiles', dark: true });

    await page.getByRole('button', { name: /^Instellingen/ }).click();
    expect(await dialog().getByRole('switch', { name: 'Tabbladen' }).getAttribute('aria-checked')).toBe('true');
    expect(
      await dialog()
        .getByRole('radio', { name: /^Tegels/ })
        .getAttribute('aria-checked'),
    ).toBe('true');
    await page.screenshot({ path: join(shots, 'settings-after-reload.png') });
    await page.keyboard.press('Escape');
  });
});
