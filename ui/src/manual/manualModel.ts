// The manual's content model, its search and the change log's dates: pure, so each rule is a table.
import { foldForPalette } from '../commands/paletteSearch';

export interface ManualFigure {
  /** The figure's name; its picture is the asset of that name. */
  image: string;
  alt: string;
  /** Shown at most 28rem wide. */
  narrow?: boolean;
  caption?: string;
}

export interface ManualTopic {
  id: string;
  title: string;
  text: string[];
  steps?: string[];
  figures?: ManualFigure[];
}

export interface ManualSection {
  id: string;
  title: string;
  topics: ManualTopic[];
}

export type ManualPlace = 'handleiding' | 'versies';

/** The sections with only the topics whose title, paragraphs and steps hold every word of the query. */
export function searchManual(sections: readonly ManualSection[], query: string): ManualSection[] {
  const words = foldForPalette(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...sections];
  const matches = (t: ManualTopic) => {
    const text = foldForPalette([t.title, ...t.text, ...(t.steps ?? [])].join(' '));
    return words.every((w) => text.includes(w));
  };
  return sections.map((s) => ({ ...s, topics: s.topics.filter(matches) })).filter((s) => s.topics.length > 0);
}

export const noMatchText = (query: string) => `Niets gevonden voor "${query}".`;

/** A text with key combinations between backticks, as plain parts and lists of keys. */
export function keyParts(text: string): (string | string[])[] {
  return text
    .split(/`([^`]+)`/)
    .map((part, i) => (i % 2 === 1 ? part.split(/\+(?=.)/) : part))
    .filter((part) => part !== '');
}

export interface Release {
  version: string;
  /** YYYY-MM-DD */
  date: string;
  summary: string;
  changes: string[];
  /** The installer's file name. */
  file: string;
}

const releaseDate = new Intl.DateTimeFormat('nl-NL', {
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  timeZone: 'UTC',
});

/** "17 november 2026": read and written in UTC, so no time zone moves the day. */
export function formatReleaseDate(date: string): string {
  const d = new Date(`${date}T00:00:00Z`);
  return Number.isNaN(d.getTime()) ? date : releaseDate.format(d);
}

/** The offered version when the change log does not list it yet. */
export function unlistedOffer(releases: readonly Release[], offered: string | null): string | null {
  return offered && !releases.some((r) => r.version === offered) ? offered : null;
}
