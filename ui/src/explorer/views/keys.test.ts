import { describe, expect, test } from 'vitest';
import { gridLanes, keyAction, type KeyLayout } from './keys';
import { viewModeOf, type ViewModeId } from './viewModes';
import { DragStartTracker } from './dragStart';

const layout = (view: ViewModeId, over: Partial<KeyLayout> = {}): KeyLayout => ({
  mode: viewModeOf(view),
  count: 100,
  focused: 20,
  columns: 5,
  perColumn: 12,
  width: 800,
  height: 320,
  ...over,
});
const none = { shiftKey: false, ctrlKey: false, altKey: false };

describe('keys in the list', () => {
  test.each([
    ['large-icons', 'ArrowDown', 25],
    ['large-icons', 'ArrowUp', 15],
    ['large-icons', 'ArrowRight', 21],
    ['tiles', 'ArrowLeft', 19],
    ['list', 'ArrowDown', 21],
    ['list', 'ArrowRight', 32],
    ['list', 'ArrowLeft', 8],
    ['details', 'ArrowDown', 21],
    ['details', 'ArrowRight', null],
    ['details', 'ArrowLeft', null],
    // floor(320 / 32) - 2 = 8
    ['details', 'PageDown', 28],
    ['details', 'PageUp', 12],
    // 12 per column × floor(800 / 260) = 36
    ['list', 'PageDown', 56],
    // 5 columns × floor(320 / 156) = 10
    ['large-icons', 'PageDown', 30],
    ['icons', 'Home', 0],
    ['icons', 'End', 99],
    ['details', 'ArrowUp', 19],
    ['details', 'Tab', null],
  ] as const)('%s %s → %s', (view, key, target) => {
    const action = keyAction(key, none, layout(view));
    expect(action === null ? null : action.kind === 'focus' ? action.index : action.kind).toBe(target);
  });

  test('moves stop at the ends, and a move to or past an end says so (the list may still grow there)', () => {
    expect(keyAction('PageDown', none, layout('details', { focused: 95 }))).toMatchObject({ index: 99, edge: 'end' });
    expect(keyAction('ArrowUp', none, layout('icons', { focused: 2 }))).toMatchObject({ index: 0, edge: 'start' });
    expect(keyAction('End', none, layout('details'))).toMatchObject({ index: 99, edge: 'end' });
    expect(keyAction('Home', none, layout('details'))).toMatchObject({ index: 0, edge: 'start' });
    // Onto the last row by a step is that row, not the end.
    expect(keyAction('ArrowDown', none, layout('details', { focused: 98 }))).toEqual({
      kind: 'focus',
      index: 99,
      mode: 'replace',
    });
  });

  test.each([
    [{ ...none }, 'replace'],
    [{ ...none, shiftKey: true }, 'extend'],
    [{ ...none, ctrlKey: true }, 'move'],
    [{ ...none, shiftKey: true, ctrlKey: true }, 'extend'],
  ])('modifiers %o select as %s', (mods, mode) => {
    expect(keyAction('ArrowDown', mods, layout('details'))).toEqual({ kind: 'focus', index: 21, mode });
  });

  test('Space toggles, Escape escapes, Alt and an empty list handle nothing', () => {
    expect(keyAction(' ', none, layout('details'))).toEqual({ kind: 'toggle', index: 20 });
    expect(keyAction('Escape', none, layout('details'))).toEqual({ kind: 'escape' });
    expect(keyAction('ArrowDown', { ...none, altKey: true }, layout('details'))).toBeNull();
    expect(keyAction('ArrowDown', none, layout('details', { count: 0 }))).toBeNull();
  });

  test('plain Enter opens the focused entry; with a modifier or without a focused entry it is not ours', () => {
    expect(keyAction('Enter', none, layout('large-icons'))).toEqual({ kind: 'open', index: 20 });
    for (const mod of ['shiftKey', 'ctrlKey', 'metaKey', 'altKey'] as const)
      expect(keyAction('Enter', { ...none, [mod]: true }, layout('details'))).toBeNull();
    expect(keyAction('Enter', none, layout('details', { focused: -1 }))).toBeNull();
  });

  test.each([
    ['list', 800, 28 * 12 + 16, 12],
    ['list', 800, 10, 1],
    ['large-icons', 16 + 5 * 136, 600, 5],
    ['large-icons', 16 + 5 * 136 - 1, 600, 4],
    ['xl-icons', 100, 600, 1],
  ] as const)('lanes of %s at %i × %i: %i', (view, width, height, lanes) => {
    expect(gridLanes(viewModeOf(view), width, height)).toBe(lanes);
  });
});

describe('drag start', () => {
  const at = (x: number, y: number, buttons = 1) => ({ clientX: x, clientY: y, pointerId: 7, buttons });
  test.each([
    ['5 px', [at(105, 100)], 0],
    ['6 px, then more', [at(106, 100), at(140, 100)], 1],
    ['diagonal 6 px', [at(104, 105)], 1],
    ['button released before the move', [at(110, 100, 0), at(120, 100)], 0],
  ])('%s', (_name, moves, calls) => {
    const started: [number, number][] = [];
    const t = new DragStartTracker((i, p) => started.push([i, p]));
    t.down(at(100, 100), 3);
    for (const m of moves) t.move(m);
    expect(started).toEqual(calls ? [[3, 7]] : []);
  });

  test('a release before moving cancels', () => {
    const started: number[] = [];
    const t = new DragStartTracker((i) => started.push(i));
    t.down(at(0, 0), 1);
    t.up();
    t.move(at(50, 0));
    expect(started).toEqual([]);
  });
});
