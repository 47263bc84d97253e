// The window's keyboard shortcuts: one table of named keys, how a key press matches one, how they are
// shown, and the key press handler that runs the first command whose key counts.

export interface Hotkey {
  /** Lower case as the keyboard reports it ("k", "f5", "arrowleft", "enter"), or one character ("/"). */
  key: string;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
  /** Works only while the focus is inside the file list. */
  scope?: 'list';
  /** Works inside a text field even without Ctrl or Alt. */
  allowInInput?: boolean;
}

const ctrl = (key: string, extra: Partial<Hotkey> = {}): Hotkey => ({ key, ctrl: true, ...extra });
const alt = (key: string): Hotkey => ({ key, alt: true });
const inList = (key: string, extra: Partial<Hotkey> = {}): Hotkey => ({ key, scope: 'list', ...extra });

export const hotkeyMap = {
  palette: ctrl('k'),
  filter: ctrl('f'),
  filterSlash: { key: '/' },
  toggleSidebar: ctrl('b'),
  togglePreview: alt('p'),
  toggleTools: alt('t'),
  copyFiles: ctrl('c', { scope: 'list' }),
  cutFiles: ctrl('x', { scope: 'list' }),
  paste: ctrl('v', { scope: 'list' }),
  shortcuts: { key: '?' },
  manual: { key: 'f1' },
  open: inList('enter'),
  back: alt('arrowleft'),
  forward: alt('arrowright'),
  up: alt('arrowup'),
  upBackspace: inList('backspace'),
  refresh: { key: 'f5' },
  address: ctrl('l'),
  favorite: ctrl('d'),
  clearStatus: inList('0'),
  selectAll: ctrl('a', { scope: 'list' }),
  copyPath: ctrl('c', { shift: true }),
  copyIban: alt('i'),
  copyAmount: alt('b'),
  copyInvoiceNumber: alt('n'),
  copyDate: alt('d'),
  ocr: alt('o'),
  currency: alt('v'),
  convertPdf: alt('c'),
  vatTotals: ctrl('b', { shift: true }),
  newFolder: ctrl('n', { shift: true }),
  rename: inList('f2'),
  renameTemplate: inList('f2', { shift: true }),
  dataColumns: ctrl('g', { shift: true }),
  deleteFiles: inList('delete'),
  settings: ctrl(','),
  newWindow: ctrl('n'),
  newTab: ctrl('t'),
  closeTab: ctrl('w'),
  nextTab: ctrl('tab'),
  previousTab: ctrl('tab', { shift: true }),
  otherPane: { key: 'f6' },
  search: ctrl('f', { shift: true }),
} as const satisfies Record<string, Hotkey>;

export type HotkeyName = keyof typeof hotkeyMap;

/** Ctrl+Shift and the view's digit. */
export const viewHotkey = (digit: number): Hotkey => ctrl(String(digit), { shift: true });

/** Alt and a digit for the first ten side-bar entries (Alt+0 for the tenth); none after. */
export function sidebarHotkey(index: number): Hotkey | null {
  return index < 10 ? { key: String((index + 1) % 10), alt: true } : null;
}

/** A status's digit in the file list. */
export const statusHotkey = (digit: string): Hotkey => inList(digit);

export interface KeyEventLike {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey?: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const LETTER_OR_DIGIT = /^[a-z0-9]$/;

export function match(e: KeyEventLike, h: Hotkey): boolean {
  if ((e.ctrlKey || !!e.metaKey) !== !!h.ctrl || e.altKey !== !!h.alt) return false;
  // Layouts differ in whether "/", "?" or "," need Shift; letters, digits and named keys do not.
  if ((h.key.length > 1 || LETTER_OR_DIGIT.test(h.key)) && e.shiftKey !== !!h.shift) return false;
  if (e.key.toLowerCase() === h.key) return true;
  // The physical key: Ctrl+Shift+1 reports "!", and Ctrl+N on a Cyrillic layout reports "т".
  if (/^[a-z]$/.test(h.key)) return e.code === `Key${h.key.toUpperCase()}`;
  if (/^[0-9]$/.test(h.key)) return e.code === `Digit${h.key}`;
  return false;
}

export function isTextField(el: Element | null): boolean {
  if (!el) return false;
  if (el instanceof HTMLElement && el.isContentEditable) return true;
  const tag = el.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT';
}

const KEY_NAMES: Record<string, string> = {
  arrowup: '↑',
  arrowdown: '↓',
  arrowleft: '←',
  arrowright: '→',
  enter: 'Enter',
  escape: 'Esc',
  ' ': 'Spatie',
  pageup: 'PgUp',
  pagedown: 'PgDn',
  backspace: 'Backspace',
  f2: 'F2',
  f5: 'F5',
  f6: 'F6',
  tab: 'Tab',
  delete: 'Del',
};

export function keyLabels(h: Hotkey): string[] {
  const out: string[] = [];
  if (h.ctrl) out.push('Ctrl');
  if (h.alt) out.push('Alt');
  if (h.shift) out.push('Shift');
  out.push(KEY_NAMES[h.key] ?? h.key.toUpperCase());
  return out;
}

export const keyLabelsByName = (name: HotkeyName): string[] => keyLabels(hotkeyMap[name]);

/** The form used in tooltips: "Ctrl+Shift+N". */
export const hotkeyText = (h: Hotkey): string => keyLabels(h).join('+');

/** What the handler needs of a command. */
export interface HotkeyCommand {
  hotkeys?: readonly Hotkey[];
  disabledReason?: string;
  run: () => void;
}

export interface KeyPress extends KeyEventLike {
  target: EventTarget | null;
  defaultPrevented: boolean;
  repeat: boolean;
  preventDefault: () => void;
}

/** Runs the first command whose key counts; answers whether one did (or would have, on a repeat). */
export function handleHotkey<C extends HotkeyCommand>(
  e: KeyPress,
  commands: readonly C[],
  onDisabled: (command: C) => void,
): boolean {
  const target = e.target instanceof Element ? e.target : null;
  // An open menu or dialog keeps its keys.
  if (e.defaultPrevented || target?.closest('[role=menu], [role=dialog]')) return false;
  const inField = isTextField(target);
  const inList = !!target?.closest('[data-hotkey-scope="list"]');
  for (const command of commands) {
    const h = command.hotkeys?.find((k) => match(e, k));
    if (!h) continue;
    if (h.scope === 'list' && (!inList || inField)) continue;
    if (inField && !(h.allowInInput ?? (h.ctrl || h.alt))) continue;
    e.preventDefault();
    if (e.repeat) return true;
    if (command.disabledReason !== undefined) onDisabled(command);
    else command.run();
    return true;
  }
  return false;
}
