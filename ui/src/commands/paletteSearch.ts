// The palette's matching and ranking: written out by hand, because the rules are exact.
import type { FileEntry } from '../model/fileEntry';
import { commandGroups, type Command } from './command';

/** Decomposed, accents removed, lower case. */
export function foldForPalette(text: string): string {
  return text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
}

const WORD_START = /[\s:_\-.(/]/;

/** 0 when a query word is missing; else 4, 3 or 1 per word for a match at the start, after a separator, or inside. */
export function wordScore(text: string, query: string): number {
  const words = foldForPalette(query).trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return 1;
  const folded = foldForPalette(text);
  let score = 0;
  for (const w of words) {
    const at = folded.indexOf(w);
    if (at < 0) return 0;
    score += at === 0 ? 4 : WORD_START.test(folded[at - 1]) ? 3 : 1;
  }
  return score;
}

export function commandScore(c: Pick<Command, 'label' | 'group' | 'hint' | 'keywords'>, query: string): number {
  const all = [c.label, c.group, c.hint ?? '', ...(c.keywords ?? [])].join(' ');
  return Math.max(2 * wordScore(c.label, query), wordScore(all, query));
}

export type PaletteItem = { kind: 'command'; command: Command } | { kind: 'file'; file: FileEntry };

export interface PaletteGroup {
  title: string;
  items: PaletteItem[];
}

const FILE_LIMIT = 6;

export function paletteSearch(
  query: string,
  commands: readonly Command[],
  files: readonly FileEntry[],
): PaletteGroup[] {
  const shown = commands.filter((c) => !c.hidden);
  const out: PaletteGroup[] = [];
  if (!query.trim()) {
    for (const g of commandGroups) {
      const items = shown.filter((c) => c.group === g).map((command): PaletteItem => ({ kind: 'command', command }));
      if (items.length > 0) out.push({ title: g, items });
    }
    return out;
  }
  // Array sort is stable: equal scores keep list order.
  const ranked = shown
    .map((command) => ({ command, score: commandScore(command, query) }))
    .filter((r) => r.score > 0)
    .sort((a, b) => b.score - a.score);
  if (ranked.length > 0) {
    out.push({ title: 'Opdrachten', items: ranked.map(({ command }) => ({ kind: 'command', command })) });
  }
  const matching: PaletteItem[] = [];
  for (const file of files) {
    if (matching.length === FILE_LIMIT) break;
    if (wordScore(file.name, query) > 0) matching.push({ kind: 'file', file });
  }
  if (matching.length > 0) out.push({ title: 'Bestanden in deze map', items: matching });
  return out;
}
