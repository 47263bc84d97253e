// nl-NL formats and the Dutch text comparison used by every view.

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/** Milliseconds since 1970 as local YYYY-MM-DDTHH:MM:SS. */
export function localDateTime(ms: number): string {
  const d = new Date(ms);
  return (
    `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}` +
    `T${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`
  );
}

function parseDate(text: string): Date | null {
  if (!text) return null;
  // A bare date is a local date, not UTC midnight.
  const bare = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  const d = bare ? new Date(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3])) : new Date(text);
  return Number.isNaN(d.getTime()) ? null : d;
}

export function formatDate(text: string): string {
  const d = parseDate(text);
  return d ? `${pad(d.getDate())}-${pad(d.getMonth() + 1)}-${d.getFullYear()}` : '';
}

export function formatDateTime(text: string): string {
  const d = parseDate(text);
  return d ? `${formatDate(text)} ${pad(d.getHours())}:${pad(d.getMinutes())}` : '';
}

const moneyFormats = new Map<string, Intl.NumberFormat>();

export function formatMoney(amount: number, currency = 'EUR'): string {
  let f = moneyFormats.get(currency);
  if (!f) {
    f = new Intl.NumberFormat('nl-NL', { style: 'currency', currency });
    moneyFormats.set(currency, f);
  }
  return f.format(amount);
}

const amountFormat = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const countFormat = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 0 });
const oneDecimal = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 1 });
const noDecimal = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 0 });

export function formatAmount(amount: number): string {
  return amountFormat.format(amount);
}

export function formatCount(n: number): string {
  return countFormat.format(n);
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ['KB', 'MB', 'GB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const shown = value < 10 ? oneDecimal.format(value) : noDecimal.format(value);
  return `${shown} ${units[unit]}`;
}

/** Canonical decomposition, accents removed, lower case: the form every name filter compares. */
export function foldText(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/** Numbers by value, case and accents ignored ("Map 2" before "Map 10"). */
export const dutchCollator = new Intl.Collator('nl', { numeric: true, sensitivity: 'base' });
