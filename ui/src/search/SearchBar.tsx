// Above the list of a pane that shows a search: the query line with its prefix buttons and examples,
// what the last run found, what the query could not read, and the documents not read yet.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { AlertTriangle, LoaderCircle, Search, X } from 'lucide-react';
import { parseSearchLocation } from '../model/location';
import { formatCount } from '../model/format';
import type { FileEntry } from '../model/fileEntry';
import { readInTurns, type ReadRun } from '../widgets/readInTurns';
import { Tip } from '../widgets/Tip';
import { hotkeyMap, hotkeyText } from '../commands/hotkeys';
import { parseQuery } from './queryLanguage';
import { LISTED_MAX, useSearchSummary, type SearchSummary } from './searchRunner';

export const DEBOUNCE_MS = 150;

export const prefixButtons: readonly { label: string; insert: string; tip: string }[] = [
  {
    label: 'Factuurbedrag',
    insert: 'bedrag:',
    tip: 'Totaal incl. of excl. btw, of te betalen. Ook >1000, <50 of 100..500',
  },
  { label: 'Btw', insert: 'btw:', tip: 'Btw-bedrag (btw:80,46), btw-nummer (btw:NL855…), btw:verlegd of btw:icp' },
  { label: 'IBAN', insert: 'iban:', tip: 'IBAN of een deel ervan' },
  { label: 'Factuurnr.', insert: 'factuur:', tip: 'Factuurnummer (of een deel)' },
  {
    label: 'Relatie',
    insert: 'relatie:',
    tip: 'Leverancier of klant; met spaties tussen aanhalingstekens: relatie:"van gelder"',
  },
  { label: 'Factuurdatum', insert: 'datum:', tip: '2026, 2026-03, q1-2026, 16-03-2026 of 01-01-2026..31-03-2026' },
  { label: 'Status', insert: 'status:', tip: 'te-verwerken, vraag, gecontroleerd, geboekt of geen' },
  {
    label: 'Type',
    insert: 'type:',
    tip: 'pdf, foto, excel, word, bank, efactuur, auditfile, xbrl, archief, mail of map',
  },
  { label: 'Tekst', insert: 'tekst:', tip: 'Woorden in de tekst van het document: tekst:"kaap kantoor"' },
  { label: 'Gewijzigd', insert: 'gewijzigd:', tip: 'Wijzigingsdatum van het bestand, zoals bij Factuurdatum' },
];

export const examples: readonly [string, string][] = [
  ['factuur 2026', 'naam bevat beide woorden'],
  ['*.pdf -concept', 'jokers; met een minteken: niet'],
  ['bedrag:463,59', 'factuurbedrag (incl., excl. of te betalen)'],
  ['bedrag:>1000 type:pdf', "PDF's boven € 1.000"],
  ['463,59', 'dit bedrag ergens in het document'],
  ['btw:verlegd datum:q1-2026', 'verlegde btw in het eerste kwartaal'],
  ['iban:NL32INGB', 'op IBAN (deel)'],
  ['relatie:flink status:vraag', 'leverancier, met status Vraag klant'],
];

/** The line under the bar for a search that has run. */
export function summaryText(s: SearchSummary): string {
  let text = `${formatCount(s.total)} ${s.total === 1 ? 'resultaat' : 'resultaten'}`;
  if (s.total > LISTED_MAX) text += ` (de eerste ${formatCount(LISTED_MAX)} staan in de lijst)`;
  text += ` · ${formatCount(s.scanned)} bestanden doorzocht · ${s.elapsedMs} ms`;
  if (s.truncated) text += ' · alleen het eerste miljoen bestanden';
  if (s.candidatesCut) text += ' · alleen de eerste 100.000 namen zijn verder doorzocht, verfijn de zoekopdracht';
  return text;
}

export function unreadText(n: number): string {
  return `${formatCount(n)} ${n === 1 ? 'document is' : 'documenten zijn'} nog niet gelezen; de inhoud daarvan is niet doorzocht.`;
}

