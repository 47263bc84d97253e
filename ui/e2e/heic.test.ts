import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';
import { png } from './files';

let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

describe('HEIC photos in the page', () => {
  test('image_as_jpg answers JPEG bytes that the page shows', async () => {
    const source = join(program.home, 'foto.png');
    const heic = join(program.home, 'Bon 12 mei.heic');
    writeFileSync(source, png(64, 48));
    const made = spawnSync('heif-enc', ['-q', '90', '-o', heic, source]);
    expect(made.status, String(made.stderr)).toBe(0);

    const shown = await page.evaluate(async (path) => {
      const r = await fetch('/ipc/image_as_jpg', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ path }),
      });
      const blob = await r.blob();
      const img = document.createElement('img');
      img.src = URL.createObjectURL(new Blob([blob], { type: 'image/jpeg' }));
      document.body.append(img);
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const g = canvas.getContext('2d')!;
      g.drawImage(img, 0, 0);
      const left = Array.from(g.getImageData(8, 24, 1, 1).data);
      const right = Array.from(g.getImageData(56, 24, 1, 1).data);
      return {
        status: r.status,
        type: r.headers.get('content-type'),
        width: img.naturalWidth,
        height: img.naturalHeight,
        left,
        right,
      };
    }, heic);

    expect(shown.status).toBe(200);
    expect(shown.type).toContain('application/octet-stream');
    expect([shown.width, shown.height]).toEqual([64, 48]);
    expect(shown.left[0]).toBeGreaterThan(150); // red stays on the left
    expect(shown.right[2]).toBeGreaterThan(150);
  });

  test('a file that is not an image answers the Dutch text', async () => {
    const path = join(program.home, 'notitie.heic');
    writeFileSync(path, 'geen foto');
    const answer = await page.evaluate(async (p) => {
      const r = await fetch('/ipc/image_as_jpg', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ path: p }),
      });
      return { status: r.status, text: (await r.json()) as unknown };
    }, path);
    expect(answer.text).toBe('Dit afbeeldingsformaat kan niet worden gelezen');
  });
});
