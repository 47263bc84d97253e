// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { startInternalDrag, type InternalDragOptions } from './internalDrag';

let list: HTMLElement;
let folderA: HTMLElement;
let folderB: HTMLElement;
let under: Element | null;

beforeEach(() => {
  document.body.innerHTML = `
    <div id="list"><div data-drop-folder="/d/A"><span id="a">A</span></div><div data-drop-folder="/d/B" id="b">B</div></div>`;
  list = document.getElementById('list')!;
  folderA = list.querySelector('[data-drop-folder="/d/A"]')!;
  folderB = document.getElementById('b')!;
  under = null;
  document.body.style.cursor = 'auto';
  Object.assign(window, { innerWidth: 800, innerHeight: 600 });
});
afterEach(() => {
  document.body.innerHTML = '';
});

function drag(over: Partial<InternalDragOptions> = {}) {
  const o = {
    paths: ['/d/x.pdf'],
    label: 'x.pdf',
    element: list,
    pointerId: 7,
    accepts: (t: string) => t !== '/d/B',
    drop: vi.fn(),
    leave: vi.fn(),
    hitTest: () => under,
    ...over,
  };
  return { ...o, end: startInternalDrag(o) };
}
const pointer = (type: string, x: number, y: number, pointerId = 7) =>
  window.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: y, pointerId, bubbles: true }));
const label = () => [...document.body.children].find((e) => e.textContent === 'x.pdf' && e.id === '');

describe('a drag inside the window', () => {
  test('over an accepted folder: highlighted, the label follows at +14/+16, a release drops there', () => {
    const d = drag();
    expect(document.body.style.cursor).toBe('grabbing');
    under = document.getElementById('a');
    pointer('pointermove', 100, 50);
    expect(folderA.hasAttribute('data-drop-active')).toBe(true);
    expect((label() as HTMLElement).style.transform).toBe('translate(114px, 66px)');
    pointer('pointerup', 100, 50);
    expect(d.drop).toHaveBeenCalledWith('/d/A', ['/d/x.pdf']);
    expect(folderA.hasAttribute('data-drop-active')).toBe(false);
    expect(label()).toBeUndefined();
    expect(document.body.style.cursor).toBe('auto');
  });

  test('a refused folder is not highlighted and a release there drops nothing but says so', () => {
    const refused = vi.fn();
    const d = drag({ refused });
    under = document.getElementById('a');
    pointer('pointermove', 100, 50);
    under = folderB;
    pointer('pointermove', 100, 80);
    expect(folderA.hasAttribute('data-drop-active')).toBe(false);
    expect(folderB.hasAttribute('data-drop-active')).toBe(false);
    pointer('pointerup', 100, 80);
    expect(d.drop).not.toHaveBeenCalled();
    expect(refused).toHaveBeenCalledWith('/d/B', ['/d/x.pdf']);
  });

  test.each([
    [-1, 10],
    [10, -1],
    [800, 10],
    [10, 600],
  ])('leaving the window at (%i, %i) ends the drag and hands the paths on', (x, y) => {
    const d = drag();
    under = document.getElementById('a');
    pointer('pointermove', 100, 50);
    pointer('pointermove', x, y);
    expect(d.leave).toHaveBeenCalledWith(['/d/x.pdf']);
    expect(folderA.hasAttribute('data-drop-active')).toBe(false);
    pointer('pointerup', 100, 50);
    expect(d.drop).not.toHaveBeenCalled();
  });

  test('Escape ends the drag without a drop and goes no further; so does a cancelled pointer', () => {
    const later = vi.fn();
    window.addEventListener('keydown', later);
    const d = drag();
    under = document.getElementById('a');
    pointer('pointermove', 100, 50);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    window.removeEventListener('keydown', later);
    expect(later).not.toHaveBeenCalled();
    pointer('pointerup', 100, 50);
    expect(d.drop).not.toHaveBeenCalled();
    expect(label()).toBeUndefined();

    const e = drag();
    pointer('pointercancel', 100, 50);
    pointer('pointerup', 100, 50);
    expect(e.drop).not.toHaveBeenCalled();
  });

  test('another pointer changes nothing', () => {
    const d = drag();
    under = document.getElementById('a');
    pointer('pointermove', 100, 50, 8);
    pointer('pointerup', 100, 50, 8);
    expect(folderA.hasAttribute('data-drop-active')).toBe(false);
    expect(d.drop).not.toHaveBeenCalled();
    d.end();
  });
});
