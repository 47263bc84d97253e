// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { spareCanvases } from './spareCanvases';

const canvas = (width: number, height: number, doc = document) => {
  const c = doc.createElement('canvas');
  [c.width, c.height] = [width, height];
  return c;
};

describe('canvases kept for the next page', () => {
  test('a canvas given back is taken again, at the size asked or else its own', () => {
    const spares = spareCanvases(2);
    const a = canvas(600, 850);
    spares.giveBack(a);
    expect(spares.take(document)).toBe(a);
    expect([a.width, a.height]).toEqual([600, 850]);
    spares.giveBack(a);
    expect(spares.take(document, { width: 300, height: 400 })).toBe(a);
    expect([a.width, a.height]).toEqual([300, 400]);
    // None left: a new one.
    const fresh = spares.take(document, { width: 10, height: 20 });
    expect(fresh).not.toBe(a);
    expect([fresh.width, fresh.height]).toEqual([10, 20]);
  });

  test('no more than the limit are kept, and one given back twice is kept once', () => {
    const spares = spareCanvases(2);
    const [a, b, c] = [canvas(1, 1), canvas(2, 2), canvas(3, 3)];
    spares.giveBack(a);
    spares.giveBack(a);
    spares.giveBack(b);
    spares.giveBack(c);
    // The one beyond the limit lets its bitmap go.
    expect([c.width, c.height]).toEqual([0, 0]);
    const taken = [spares.take(document), spares.take(document), spares.take(document)];
    expect(new Set(taken).size).toBe(3);
    expect(taken.slice(0, 2).sort((x, y) => x.width - y.width)).toEqual([a, b]);
    expect(taken[2]).not.toBe(c);
  });

  test('a canvas of another document is not handed out: it would draw without the fonts of this one', () => {
    const spares = spareCanvases(2);
    const other = document.implementation.createHTMLDocument('fonts');
    const stale = canvas(600, 850, other);
    spares.giveBack(stale);
    const taken = spares.take(document);
    expect(taken).not.toBe(stale);
    expect(taken.ownerDocument).toBe(document);
    expect([stale.width, stale.height]).toEqual([0, 0]);
  });
});
