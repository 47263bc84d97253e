// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from 'vitest';
import { installTruncatedTitles } from './truncatedTitles';

/** A span clipping its text, `cut` or not: the page's layout is stood in for by its widths. */
function cell(text: string, cut: boolean, title?: string): HTMLSpanElement {
  const el = document.createElement('span');
  el.textContent = text;
  el.style.overflowX = 'hidden';
  if (title) el.setAttribute('title', title);
  Object.defineProperty(el, 'clientWidth', { configurable: true, value: 80 });
  Object.defineProperty(el, 'scrollWidth', { configurable: true, get: () => (cut ? 200 : 80) });
  Object.defineProperty(el, 'innerText', { configurable: true, get: () => el.textContent });
  document.body.append(el);
  return el;
}

const hover = (el: Element) => el.dispatchEvent(new Event('pointerover', { bubbles: true }));
let uninstall = () => {};
afterEach(() => {
  uninstall();
  document.body.innerHTML = '';
});

describe('hover titles of cut texts', () => {
  test.each([
    [
      'a cut value gets its whole text',
      'Groothandel Van der Valk B.V.',
      true,
      undefined,
      'Groothandel Van der Valk B.V.',
    ],
    ['a value that fits gets none', '€ 12,50', false, undefined, null],
    [
      "the page's own title stays",
      'NL91 ABNA…',
      true,
      'Rekening NL91 ABNA 0417 1643 00',
      'Rekening NL91 ABNA 0417 1643 00',
    ],
  ])('%s', (_case, text, cut, own, expected) => {
    uninstall = installTruncatedTitles();
    const el = cell(text, cut, own);
    hover(el);
    expect(el.getAttribute('title')).toBe(expected);
  });

  test("a row reused for another file shows that file's value, or none once it fits", () => {
    uninstall = installTruncatedTitles();
    let cut = true;
    const el = cell('Factuur 2026-0412 Groothandel', true);
    Object.defineProperty(el, 'scrollWidth', { configurable: true, get: () => (cut ? 200 : 80) });
    hover(el);
    el.textContent = 'Bon 7781 Koffiebar De Molen';
    hover(el);
    expect(el.getAttribute('title')).toBe('Bon 7781 Koffiebar De Molen');
    cut = false;
    el.textContent = 'Bon 12';
    hover(el);
    expect(el.hasAttribute('title')).toBe(false);
  });
});