/** The text with a prefix appended: trailing spaces go, one space parts it from what is there. */
export function withPrefix(text: string, insert: string): string {
  const kept = text.replace(/\s+$/, '');
  return kept ? `${kept} ${insert}` : insert;
}

export interface SearchBarProps {
  location: string;
  rootLabel: string;
  onQueryChange: (text: string) => void;
  onExit: () => void;
  onFocusList: () => void;
  onRefresh: () => void;
  inputRef?: RefObject<HTMLInputElement | null>;
  /** Reads one document into the content index. */
  read: (file: FileEntry) => Promise<unknown>;
}

export function SearchBar(p: SearchBarProps) {
  const query = parseSearchLocation(p.location)?.query ?? '';
  const [text, setText] = useState(query);
  const [showExamples, setShowExamples] = useState(false);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const ownRef = useRef<HTMLInputElement | null>(null);
  const inputRef = p.inputRef ?? ownRef;
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const run = useRef<ReadRun | null>(null);
  const summary = useSearchSummary(p.location);
  const problems = useMemo(() => parseQuery(text).problems, [text]);
  const latest = useRef(p);
  latest.current = p;

  // The text follows the location (history, another tab) unless the user is typing in it.
  useEffect(() => {
    if (document.activeElement !== inputRef.current) setText(query);
  }, [query, inputRef]);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
      run.current?.stop();
    },
    [],
  );

  const change = (next: string) => {
    setText(next);
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    // A query the language cannot read is not run: the pane keeps its results and the bar says why.
    if (next === query || parseQuery(next).problems.length > 0) return;
    timer.current = setTimeout(() => {
      timer.current = null;
      latest.current.onQueryChange(next);
    }, DEBOUNCE_MS);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      if (text) change('');
      else {
        // The cleared text's pending search would otherwise start again after leaving.
        if (timer.current) clearTimeout(timer.current);
        timer.current = null;
        p.onExit();
      }
    } else if (e.key === 'Enter' || e.key === 'ArrowDown') {
      e.preventDefault();
      // The typed call would list the same location again, which rescans the whole tree.
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      if (text !== query && problems.length === 0) p.onQueryChange(text);
      p.onFocusList();
    }
  };

  const focusEnd = () =>
    requestAnimationFrame(() => {
      const input = inputRef.current;
      if (!input) return;
      input.focus();
      input.setSelectionRange(input.value.length, input.value.length);
    });

  const readUnread = (files: FileEntry[]) => {
    setProgress({ done: 0, total: files.length });
    const r = readInTurns(files, p.read, (done) => setProgress({ done, total: files.length }));
    run.current = r;
    void r.done.then(() => {
      if (run.current !== r) return;
      run.current = null;
      setProgress(null);
      latest.current.onRefresh();
    });
  };

  const refreshKey = hotkeyText(hotkeyMap.refresh);

  const unread = summary?.unread ?? [];

  return (
    <div className="flex shrink-0 flex-col gap-1.5 border-b border-line bg-surface px-2 py-2 text-xs">
      <div className="flex items-center gap-2">
        <div className="relative flex h-8 min-w-0 flex-1 items-center">
          <Search aria-hidden className="pointer-events-none absolute left-2 size-4 text-fg-subtle" />
          <input
            ref={inputRef}
            data-search-input=""
            aria-label={`Zoeken in ${p.rootLabel} en alle submappen`}
            placeholder={`Zoek in ${p.rootLabel} en submappen: naam, bedrag:463,59, iban:NL…, status:vraag`}
            spellCheck={false}
            autoComplete="off"
            value={text}
            onChange={(e) => change(e.target.value)}
            onKeyDown={onKeyDown}
            className="h-8 w-full rounded-md border border-line bg-surface-2 pr-8 pl-8 text-sm text-fg placeholder:text-fg-subtle focus:border-accent focus:outline-none"
          />
          {text ? (
            <button
              type="button"
              aria-label="Zoekopdracht wissen"
              title="Zoekopdracht wissen"
              onClick={() => {
                change('');
                focusEnd();
              }}
              className="absolute right-1 flex size-6 items-center justify-center rounded text-fg-muted hover:bg-surface-3"
            >
              <X className="size-3.5" aria-hidden />
            </button>
          ) : null}
        </div>
        <button
          type="button"
          aria-expanded={showExamples}
          aria-pressed={showExamples}
          onClick={() => setShowExamples((v) => !v)}
          className="h-8 shrink-0 rounded-md px-2 text-fg-muted hover:bg-surface-3 hover:text-fg aria-pressed:bg-accent-soft aria-pressed:text-accent"
        >
          {' Voorbeelden'}
        </button>
        <button
          type="button"
          onClick={p.onExit}
          className="flex h-8 shrink-0 items-center gap-1.5 rounded-md px-2 text-fg-muted hover:bg-surface-3 hover:text-fg"
        >
          {'Sluiten '}
          <kbd className="font-sans text-2xs text-fg-subtle">Esc</kbd>
        </button>
      </div>
      <div role="group" aria-label="Zoekcriteria" className="flex flex-wrap gap-1">
        {prefixButtons.map((b) => (
          <Tip key={b.insert} text={b.tip} side="top">
            <button
              type="button"
              onClick={() => {
                const next = withPrefix(text, b.insert);
                change(next);
                focusEnd();
              }}
              className="rounded-md border border-line px-1.5 py-0.5 text-fg-muted hover:bg-surface-3 hover:text-fg"
            >
              {b.label}
            </button>
          </Tip>
        ))}
      </div>
      {showExamples ? (
        <ul aria-label="Voorbeelden" className="grid gap-x-4 gap-y-0.5 @3xl:grid-cols-2">
          {examples.map(([example, explanation]) => (
            <li key={example}>
              <button
                type="button"
                onClick={() => {
                  change(example);
                  focusEnd();
                }}
                className="flex w-full gap-2 rounded px-1 text-left hover:bg-surface-3"
              >
                <code className="text-accent">{example}</code>
                <span className="text-fg-muted">{explanation}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <div role="status" className="flex min-h-4 items-center gap-1.5 text-fg-muted">
        {!text.trim() ? (
          <span>
            {`Alle submappen van ${p.rootLabel} worden doorzocht. Bedragen, IBAN, btw-nummers en tekst komen uit documenten die al gelezen zijn. Opnieuw zoeken: `}
            <kbd className="font-sans">{refreshKey}</kbd>
          </span>
        ) : summary ? (
          <span className="tabular-nums">{summaryText(summary)}</span>
        ) : (
          <>
            <LoaderCircle aria-hidden className="size-3.5 animate-spin" />
            <span> Zoeken…</span>
          </>
        )}
      </div>
      {problems.length > 0 ? (
        <div role="alert" className="flex items-center gap-1.5 text-amber-700 dark:text-amber-400">
          <AlertTriangle aria-hidden className="size-3.5 shrink-0" />
          <span>{problems.join(' · ')}</span>
        </div>
      ) : null}
      {unread.length > 0 || progress ? (
        <div className="flex items-center gap-3 rounded-md bg-amber-500/5 px-2 py-1 text-fg-muted">
          <span className="min-w-0 flex-1 truncate">{unreadText(unread.length)}</span>
          {progress ? (
            <>
              <LoaderCircle aria-hidden className="size-3.5 animate-spin" />
              <span className="tabular-nums">{` Lezen ${formatCount(progress.done)} van ${formatCount(progress.total)}`}</span>
              <button
                type="button"
                onClick={() => run.current?.stop()}
                className="rounded-md border border-line px-2 py-0.5 hover:bg-surface-2"
              >
                Stoppen
              </button>
            </>
          ) : (
            <button
              type="button"
              onClick={() => readUnread(unread.slice())}
              className="rounded-md bg-accent px-2 py-0.5 font-medium text-accent-fg hover:opacity-90"
            >
              Nu lezen
            </button>
          )}
        </div>
      ) : null}
    </div>
  );
}
