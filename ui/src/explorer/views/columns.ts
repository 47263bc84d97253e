// The details view's columns: which ones fit, their grid tracks, and the arithmetic of resizing them.
import { clampColumnWidth, type DataColumnId } from '../../model/displayPrefs';
import type { ListKey } from '../state/filterSort';

export type ColumnKey = ListKey | DataColumnId;

export interface ListColumn {
  key: ColumnKey;
  label: string;
  align: 'left' | 'right';
  /** A grid track other than the column's default; a stored width still wins. */
  track?: string;
}

export interface DataColumn extends ListColumn {
  key: DataColumnId;
  /** A grid track; a fractional one may shrink to its minimum. */
  defaultWidth: string;
  fractional: boolean;
  minWidth: number;
  /** Dropped first when the list is too narrow: the lowest number goes first. */
  priority: number;
}

/** In table order. */
export const dataColumns: readonly DataColumn[] = [
  {
    key: 'relatie',
    label: 'Relatie',
    defaultWidth: 'minmax(7rem,0.8fr)',
    fractional: true,
    minWidth: 112,
    align: 'left',
    priority: 3,
  },
  {
    key: 'factuurdatum',
    label: 'Datum',
    defaultWidth: '5.5rem',
    fractional: false,
    minWidth: 88,
    align: 'left',
    priority: 4,
  },
  {
    key: 'factuurnummer',
    label: 'Factuurnr.',
    defaultWidth: '6rem',
    fractional: false,
    minWidth: 96,
    align: 'left',
    priority: 1,
  },
  {
    key: 'totaal',
    label: 'Totaal',
    defaultWidth: '6.25rem',
    fractional: false,
    minWidth: 100,
    align: 'right',
    priority: 5,
  },
  { key: 'btw', label: 'Btw', defaultWidth: '5.25rem', fractional: false, minWidth: 84, align: 'right', priority: 2 },
];

const nameColumn: ListColumn = { key: 'name', label: 'Naam', align: 'left' };
const statusColumn: ListColumn = { key: 'status', label: 'Status', align: 'left' };

export const NAME_MIN_WIDTH = 160;
const STATUS_ESTIMATE = 112;
const STATUS_WIDTH = 128;
/** A status column without a status in any row: as wide as its heading. */
const EMPTY_STATUS_WIDTH = 56;
/** The share of the list a search hit's name keeps before data columns, and its cap in px. */
const HIT_NAME_SHARE = 0.55;
const HIT_NAME_CAP = 480;

export type ColumnWidths = Readonly<Record<string, number>>;

/** What the listed entries are, as far as the columns care. */
export interface ListShape {
  /** Search hits: each name carries its folder and why it was found on a line under it. */
  hits: boolean;
  /** No entry has a status. */
  noStatus: boolean;
}

const plainList: ListShape = { hits: false, noStatus: false };

/** The status column's width in px for search hits (its stored width wins), or null for the usual track. */
function hitStatusWidth(shape: ListShape, widths: ColumnWidths): number | null {
  if (!shape.hits) return null;
  return widths.status ?? (shape.noStatus ? EMPTY_STATUS_WIDTH : STATUS_WIDTH);
}

/** The width a search hit's name keeps before any data column is shown. */
export function hitNameWidth(width: number): number {
  return Math.max(NAME_MIN_WIDTH, Math.min(HIT_NAME_CAP, Math.round(width * HIT_NAME_SHARE)));
}

/**
 * The wanted data columns (table order, not stored order) that fit the list's width. For search hits the
 * name keeps its share and the status column counts at its real width, so what is shown never squeezes
 * the name below that share.
 */
export function fitDataColumns(
  wanted: readonly string[],
  width: number,
  widths: ColumnWidths,
  shape: ListShape = plainList,
): DataColumn[] {
  const shown = dataColumns.filter((c) => wanted.includes(c.key));
  const name = shape.hits ? hitNameWidth(width) : NAME_MIN_WIDTH;
  const status = hitStatusWidth(shape, widths) ?? widths.status ?? STATUS_ESTIMATE;
  const needed = () =>
    name +
    24 +
    status +
    shown.reduce((sum, c) => sum + Math.max(c.minWidth, widths[c.key] ?? 0), 0) +
    12 * (shown.length + 1);
  while (shown.length > 0 && needed() > width) {
    let drop = 0;
    shown.forEach((c, i) => {
      if (c.priority < shown[drop].priority) drop = i;
    });
    shown.splice(drop, 1);
  }
  return shown;
}

