// Where a window's first pane starts: the "map" of its address, else the saved tab, else the last
// location; then Downloads (or the first known folder that resolves); in the demo the first demo
// folder. Starts are silent, and the first that lists ends the search.
import { demoFolders } from '../model/demoFolders';
import { knownFolderOrder, type KnownFolderKey } from './sidebarSections';

export interface StartInput {
  /** The "map" parameter: null when absent, "" when present but empty. */
  map: string | null;
  saved: string | null;
  lastLocation: string | null;
  inShell: boolean;
}

/** The first candidates, known before any lookup. A present "map", even empty, rules out the stored ones. */
export function firstCandidates(input: StartInput): string[] {
  const list = input.map !== null ? [input.map] : [input.saved, input.lastLocation];
  return list.filter((c): c is string => typeof c === 'string' && c !== '');
}

/** Downloads, else the first of desktop, downloads, documents, pictures that resolved. */
export function downloadsCandidate(known: Partial<Record<KnownFolderKey, string>>): string | null {
  return known.downloads || knownFolderOrder.map(({ key }) => known[key]).find((p) => !!p) || null;
}

export interface StartDeps {
  known: () => Promise<Partial<Record<KnownFolderKey, string>>>;
  tryStart: (location: string) => Promise<boolean>;
}

/** Tries the candidates in order and answers the one that listed, or null. */
export async function chooseStart(input: StartInput, deps: StartDeps): Promise<string | null> {
  const tried = new Set<string>();
  const attempt = async (c: string | null) => {
    if (!c || tried.has(c)) return false;
    tried.add(c);
    return deps.tryStart(c);
  };
  for (const c of firstCandidates(input)) if (await attempt(c)) return c;
  if (input.inShell) {
    // Without the known folders the start goes on to the next candidate.
    const known = await deps.known().catch(() => ({}));
    const d = downloadsCandidate(known);
    if (await attempt(d)) return d;
  } else {
    const demo = `demo:${demoFolders[0].id}`;
    if (await attempt(demo)) return demo;
  }
  return null;
}

/** The "map" parameter of a page address: null when absent (read once per page). */
export function mapParameter(search: string): string | null {
  return new URLSearchParams(search).get('map');
}
