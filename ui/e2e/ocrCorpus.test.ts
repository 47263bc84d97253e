// The synthetic invoices printed, scanned as images and read back through the program's OCR and the
// field reading, scored field by field against their truth records.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';
import type { FileEntry } from '../src/model/fileEntry';
import type { OcrReading } from '../src/documents/ocr/ocrReadings';
import { ocrFields } from '../src/documents/pipeline/ocrFields';
import { invoicePdf, printableTruths, shownOf } from '../src/documents/recognition/__corpus__/corpusPdf';
import { render } from '../src/documents/recognition/__corpus__/makeInvoice';
import { type ScoredDocument, scoreCorpus, scoreTable } from '../src/documents/recognition/__corpus__/score';

const TODAY = new Date(2025, 5, 15);
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-ocr-corpus-'));
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function ipc<T>(command: string, body: unknown): Promise<T> {
  return page.evaluate(
    async ([c, b]) => {
      const r = await fetch(`/ipc/${c}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(b),
      });
      const answer = (await r.json()) as unknown;
      if (!r.ok) throw new Error(String(answer));
      return answer;
    },
    [command, body] as const,
  ) as Promise<T>;
}

test('synthetic invoices as scanned images: the fields read back through OCR', async () => {
  // One page each, as a scanner at 150 dpi gives it in grey; every second invoice keeps the run short
  // while every layout stays in.
  const truths = printableTruths().filter((t, i) => i % 2 === 0 && render(t).split('\n').length <= 60);
  const docs: ScoredDocument[] = [];
  for (const [i, t] of truths.entries()) {
    const pdf = join(dir, `factuur-${i}.pdf`);
    writeFileSync(pdf, await invoicePdf(render(t)));
    const made = spawnSync('pdftoppm', ['-r', '150', '-gray', '-png', '-singlefile', pdf, join(dir, `scan-${i}`)]);
    expect(made.status, String(made.stderr)).toBe(0);
    const path = join(dir, `scan-${i}.png`);
    const file = { id: path, name: `scan-${i}.png`, extension: 'png', kind: 'image', path, modifiedAt: 't' };
    const reading = await ipc<OcrReading>('ocr_file', { path, language: null, autoRotate: true });
    const fields = await ocrFields(
      file as unknown as FileEntry,
      reading,
      {
        available: () => true,
        extraReadings: (_f, r) =>
          ipc<OcrReading[]>('ocr_file_readings', { path, language: r.language, rotation: r.rotation }),
      },
      TODAY,
    );
    docs.push({ name: `${t.layout} ${t.dateStyle} ${t.amountStyle}`, shown: shownOf(t), fields: fields ?? undefined });
  }
  expect(readdirSync(dir).filter((n) => n.endsWith('.png'))).toHaveLength(truths.length);
  const score = scoreCorpus(docs);
  console.log(scoreTable(`Scanned invoices through OCR (${docs.length}), fields right:`, score));
  // What OCR reads wrong is reported above; the floor catches a reading or recognition that breaks.
  const rate = (f: keyof typeof score.perField) => score.perField[f].right / score.perField[f].shown;
  expect(rate('total')).toBeGreaterThanOrEqual(0.9);
  expect(rate('date')).toBeGreaterThanOrEqual(0.9);
  expect(score.right / score.shown).toBeGreaterThanOrEqual(0.85);
}, 900_000);
