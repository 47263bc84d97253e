// The VAT return of a bookkeeping folder, scored against figures worked out by hand: real invoices and
// e-invoices and written Dutch documents go through the window's own code (the field pipeline with
// pdf.js and the readers, the breakdown, the duplicates, the sides of the marked folders, the return)
// to the boxes. Each fault this code once had is a row of its own (the reconciliation's are in its tests).
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { Window } from 'happy-dom';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { beforeAll, describe, expect, test } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import { createFieldsPipeline, type FieldsPipeline } from '../documents/pipeline/fieldsPipeline';
import { memoryContentIndex } from '../documents/pipeline/memoryIndex';
import { pdfText } from '../documents/pipeline/pdfText';
import { invoicePdf } from '../documents/recognition/__corpus__/corpusPdf';
import { extractDocumentFields } from '../documents/recognition/extract';
import { ublFields } from '../documents/ubl/ublFields';
import { parseUbl } from '../documents/ubl/ublInvoice';
import type { FolderMarking, InheritedMarking } from '../model/folderMarkings';
import { collectVatFiles } from '../model/collectVatFiles';
import { markDuplicates, vatBreakdown, type VatDocument } from './vatBreakdown';
import { totalsWholeEuros, vatReturnTotals, type VatReturnTotals } from './vatReturn';
import { documentSide, isIncluded, type VatViewState } from './vatView';
import { HAND_BOXES, REAL_PDFS, REAL_UBL, WRITTEN, type Side } from './__scored__/scoredDocuments';

