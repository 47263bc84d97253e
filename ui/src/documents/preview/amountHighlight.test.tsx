// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { act, render } from '@testing-library/react';
import { useRef } from 'react';
import type { AmountHighlight } from '../../model/displayPrefs';
import { amountRanges, HIGHLIGHT_NAME, isWholeBoxAmount, useAmountHighlight } from './amountHighlight';

describe('the whole-box amount pattern', () => {
  test.each([
    ['1.234,56', true],
    ['€ 1.234,56', true],
    ['€1.234,56-', true],
    ['-12,50', true],
    ['$ 1,234.56', true],
    ["1'234.56", true],
    ['12\u00a0345,00', true],
    ['1\u202f234,00', true],
    ['  99,99  ', true],
    ['1234,56', false], // four digits without grouping: not one to three before the groups
    ['1.23,45', false],
    ['12,5', false],
    ['Totaal 12,50', false],
    ['12,50 EUR', false],
    ['', false],
  ])('%j → %s', (text, expected) => {
    expect(isWholeBoxAmount(text)).toBe(expected);
  });
});

describe('the ranges of amounts in a container', () => {
  test('each amount of the text is a range; OCR boxes and form controls are left out', () => {
    const div = document.createElement('div');
    div.innerHTML =
      '<p>Subtotaal € 1.234,50 en btw 259,25</p>' +
      '<span data-ocr-box>121,00</span>' +
      '<button>Betaal 10,00</button><input value="5,00"><textarea>7,50</textarea>' +
      '<p>Datum 05-03-2026, versie 1.2</p>';
    document.body.append(div);
    expect(amountRanges(div).map((r) => r.toString())).toEqual(['1.234,50', '259,25']);
    div.remove();
  });
});

// Chromium has CSS custom highlights; the test DOM does not, so a small stand-in records what is set.
class FakeHighlight {
  ranges: Range[];
  constructor(...ranges: Range[]) {
    this.ranges = ranges;
  }
}
const highlights = new Map<string, FakeHighlight>();

function Frame({ setting, html }: { setting: AmountHighlight; html: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useAmountHighlight(ref, setting);
  return <div ref={ref} dangerouslySetInnerHTML={{ __html: html }} />;
}

const style = () => document.getElementById('od-bedragen-style')?.textContent ?? '';
const marked = () => [...document.querySelectorAll('[data-bedrag]')].map((e) => e.textContent);
const highlighted = () => highlights.get(HIGHLIGHT_NAME)?.ranges.map((r) => r.toString()) ?? [];

describe('the highlighter', () => {
  beforeEach(() => {
    highlights.clear();
    Object.assign(globalThis, { Highlight: FakeHighlight, CSS: { highlights } });
  });
  afterEach(() => {
    delete (globalThis as { Highlight?: unknown }).Highlight;
    delete (globalThis as { CSS?: unknown }).CSS;
  });

  const html = '<p>Totaal 121,00</p><span data-ocr-box>€ 21,00</span><span data-ocr-box>Btw 21,00</span>';

  test('a colour marks the text amounts and the whole-amount boxes, in that colour with alpha 8c', () => {
    const view = render(<Frame setting="geel" html={html} />);
    expect(highlighted()).toEqual(['121,00']);
    expect(marked()).toEqual(['€ 21,00']);
    expect(style()).toContain('::highlight(od-bedragen) { background-color: #fff0668c; }');
    expect(style()).toContain('[data-ocr-box][data-bedrag] { background-color: #fff0668c;');
    view.rerender(<Frame setting="blauw" html={html} />);
    expect(style()).toContain('#a8d8ff8c');
    view.rerender(<Frame setting="uit" html={html} />);
    expect(highlights.has(HIGHLIGHT_NAME)).toBe(false);
    expect(marked()).toEqual([]);
    expect(style()).toBe('');
    view.unmount();
  });

  test('two frames share one highlight; a frame that leaves takes its ranges and marks with it', () => {
    const first = render(<Frame setting="groen" html="<p>Totaal 10,00</p>" />);
    const second = render(<Frame setting="groen" html={html} />);
    expect(highlighted().sort()).toEqual(['10,00', '121,00']);
    second.unmount();
    expect(highlighted()).toEqual(['10,00']);
    expect(marked()).toEqual([]);
    first.unmount();
    expect(highlights.has(HIGHLIGHT_NAME)).toBe(false);
  });

  test('content that changes later is highlighted on the next frame', async () => {
    const view = render(<Frame setting="roze" html="<p>nog niets</p>" />);
    expect(highlighted()).toEqual([]);
    const p = view.container.querySelector('p') as HTMLParagraphElement;
    await act(async () => {
      p.textContent = 'Te betalen 45,95';
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(highlighted()).toEqual(['45,95']);
    view.unmount();
  });
});
