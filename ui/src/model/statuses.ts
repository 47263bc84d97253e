export type FileStatus = 'te-verwerken' | 'vraag' | 'gecontroleerd' | 'geboekt';

export interface StatusInfo {
  id: FileStatus;
  label: string;
  key: number;
  dot: string;
  badge: string;
}

/** In status order: the order of sorting and of every menu. */
export const statuses: readonly StatusInfo[] = [
  {
    id: 'te-verwerken',
    label: 'Te verwerken',
    key: 1,
    dot: 'bg-amber-500',
    badge: 'bg-amber-500/10 text-amber-700 ring-amber-500/25 dark:text-amber-300',
  },
  {
    id: 'vraag',
    label: 'Vraag klant',
    key: 2,
    dot: 'bg-rose-500',
    badge: 'bg-rose-500/10 text-rose-700 ring-rose-500/25 dark:text-rose-300',
  },
  {
    id: 'gecontroleerd',
    label: 'Gecontroleerd',
    key: 3,
    dot: 'bg-sky-500',
    badge: 'bg-sky-500/10 text-sky-700 ring-sky-500/25 dark:text-sky-300',
  },
  {
    id: 'geboekt',
    label: 'Geboekt',
    key: 4,
    dot: 'bg-emerald-500',
    badge: 'bg-emerald-500/10 text-emerald-700 ring-emerald-500/25 dark:text-emerald-300',
  },
];

export function isStatus(value: unknown): value is FileStatus {
  return statuses.some((s) => s.id === value);
}

export function statusInfo(status: FileStatus): StatusInfo {
  return statuses.find((s) => s.id === status)!;
}

/** Position in the status order; no status comes after all four. */
export function statusRank(status: FileStatus | null): number {
  const i = statuses.findIndex((s) => s.id === status);
  return i < 0 ? statuses.length : i;
}
