// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import type { Command } from '../../commands/command';
import { handleHotkey, hotkeyMap, keyLabels, keyLabelsByName, match, type HotkeyName } from '../../commands/hotkeys';
import { buildCommandList, commandState, windowCommands, type WindowTestState } from './testState';

// Where a key is pressed: the page, the file list, or the filter field above it.
function places() {
  document.body.innerHTML =
    '<div data-hotkey-scope="list" tabindex="0" id="list"><div id="row"></div></div><input id="filter">' +
    '<div role="menu"><div id="item"></div></div>';
  return {
    anywhere: document.body,
    list: document.getElementById('row')!,
    field: document.getElementById('filter')!,
    menu: document.getElementById('item')!,
  };
}

type Where = keyof ReturnType<typeof places>;

function press(init: KeyboardEventInit, where: Where, commands: Command[]) {
  const e = new KeyboardEvent('keydown', { cancelable: true, bubbles: true, ...init });
  Object.defineProperty(e, 'target', { value: places()[where] });
  const disabled: string[] = [];
  const handled = handleHotkey(e, commands, (c) => disabled.push(c.id));
  return { handled, prevented: e.defaultPrevented, disabled };
}

function run(init: KeyboardEventInit, where: Where, over: Parameters<typeof commandState>[0] = {}) {
  const log: string[] = [];
  const r = press(init, where, buildCommandList(commandState(over, log)));
  return { ...r, ran: log[0]?.split(' ')[0] ?? null, log };
}

describe('matching a key press', () => {
  test.each([
    [
      'Ctrl+Shift+1 reports "!"',
      { key: '!', code: 'Digit1', ctrlKey: true, shiftKey: true },
      'anywhere',
      'setView',
      [],
    ],
    ['Ctrl+N on a Cyrillic layout', { key: 'т', code: 'KeyN', ctrlKey: true }, 'anywhere', 'newWindow', []],
    ['Cmd counts as Ctrl', { key: 'k', metaKey: true }, 'anywhere', 'openPalette', []],
    ['"/" in the filter field types a slash', { key: '/' }, 'field', null, []],
    ['"/" in the list', { key: '/' }, 'list', 'focusFilter', []],
    ['Ctrl+F in the filter field', { key: 'f', ctrlKey: true }, 'field', 'focusFilter', []],
    ['Shift+Enter in the list does not open', { key: 'Enter', shiftKey: true }, 'list', null, []],
    ['Enter in the list', { key: 'Enter' }, 'list', 'open', []],
    ['Enter outside the list', { key: 'Enter' }, 'anywhere', null, []],
    ['Shift+F2 renames with a template, not in place', { key: 'F2', shiftKey: true }, 'list', 'renameTemplate', []],
    ['F2', { key: 'F2' }, 'list', 'rename', []],
    ['Ctrl+C in the filter field copies its text', { key: 'c', ctrlKey: true }, 'field', null, []],
    ['Ctrl+C in the list', { key: 'c', ctrlKey: true }, 'list', 'copyFiles', []],
    ['Ctrl+Shift+C', { key: 'C', ctrlKey: true, shiftKey: true }, 'anywhere', 'copyText', []],
    ['Alt+B is not Ctrl+Shift+B nor Ctrl+B', { key: 'b', ctrlKey: true }, 'anywhere', 'toggleSidebar', []],
    ['Delete in the filter field', { key: 'Delete' }, 'field', null, []],
    ['Ctrl+K in an open menu', { key: 'k', ctrlKey: true }, 'menu', null, []],
    ['Delete in the list', { key: 'Delete' }, 'list', 'remove', []],
    ['"?" with Shift (layouts differ)', { key: '?', shiftKey: true }, 'anywhere', 'showShortcuts', []],
    ['a digit in the list sets a status', { key: '3', code: 'Digit3' }, 'list', 'setStatus', []],
    ['a digit in the field is typed', { key: '3', code: 'Digit3' }, 'field', null, []],
    ['Alt+2 opens the second side-bar entry', { key: '2', code: 'Digit2', altKey: true }, 'anywhere', 'navigate', []],
    ['Alt+3 with two entries', { key: '3', code: 'Digit3', altKey: true }, 'anywhere', null, []],
    ['Alt+Left in the field', { key: 'ArrowLeft', altKey: true }, 'field', 'back', []],
    ['F6', { key: 'F6' }, 'anywhere', 'otherPane', []],
    ['Ctrl+Shift+Tab', { key: 'Tab', ctrlKey: true, shiftKey: true }, 'anywhere', 'cycleTab', []],
    ['Ctrl+X in the list', { key: 'x', ctrlKey: true }, 'list', 'copyFiles', []],
    ['Ctrl+V in the list', { key: 'v', ctrlKey: true }, 'list', 'paste', []],
    ['Ctrl+V outside the list', { key: 'v', ctrlKey: true }, 'anywhere', null, []],
    ['Ctrl+Shift+N', { key: 'N', ctrlKey: true, shiftKey: true }, 'anywhere', 'newFolder', []],
    ['Ctrl+D', { key: 'd', ctrlKey: true }, 'anywhere', 'toggleFavorite', []],
    ['Ctrl+A in the list', { key: 'a', ctrlKey: true }, 'list', 'selectAll', []],
    ['Ctrl+A in the field selects its text', { key: 'a', ctrlKey: true }, 'field', null, []],
    ['Alt+V opens the currency converter, also from a field', { key: 'v', altKey: true }, 'field', 'currency', []],
    ['Ctrl+Q is no shortcut', { key: 'q', ctrlKey: true }, 'anywhere', null, []],
  ] as const)('%s', (_name, init, where, ran, disabled) => {
    const r = run(init, where);
    expect({ ran: r.ran, handled: r.handled, prevented: r.prevented, disabled: r.disabled }).toEqual({
      ran,
      handled: ran !== null,
      prevented: ran !== null,
      disabled,
    });
  });

  test('a held key runs once: the repeats are swallowed', () => {
    const r = run({ key: 'Delete', repeat: true }, 'list');
    expect(r).toMatchObject({ handled: true, prevented: true, ran: null, disabled: [] });
  });

  test('a disabled command is reported, not run', () => {
    const r = run({ key: 'ArrowLeft', altKey: true }, 'anywhere', { canGoBack: false });
    expect(r).toMatchObject({ handled: true, prevented: true, ran: null, disabled: ['back'] });
  });

  test('an event already handled elsewhere is left alone', () => {
    const e = new KeyboardEvent('keydown', { key: 'F5', cancelable: true });
    e.preventDefault();
    const log: string[] = [];
    expect(handleHotkey(e, buildCommandList(commandState({}, log)), () => {})).toBe(false);
    expect(log).toEqual([]);
  });

  test('the arguments reach the actions', () => {
    expect(run({ key: '!', code: 'Digit1', ctrlKey: true, shiftKey: true }, 'anywhere').log).toEqual([
      'setView "xl-icons"',
    ]);
    expect(run({ key: 'Backspace' }, 'list').log).toEqual(['up']);
    expect(run({ key: '0', code: 'Digit0' }, 'list').log[0]).toMatch(/^setStatus null/);
  });

  test.each([
    [{ key: '/', shiftKey: true }, hotkeyMap.filterSlash, true],
    [{ key: 'k', ctrlKey: true, shiftKey: true }, hotkeyMap.palette, false],
    [{ key: 'K', ctrlKey: true, altKey: true }, hotkeyMap.palette, false],
    [{ key: 'ф', code: 'KeyA', ctrlKey: true }, hotkeyMap.selectAll, true],
    [{ key: 'F5', shiftKey: true }, hotkeyMap.refresh, false],
  ])('match %j', (e, h, expected) => {
    expect(match({ ctrlKey: false, altKey: false, shiftKey: false, ...e }, h)).toBe(expected);
  });
});

