// The parts of the search bar: the query line, the prefix buttons, the examples and the status line.
import type { KeyboardEvent, RefObject } from 'react';
import { AlertTriangle, LoaderCircle, Search, X } from 'lucide-react';
import { Tip } from '../widgets/Tip';
import { hotkeyMap, hotkeyText } from '../commands/hotkeys';
import type { SearchSummary } from './searchRunner';
import { examples, prefixButtons, summaryText, withPrefix } from './searchBarTexts';

export function QueryLine({
  rootLabel,
  inputRef,
  text,
  onChange,
  onClear,
  onKeyDown,
  showExamples,
  onToggleExamples,
  onExit,
}: {
  rootLabel: string;
  inputRef: RefObject<HTMLInputElement | null>;
  text: string;
  onChange: (text: string) => void;
  onClear: () => void;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
  showExamples: boolean;
  onToggleExamples: () => void;
  onExit: () => void;
}) {
  return (
    <div className="flex items-center gap-2">
      <div className="relative flex h-8 min-w-0 flex-1 items-center">
        <Search aria-hidden className="pointer-events-none absolute left-2 size-4 text-fg-subtle" />
        <input
          ref={inputRef}
          data-search-input=""
          aria-label={`Zoeken in ${rootLabel} en alle submappen`}
          placeholder={`Zoek in ${rootLabel} en submappen: naam, bedrag:463,59, iban:NL…, status:vraag`}
          spellCheck={false}
          autoComplete="off"
          value={text}
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={onKeyDown}
          className="h-8 w-full rounded-md border border-line bg-surface-2 pr-8 pl-8 text-sm text-fg placeholder:text-fg-subtle focus:border-accent focus:outline-none"
        />
        {text ? (
          <button
            type="button"
            aria-label="Zoekopdracht wissen"
            title="Zoekopdracht wissen"
            onClick={onClear}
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
        onClick={onToggleExamples}
        className="h-8 shrink-0 rounded-md px-2 text-fg-muted hover:bg-surface-3 hover:text-fg aria-pressed:bg-accent-soft aria-pressed:text-accent"
      >
        {' Voorbeelden'}
      </button>
      <button
        type="button"
        onClick={onExit}
        className="flex h-8 shrink-0 items-center gap-1.5 rounded-md px-2 text-fg-muted hover:bg-surface-3 hover:text-fg"
      >
        {'Sluiten '}
        <kbd className="font-sans text-2xs text-fg-subtle">Esc</kbd>
      </button>
    </div>
  );
}

/** The buttons that add a prefix such as bedrag: to the query. */
export function PrefixButtons({ text, onChange }: { text: string; onChange: (text: string) => void }) {
  return (
    <div role="group" aria-label="Zoekcriteria" className="flex flex-wrap gap-1">
      {prefixButtons.map((b) => (
        <Tip key={b.insert} text={b.tip} side="top">
          <button
            type="button"
            onClick={() => onChange(withPrefix(text, b.insert))}
            className="rounded-md border border-line px-1.5 py-0.5 text-fg-muted hover:bg-surface-3 hover:text-fg"
          >
            {b.label}
          </button>
        </Tip>
      ))}
    </div>
  );
}

export function ExampleList({ onChoose }: { onChoose: (query: string) => void }) {
  return (
    <ul aria-label="Voorbeelden" className="grid gap-x-4 gap-y-0.5 @3xl:grid-cols-2">
      {examples.map(([example, explanation]) => (
        <li key={example}>
          <button
            type="button"
            onClick={() => onChoose(example)}
            className="flex w-full gap-2 rounded px-1 text-left hover:bg-surface-3"
          >
            <code className="text-accent">{example}</code>
            <span className="text-fg-muted">{explanation}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

/** What the search covers, what it found or that it runs, and what the query cannot read. */
export function SearchStatus({
  rootLabel,
  text,
  summary,
  problems,
}: {
  rootLabel: string;
  text: string;
  summary: SearchSummary | null;
  problems: readonly string[];
}) {
  return (
    <>
      <div role="status" className="flex min-h-4 items-center gap-1.5 text-fg-muted">
        {!text.trim() ? (
          <span>
            {`Alle submappen van ${rootLabel} worden doorzocht. Bedragen, IBAN, btw-nummers en tekst komen uit documenten die al gelezen zijn. Opnieuw zoeken: `}
            <kbd className="font-sans">{hotkeyText(hotkeyMap.refresh)}</kbd>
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
    </>
  );
}
