export interface NavigationHistory {
  back: string[];
  forward: string[];
}

export type LoadMode = 'push' | 'back' | 'forward' | 'refresh' | 'replace';

export const HISTORY_LIMIT = 50;

export const emptyHistory = (): NavigationHistory => ({ back: [], forward: [] });

/** The history after a listing answered `answered` while `previous` was shown. */
export function nextHistory(
  history: NavigationHistory,
  mode: LoadMode,
  previous: string | null,
  answered: string,
): NavigationHistory {
  if (previous === null || previous === answered) return history;
  switch (mode) {
    case 'push':
      return { back: [...history.back, previous].slice(-HISTORY_LIMIT), forward: [] };
    case 'back':
      return { back: history.back.slice(0, -1), forward: [previous, ...history.forward] };
    case 'forward':
      return { back: [...history.back, previous], forward: history.forward.slice(1) };
    default:
      return history;
  }
}
