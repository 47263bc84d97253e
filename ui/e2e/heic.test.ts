import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;

function crc32(bytes: Buffer): number {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An RGB PNG, red on the left half and blue on the right.
function png(width: number, height: number): Buffer {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const rows: number[] = [];
  for (let y = 0; y < height; y++) {
    rows.push(0);
    for (let x = 0; x < width; x++) rows.push(...(x < width / 2 ? [220, 20, 20] : [20, 20, 220]));
  }
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([
    signature,
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.from(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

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
    expect(answer.text).toBe(
      'Dit afbeeldingsformaat kan Windows niet lezen (voor HEIC: installeer de HEIF-extensie uit de Microsoft Store)',
    );
  });
});
