// @vitest-environment happy-dom
import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { DragDropEvent } from './externalDrop';
import { createDragOutDrop } from './dragOutDrop';

let under: Element | null;
const hits: [number, number][] = [];

beforeEach(() => {
  document.body.innerHTML = `<div data-drop-folder="/d/A"><span id="a">A</span></div><div data-drop-folder="/d/B" id="b">B</div><p id="p">niets</p>`;
  under = null;
  hits.length = 0;
});

function session() {
  const o = {
    paths: ['/e/x.pdf'],
    accepts: (t: string) => t !== '/d/B',
    drop: vi.fn(),
    refused: vi.fn(),
    hitTest: (x: number, y: number) => {
      hits.push([x, y]);
      return under;
    },
    ratio: () => 2,
  };
  return { ...o, s: createDragOutDrop(o) };
}
const ev = (type: DragDropEvent['type'], x = 200, y = 100): DragDropEvent => ({
  type,
  x,
  y,
  paths: [],
  internal: true,
});
const active = () =>
  [...document.querySelectorAll('[data-drop-active]')].map((e) => e.getAttribute('data-drop-folder'));

describe('a drag out that comes back over the window', () => {
  test('physical pixels are divided by the ratio; an accepted folder is highlighted and takes the drop', () => {
    const d = session();
    under = document.getElementById('a');
    d.s.event(ev('enter'));
    expect(hits).toEqual([[100, 50]]);
    expect(active()).toEqual(['/d/A']);
    d.s.event(ev('drop'));
    expect(d.drop).toHaveBeenCalledWith('/d/A', ['/e/x.pdf']);
    expect(active()).toEqual([]);
  });

  test.each([
    ['a refused folder', 'b', '/d/B'],
    ['no folder', 'p', null],
  ])('over %s: no highlight and no drop', (_name, id, refusedAt) => {
    const d = session();
    under = document.getElementById(id);
    d.s.event(ev('over'));
    expect(active()).toEqual([]);
    d.s.event(ev('drop'));
    expect(d.drop).not.toHaveBeenCalled();
    if (refusedAt) expect(d.refused).toHaveBeenCalledWith(refusedAt, ['/e/x.pdf']);
    else expect(d.refused).not.toHaveBeenCalled();
  });

  test('leaving clears the highlight; after the drag has ended nothing reacts', () => {
    const d = session();
    under = document.getElementById('a');
    d.s.event(ev('over'));
    d.s.event(ev('leave'));
    expect(active()).toEqual([]);
    d.s.event(ev('over'));
    d.s.end();
    expect(active()).toEqual([]);
    d.s.event(ev('drop'));
    expect(d.drop).not.toHaveBeenCalled();
  });
});
