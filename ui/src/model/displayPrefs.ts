// The display preferences ("od.displayPrefs"): one JSON object shared by the explorer's data columns
// and the recognised-data panel. Every field is checked on reading; a wrong one takes its default.
import { useSyncExternalStore } from 'react';
import { createStore } from '../common/store';
import { readText, watchStorageKey, writeJson } from '../platform/storage';

export const fieldIds = [
  'relatie',
  'factuurnummer',
  'datum',
  'exclBtw',
  'btw',
  'totaal',
  'totaalEur',
  'btwVerlegd',
  'verlegdNaar',
  'teBetalen',
  'valuta',
  'btwNummer',
  'iban',
] as const;
export type FieldId = (typeof fieldIds)[number];

export const dataColumnIds = ['relatie', 'factuurdatum', 'factuurnummer', 'totaal', 'btw'] as const;
export type DataColumnId = (typeof dataColumnIds)[number];

export const highlightColours = ['uit', 'geel', 'groen', 'roze', 'blauw', 'oranje'] as const;
export type AmountHighlight = (typeof highlightColours)[number];

/** The column keys whose width may be stored. */
export const widthKeys: readonly string[] = ['modifiedAt', 'size', 'type', 'status', ...dataColumnIds];
export const MIN_COLUMN_WIDTH = 48;
export const MAX_COLUMN_WIDTH = 640;

export interface DisplayPrefs {
  tabs: boolean;
  dualPane: boolean;
  dataColumns: boolean;
  dataColumnIds: DataColumnId[];
  columnWidths: Record<string, number>;
  previewFitHeight: boolean;
  compactFields: boolean;
  fixedFieldPositions: boolean;
  showCandidates: boolean;
  amountHighlight: AmountHighlight;
  fieldOrder: FieldId[];
  hiddenFields: FieldId[];
  wideFields: FieldId[];
}

export const defaultDisplayPrefs = (): DisplayPrefs => ({
  tabs: false,
  dualPane: false,
  dataColumns: false,
  dataColumnIds: [...dataColumnIds],
  columnWidths: {},
  previewFitHeight: false,
  compactFields: false,
  fixedFieldPositions: false,
  showCandidates: true,
  amountHighlight: 'uit',
  fieldOrder: [...fieldIds],
  hiddenFields: ['totaalEur'],
  wideFields: ['relatie', 'iban'],
});

export function clampColumnWidth(width: number): number {
  return Math.min(MAX_COLUMN_WIDTH, Math.max(MIN_COLUMN_WIDTH, Math.round(width)));
}

/** Only allowed keys with finite numbers, each rounded and clamped. */
export function sanitizeColumnWidths(value: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  for (const [key, width] of Object.entries(value)) {
    if (widthKeys.includes(key) && typeof width === 'number' && Number.isFinite(width))
      out[key] = clampColumnWidth(width);
  }
  return out;
}

function idList<T extends string>(value: unknown, known: readonly T[], fallback: T[]): T[] {
  if (!Array.isArray(value)) return fallback;
  const out: T[] = [];
  for (const v of value) if (known.includes(v as T) && !out.includes(v as T)) out.push(v as T);
  return out;
}

/** Known ids once each; a missing id goes right after its nearest present predecessor, else to the front. */
export function sanitizeFieldOrder(value: unknown): FieldId[] {
  if (!Array.isArray(value)) return [...fieldIds];
  const order = idList(value, fieldIds, []);
  fieldIds.forEach((id, i) => {
    if (order.includes(id)) return;
    let at = 0;
    for (let j = i - 1; j >= 0; j--) {
      const k = order.indexOf(fieldIds[j]);
      if (k >= 0) {
        at = k + 1;
        break;
      }
    }
    order.splice(at, 0, id);
  });
  return order;
}

export function sanitizeDisplayPrefs(value: unknown): DisplayPrefs {
  const d = defaultDisplayPrefs();
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return d;
  const o = value as Record<string, unknown>;
  const bool = (k: keyof DisplayPrefs): boolean => (typeof o[k] === 'boolean' ? (o[k] as boolean) : (d[k] as boolean));
  return {
    tabs: bool('tabs'),
    dualPane: bool('dualPane'),
    dataColumns: bool('dataColumns'),
    dataColumnIds: idList(o.dataColumnIds, dataColumnIds, d.dataColumnIds),
    columnWidths: sanitizeColumnWidths(o.columnWidths),
    previewFitHeight: bool('previewFitHeight'),
    compactFields: bool('compactFields'),
    fixedFieldPositions: bool('fixedFieldPositions'),
    showCandidates: bool('showCandidates'),
    amountHighlight: highlightColours.includes(o.amountHighlight as AmountHighlight)
      ? (o.amountHighlight as AmountHighlight)
      : d.amountHighlight,
    fieldOrder: sanitizeFieldOrder(o.fieldOrder),
    hiddenFields: idList(o.hiddenFields, fieldIds, d.hiddenFields),
    wideFields: idList(o.wideFields, fieldIds, d.wideFields),
  };
}

export const DISPLAY_PREFS_KEY = 'od.displayPrefs';
const KEY = DISPLAY_PREFS_KEY;

function parse(text: string | null): DisplayPrefs {
  if (text === null) return defaultDisplayPrefs();
  try {
    return sanitizeDisplayPrefs(JSON.parse(text));
  } catch {
    return defaultDisplayPrefs();
  }
}

const store = createStore<DisplayPrefs>({
  initial: () => parse(readText(KEY)),
  save: (prefs) => writeJson(KEY, prefs),
  sync: {
    watch: (onChange) => watchStorageKey(KEY, onChange),
    // A removal leaves this window's preferences as they are.
    take: (text) => (text === null ? undefined : parse(text)),
  },
});

export const displayPrefs = store.get;

/** Merges a change into what is stored now (another window may have written since), then saves. */
export function updateDisplayPrefs(patch: Partial<DisplayPrefs>): void {
  store.set((current) => {
    const stored = readText(KEY);
    return sanitizeDisplayPrefs({ ...(stored === null ? current : parse(stored)), ...patch });
  });
}

export const subscribeDisplayPrefs = store.subscribe;

export function useDisplayPrefs(): DisplayPrefs {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

/** Tests start from what storage holds. */
export function resetDisplayPrefsForTests(): void {
  store.reset();
}