const TODAY = '2025-06-15';
const ROOT = '/administratie';
const FOLDERS: Record<Side, string> = { verkoop: `${ROOT}/Verkoop`, inkoop: `${ROOT}/Inkoop` };
const MARKINGS: Record<string, FolderMarking> = { [FOLDERS.verkoop]: 'debiteuren', [FOLDERS.inkoop]: 'crediteuren' };
const fontData = new URL('../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url).pathname;
const scored = (name: string) => new URL(`./__scored__/${name}`, import.meta.url);
const ublFixture = (name: string) => new URL(`../documents/ubl/__fixtures__/${name}`, import.meta.url);

function entry(side: Side, name: string): FileEntry {
  const extension = name.slice(name.lastIndexOf('.') + 1);
  const location = FOLDERS[side];
  return {
    id: `${location}/${name}`,
    name,
    extension,
    kind: extension === 'pdf' ? 'pdf' : 'other',
    size: 1000,
    modifiedAt: '2025-06-01T10:00:00',
    status: null,
    location,
    path: `${location}/${name}`,
  };
}

const bytes = new Map<string, Uint8Array>();
const xml = new Map<string, string>();
const files: FileEntry[] = [];
let pipeline: FieldsPipeline;
const index = memoryContentIndex();

/** As the window reads a PDF: its text layer, the fields of the text, both handed to the index. */
async function pdfFields(file: FileEntry) {
  const doc = await getDocument({
    data: bytes.get(file.path!)!.slice(),
    isEvalSupported: false,
    standardFontDataUrl: fontData,
  }).promise;
  try {
    const text = await pdfText(doc);
    const fields = extractDocumentFields(text, 'pdf-tekst', new Date(`${TODAY}T12:00:00`)) ?? null;
    index.indexDocumentFields?.(file, fields, text);
    return fields;
  } finally {
    await doc.destroy();
  }
}

beforeAll(async () => {
  // The e-invoice reader parses XML as the web view does.
  (globalThis as { DOMParser?: unknown }).DOMParser ??= new Window().DOMParser;
  for (const d of WRITTEN) {
    const f = entry(d.side, d.name);
    bytes.set(f.path!, await invoicePdf(d.lines.join('\n')));
    files.push(f);
  }
  for (const name of REAL_PDFS) {
    const f = entry('inkoop', name);
    bytes.set(f.path!, new Uint8Array(readFileSync(scored(name))));
    files.push(f);
  }
  for (const gz of REAL_UBL) {
    const f = entry('inkoop', gz.replace(/\.gz$/, ''));
    xml.set(f.path!, gunzipSync(readFileSync(ublFixture(gz))).toString('utf8'));
    files.push(f);
  }
  pipeline = createFieldsPipeline({
    loadVatCheck: async () => null,
    pdfFields: (file) => pdfFields(file),
    imageFields: null,
    ublFields: async (file) => ublFields(parseUbl(xml.get(file.path!)!)),
    bankFields: async () => null,
    index: (file, fields, text) => index.indexDocumentFields?.(file, fields, text),
  });
  for (const f of files) await pipeline.fieldsForFile(f);
}, 120_000);

const inherited = (location: string): InheritedMarking | null =>
  MARKINGS[location] ? { marking: MARKINGS[location], from: location } : null;

/** What the totals view computes for the folder and a period. */
function folderReturn(period: string): { docs: VatDocument[]; totals: VatReturnTotals } {
  const docs = files.map((f) => {
    const reading = pipeline.cachedFields(f);
    return vatBreakdown(f, reading, () => null, TODAY, reading?.check);
  });
  markDuplicates(docs);
  const view: VatViewState = { side: 'inkoop', period, overrides: {} };
  const totals = vatReturnTotals(
    docs,
    (d) => isIncluded(d, view),
    (d) => documentSide(d, view, inherited).side,
    period,
  );
  return { docs, totals };
}

const cell = (v: number | null | undefined) => (v === undefined ? '' : v === null ? 'zelf' : v.toFixed(2));

describe('the VAT return of the scored folder', () => {
  test.each(HAND_BOXES.map((h) => [h.period, h] as const))('period %s: every box as worked out by hand', (_p, hand) => {
    const { totals } = folderReturn(hand.period);
    const rows: string[] = [];
    let wrong = 0;
    for (const [code, want] of Object.entries(hand.boxes)) {
      const got = totals.rubrieken.find((l) => l.code === code)!;
      for (const key of ['omzet', 'btw'] as const) {
        if (!(key in want)) continue;
        const ok = cell(got[key]) === cell(want[key]);
        if (!ok) wrong++;
        rows.push(
          `  ${code.padEnd(3)} ${key.padEnd(5)} hand ${cell(want[key]).padStart(9)}  read ${cell(got[key]).padStart(9)}  ${ok ? 'ok' : 'FOUT'}`,
        );
      }
    }
    const whole = totalsWholeEuros(totals);
    for (const key of ['verschuldigd', 'voorbelasting', 'eindtotaal'] as const) {
      const ok = whole[key] === hand.whole[key];
      if (!ok) wrong++;
      rows.push(
        `  ${key.padEnd(13)} hand ${String(hand.whole[key]).padStart(7)}  read ${String(whole[key]).padStart(7)}  ${ok ? 'ok' : 'FOUT'}`,
      );
    }
    const balanceOk = Math.abs(totals.balance - hand.balance) < 0.005;
    if (!balanceOk) wrong++;
    rows.push(
      `  saldo         hand ${hand.balance.toFixed(2)}  read ${totals.balance.toFixed(2)}  ${balanceOk ? 'ok' : 'FOUT'}`,
    );
    console.log([`VAT return ${hand.period}, ${files.length} documents:`, ...rows].join('\n'));
    expect(wrong).toBe(0);
  });
});

describe('each fault is a row', () => {
  const doc = (name: string) => folderReturn('alle').docs.find((d) => d.file.name === name)!;
  const vatCounted = (name: string) => {
    const { totals } = folderReturn('alle');
    return totals.included.some((d) => d.file.name === name) ? doc(name).vat : 0;
  };
  const inputVat = (d: VatDocument) =>
    d.parts
      .filter((p) => p.bucket === '21' || p.bucket === '9' || p.bucket === 'gemengd')
      .reduce((s, p) => s + p.vat, 0);

  test.each<[string, string, () => unknown, unknown]>([
    // Dutch rates by date.
    ['6% in 2016 is the low rate', 'verkoop-2016-0057.pdf', () => doc('verkoop-2016-0057.pdf').parts[0].bucket, '9'],
    ['19% in 2011 is the high rate', 'verkoop-2011-0090.pdf', () => doc('verkoop-2011-0090.pdf').parts[0].bucket, '21'],
    [
      '19% and 6% in 2012 are input VAT',
      'inkoop-2012-installateur.pdf',
      () => inputVat(doc('inkoop-2012-installateur.pdf')),
      22,
    ],
    [
      '6% of a 2015 e-invoice is input VAT',
      'nl_SI-UBL-2.0_ok_allowance.xml',
      () => inputVat(doc('nl_SI-UBL-2.0_ok_allowance.xml')),
      6,
    ],
    // Only VAT is VAT.
    ...(['de_awv1_haftpflicht.pdf', 'de_awv1_kfz_versicherung.pdf', 'de_awv1_sachversicherung.pdf'] as const).map(
      (name): [string, string, () => unknown, unknown] => [
        'insurance tax is no input VAT',
        name,
        () => inputVat(doc(name)),
        0,
      ],
    ),
    [
      'assurantiebelasting is no input VAT',
      'polis-2016-assurantie.pdf',
      () => inputVat(doc('polis-2016-assurantie.pdf')),
      0,
    ],
    ['the tourist tax leaves the 6% of the stay', 'hotel-2016.pdf', () => inputVat(doc('hotel-2016.pdf')), 12],
    ...(['de_awv1_einfach_19pct.pdf', 'de_awv1_warenrechnung.pdf', 'de_awv1_kostenrechnung.pdf'] as const).map(
      (name): [string, string, () => unknown, unknown] => [
        'German VAT is no input VAT',
        name,
        () => inputVat(doc(name)),
        0,
      ],
    ),
    // Totals that cannot be right count nowhere.
    [
      'figures that do not add up: "controleren", in no total',
      'factuur-2016-klopt-niet.pdf',
      () => [doc('factuur-2016-klopt-niet.pdf').issues[0]?.text, vatCounted('factuur-2016-klopt-niet.pdf')],
      ['Controleren: Excl. btw €\u00a0100,00 + btw €\u00a021,00 is €\u00a0121,00, niet het totaal €\u00a0150,00', 0],
    ],
  ])('%s: %s', (_fault, _name, read, expected) => {
    expect(read()).toEqual(expected);
  });
});

describe('the other faults, on the same folder', () => {
  test('a photo without text, once read, counts as read: nothing is left unread', async () => {
    const photo: FileEntry = { ...entry('inkoop', 'bon-zonder-tekst.jpg'), kind: 'image' };
    const read = createFieldsPipeline({
      loadVatCheck: async () => null,
      pdfFields: async () => null,
      imageFields: async (f) => {
        index.indexDocumentFields?.(f, null, '');
        return null;
      },
      ublFields: async () => null,
      bankFields: async () => null,
      index: () => {},
    });
    await read.fieldsForFile(photo);
    expect([...files, photo].filter((f) => !index.indexedFields(f))).toEqual([]);
    expect(index.indexedFields(photo)?.empty).toBe(true);
  });

  test('a folder that cannot be listed and a stored check that cannot be read are named, not skipped', async () => {
    const folder = (name: string): FileEntry => ({
      ...entry('inkoop', name),
      kind: 'folder',
      target: `${ROOT}/${name}`,
    });
    const collected = await collectVatFiles([folder('Inkoop'), folder('Archief')], async (location) => {
      if (location.endsWith('Archief')) throw new Error('Geen toegang tot /administratie/Archief');
      return { location, entries: files.filter((f) => f.location === location) };
    });
    expect(collected.skipped).toEqual([
      { location: `${ROOT}/Archief`, reason: 'Geen toegang tot /administratie/Archief' },
    ]);
    const adviser = files.find((f) => f.name === 'inkoop-2017-adviseur.pdf')!;
    const d = vatBreakdown(
      adviser,
      pipeline.cachedFields(adviser),
      () => null,
      TODAY,
      null,
      'de opgeslagen controle is beschadigd',
    );
    const view: VatViewState = { side: 'inkoop', period: 'alle', overrides: {} };
    const totals = vatReturnTotals(
      [d],
      (x) => isIncluded(x, view),
      () => 'inkoop',
      'alle',
    );
    expect([totals.included.length, totals.unverified.length]).toEqual([0, 1]);
  });
});