export interface ColumnChoice {
  width: number;
  dataColumns: boolean;
  dataColumnIds: readonly string[];
  widths: ColumnWidths;
  shape?: ListShape;
}

export function listColumns({
  width,
  dataColumns: withData,
  dataColumnIds,
  widths,
  shape = plainList,
}: ColumnChoice): ListColumn[] {
  // Search hits: an empty status column gives its room to the names.
  const status = shape.hits && shape.noStatus ? { ...statusColumn, track: `${EMPTY_STATUS_WIDTH}px` } : statusColumn;
  if (withData) {
    const shown = fitDataColumns(dataColumnIds, width, widths, shape);
    const name =
      shape.hits && shown.length > 0 ? { ...nameColumn, track: `minmax(${hitNameWidth(width)}px,1fr)` } : nameColumn;
    return [name, ...shown, status];
  }
  const out: ListColumn[] = [nameColumn, { key: 'modifiedAt', label: 'Gewijzigd', align: 'left' }];
  if (width >= 576) out.push({ key: 'size', label: 'Grootte', align: 'right' });
  if (width >= 768) out.push({ key: 'type', label: 'Type', align: 'left' });
  out.push(status);
  return out;
}

const fixedDefaults: Partial<Record<ColumnKey, number>> = {
  modifiedAt: 120,
  size: 72,
  type: 120,
  status: STATUS_WIDTH,
};

export function dataColumnOf(key: ColumnKey): DataColumn | undefined {
  return dataColumns.find((c) => c.key === key);
}

/** The grid track of one column: a stored width wins over the default. */
export function columnTrack(key: ColumnKey, widths: ColumnWidths): string {
  if (key === 'name') return `minmax(${NAME_MIN_WIDTH}px,1fr)`;
  const stored = widths[key];
  if (stored !== undefined) return `${stored}px`;
  const fixed = fixedDefaults[key];
  if (fixed !== undefined) return `${fixed}px`;
  return dataColumnOf(key)?.defaultWidth ?? '6rem';
}

export function gridTemplate(columns: readonly ListColumn[], widths: ColumnWidths): string {
  return columns
    .map((c) => (c.track !== undefined && widths[c.key] === undefined ? c.track : columnTrack(c.key, widths)))
    .join(' ');
}

/** The column a separator (at the left edge of column `index`) resizes, and whether dragging counts reversed. */
export function resizeTarget(columns: readonly ListColumn[], index: number): { key: ColumnKey; reversed: boolean } {
  const left = columns[index - 1];
  if (left.key === 'name') return { key: columns[index].key, reversed: true };
  return { key: left.key, reversed: false };
}

/**
 * How far a column may grow: without limit while data columns are shown; otherwise what the other
 * columns can give up (the name column down to its minimum, a fractional data column without a
 * stored width down to its minimum, nothing from a stored or fixed width).
 */
export function growthLimit(
  columns: readonly ListColumn[],
  changing: ColumnKey,
  withData: boolean,
  widths: ColumnWidths,
  currentWidth: (key: ColumnKey) => number,
): number {
  if (withData) return Infinity;
  let room = 0;
  for (const c of columns) {
    if (c.key === changing) continue;
    let min: number | null = null;
    if (c.key === 'name') min = NAME_MIN_WIDTH;
    else if (widths[c.key] === undefined && dataColumnOf(c.key)?.fractional) min = dataColumnOf(c.key)!.minWidth;
    if (min !== null) room += Math.max(0, currentWidth(c.key) - min);
  }
  return room;
}

export function resizedWidth(start: number, movement: number, reversed: boolean, limit: number): number {
  const signed = reversed ? -movement : movement;
  return clampColumnWidth(Math.min(start + signed, start + limit));
}

/** Widths that differ from the stored ones (a release without change saves nothing). */
export function sameWidths(a: ColumnWidths, b: ColumnWidths): boolean {
  const ka = Object.keys(a);
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k]);
}
