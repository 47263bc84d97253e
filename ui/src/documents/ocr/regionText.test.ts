// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from 'vitest';
import { isFrame, regionFindings, regionText, tokenRows, type Frame } from './regionText';

afterEach(() => {
  document.body.replaceChildren();
});

/** OCR boxes at fixed screen rectangles: the DOM here lays nothing out. */
function boxes(words: [string, number, number, number, number][]): HTMLElement {
  const root = document.createElement('div');
  for (const [text, left, top, width, height] of words) {
    const span = document.createElement('span');
    span.setAttribute('data-ocr-box', '');
    span.textContent = text;
    span.getBoundingClientRect = () => new DOMRect(left, top, width, height);
    root.appendChild(span);
  }
  document.body.appendChild(root);
  return root;
}

const frame = (left: number, top: number, right: number, bottom: number): Frame => ({ left, top, right, bottom });

describe('region text', () => {
  test.each([
    ['words in one row by top, sorted by x', frame(0, 0, 500, 30), 'Totaal 121,00'],
    ['a box whose centre is outside is left out', frame(0, 0, 150, 30), 'Totaal'],
    ['the edges belong to the frame (centre of "Totaal" at 50, 15)', frame(50, 15, 50, 15), 'Totaal'],
    ['a second row starts at half the first height', frame(0, 0, 500, 500), 'Totaal 121,00\nIBAN'],
  ])('%s', (_, f, text) => {
    const root = boxes([
      ['121,00', 200, 12, 80, 20],
      ['Totaal', 0, 5, 100, 20],
      ['IBAN', 0, 40, 60, 20],
      ['  ', 300, 5, 10, 20],
    ]);
    expect(regionText(root, f)).toBe(text);
  });

  test('rows go by the first token top and height, unlike the reading text rule', () => {
    // Tops 10 and 14 with a first height of 10: 4 < 5, one row; tops 10 and 16: two rows.
    expect(
      tokenRows([
        { text: 'b', x: 20, y: 14, height: 30 },
        { text: 'a', x: 0, y: 10, height: 10 },
      ]),
    ).toBe('a b');
    expect(
      tokenRows([
        { text: 'b', x: 20, y: 16, height: 30 },
        { text: 'a', x: 0, y: 10, height: 10 },
      ]),
    ).toBe('a\nb');
  });

  test.each([
    [3, 200, false],
    [200, 3, false],
    [4, 4, true],
  ])('a frame of %i x %i px counts: %s', (w, h, counts) => {
    expect(isFrame(frame(10, 10, 10 + w, 10 + h))).toBe(counts);
  });
});

describe('region findings', () => {
  test('an IBAN in groups, an amount with a thousands point and a date', () => {
    expect(regionFindings('NL91 ABNA 0417 1643 00 bedrag 1.234,50 op 03-04-2026')).toEqual({
      text: 'NL91 ABNA 0417 1643 00 bedrag 1.234,50 op 03-04-2026',
      ibans: ['NL91ABNA0417164300'],
      amounts: ['1234,50'],
      dates: ['03-04-2026'],
    });
  });

  test('amounts and dates are distinct and in order; ISO dates count', () => {
    const f = regionFindings('12,50 en 7,00 en 12,50 op 2026-01-31 en 31/01/2026 en 2026-01-31');
    expect(f.amounts).toEqual(['12,50', '7,00']);
    expect(f.dates).toEqual(['2026-01-31', '31/01/2026']);
    expect(f.ibans).toEqual([]);
  });
});