describe('key caps', () => {
  test.each([
    ['previousTab', ['Ctrl', 'Shift', 'Tab']],
    ['settings', ['Ctrl', ',']],
    ['back', ['Alt', '←']],
    ['deleteFiles', ['Del']],
    ['manual', ['F1']],
    ['newFolder', ['Ctrl', 'Shift', 'N']],
  ] as [HotkeyName, string[]][])('%s', (name, caps) => {
    expect(keyLabelsByName(name)).toEqual(caps);
  });

  test('the space bar and page keys have names', () => {
    expect(keyLabels({ key: ' ' })).toEqual(['Spatie']);
    expect(keyLabels({ key: 'pagedown', shift: true })).toEqual(['Shift', 'PgDn']);
  });
});

describe('conflicts', () => {
  // Two commands on one key in one context: the later one could never run.
  test.each([
    [
      'one tab, one pane, nothing focused',
      { tabs: { on: false, count: 1 }, dual: { on: false, otherLocation: null }, focused: null },
    ],
    ['tabs and two panes', {}],
    ['a bank statement', { statementShown: true }],
  ] as [string, WindowTestState][])('%s: no two commands share a key and scope', (_name, over) => {
    const seen = new Map<string, string>();
    const sidebarEntries = Array.from({ length: 12 }, (_, i) => ({ id: `e${i}`, label: `E${i}`, location: `/e${i}` }));
    for (const c of windowCommands({ ...over, sidebarEntries })) {
      for (const h of c.hotkeys ?? []) {
        const id = `${h.ctrl}|${h.alt}|${h.shift}|${h.key}|${h.scope}`;
        expect(seen.get(id), `${c.id} and ${seen.get(id)}`).toBeUndefined();
        seen.set(id, c.id);
      }
    }
    expect(seen.size).toBeGreaterThan(50);
  });
});
