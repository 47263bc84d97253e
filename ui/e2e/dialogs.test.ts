// The window's own dialogs hide the list behind them in Chromium: the panel drawn over a full list
// differs from the panel drawn over an empty page by no more than a faint shade.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, type Running } from './harness';

let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-dialogs-'));
  // Rows of dark text under every part of the dialog.
  for (let i = 0; i < 60; i++)
    writeFileSync(join(dir, `Inkoopfactuur ${String(i).padStart(2, '0')} WWWWWWWW.pdf`), 'x');
  ({ program, browser, page } = await openFolder(dir));
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.getByRole('listbox', { name: 'Bestanden' }).getByRole('option').first().waitFor();
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(dir, { recursive: true, force: true });
});

/** The largest difference of one colour channel between two screenshots of the same size. */
async function largestDifference(a: Buffer, b: Buffer): Promise<number> {
  return page.evaluate(
    async ([x, y]) => {
      const pixels = async (b64: string) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d')!;
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, c.width, c.height).data;
      };
      const [p, q] = [await pixels(x), await pixels(y)];
      let most = 0;
      for (let i = 0; i < p.length; i++) if (i % 4 !== 3) most = Math.max(most, Math.abs(p[i] - q[i]));
      return most;
    },
    [a.toString('base64'), b.toString('base64')],
  );
}

const setRootHidden = (hidden: boolean) =>
  page.evaluate((h) => (document.getElementById('root')!.style.visibility = h ? 'hidden' : ''), hidden);

/**
 * A band across the middle of the panel (clear of the toasts at the window's foot), over the list and
 * with nothing of the window behind it. A dialog may still fill in while it is photographed on a slow
 * machine: the pair counts only when the panel over the list looks the same before and after.
 */
async function panelShots(dialog: Locator): Promise<{ over: Buffer; alone: Buffer }> {
  for (let attempt = 0; attempt < 20; attempt++) {
    const box = (await dialog.boundingBox())!;
    const clip = { x: box.x + 8, y: box.y + box.height / 2, width: box.width - 16, height: 32 };
    const shot = () => page.screenshot({ clip, animations: 'disabled' });
    const over = await shot();
    await setRootHidden(true);
    const alone = await shot();
    await setRootHidden(false);
    const again = await shot();
    const moved = JSON.stringify(await dialog.boundingBox()) !== JSON.stringify(box);
    if (!moved && over.equals(again)) return { over, alone };
  }
  throw new Error('the dialog kept changing while it was photographed');
}

describe('a dialog over the list', () => {
  test.each([
    ['Instellingen', 'Control+,'],
    ['Handleiding', 'F1'],
  ])('%s hides the rows behind it', async (name, key) => {
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press(key);
    const dialog = page.getByRole('dialog', { name });
    await dialog.waitFor();
    try {
      const { over, alone } = await panelShots(dialog);
      // 82 % white over black text leaves a difference near 46; a readable panel stays within a faint shade.
      expect(await largestDifference(over, alone)).toBeLessThan(16);
    } finally {
      await setRootHidden(false);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
    }
  });
});
