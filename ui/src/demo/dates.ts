// Calendar dates of the demo as day numbers in UTC, so adding days never meets a time zone.
const DAY_MS = 86_400_000;

export function dayNumber(iso: string): number {
  return Date.UTC(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)) - 1, Number(iso.slice(8, 10))) / DAY_MS;
}

export function isoDay(day: number): string {
  return new Date(day * DAY_MS).toISOString().slice(0, 10);
}

export function addDays(iso: string, days: number): string {
  return isoDay(dayNumber(iso) + days);
}

/** The last day of a month given as YYYY-MM. */
export function lastDayOfMonth(month: string): string {
  const y = Number(month.slice(0, 4));
  const m = Number(month.slice(5, 7));
  return isoDay(Date.UTC(y, m, 0) / DAY_MS);
}

/** The month before YYYY-MM, as YYYY-MM. */
export function previousMonth(month: string): string {
  return addDays(`${month}-01`, -1).slice(0, 7);
}

/** The months from one YYYY-MM to another, both included. */
export function monthsBetween(from: string, to: string): string[] {
  const months: string[] = [];
  for (let m = from; m <= to; m = addDays(lastDayOfMonth(m), 1).slice(0, 7)) months.push(m);
  return months;
}

export const pad2 = (n: number): string => String(n).padStart(2, '0');
