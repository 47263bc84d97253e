// Above the list of a pane that shows a search: the query line with its prefix buttons and examples,
// what the last run found, what the query could not read, and the documents not read yet.
import { useRef, useState, type RefObject } from 'react';
import { parseSearchLocation } from '../model/location';
import type { FileEntry } from '../model/fileEntry';
import { UnreadBar, useReadInTurns } from '../widgets/UnreadBar';
import { useSearchSummary } from './searchRunner';
import { unreadText } from './searchBarTexts';
import { useQueryText } from './useQueryText';
import { ExampleList, PrefixButtons, QueryLine, SearchStatus } from './SearchBarParts';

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
  const [showExamples, setShowExamples] = useState(false);
  const ownRef = useRef<HTMLInputElement | null>(null);
  const inputRef = p.inputRef ?? ownRef;
  const { text, problems, change, changeAndFocus, onKeyDown } = useQueryText({ ...p, query, inputRef });
  const summary = useSearchSummary(p.location);
  // What was read counts once the search runs again.
  const { reading, start, stop } = useReadInTurns(p.read, p.onRefresh);
  const unread = summary?.unread ?? [];

  return (
    <div className="flex shrink-0 flex-col gap-1.5 border-b border-line bg-surface px-2 py-2 text-xs">
      <QueryLine
        rootLabel={p.rootLabel}
        inputRef={inputRef}
        text={text}
        onChange={change}
        onClear={() => changeAndFocus('')}
        onKeyDown={onKeyDown}
        showExamples={showExamples}
        onToggleExamples={() => setShowExamples((v) => !v)}
        onExit={p.onExit}
      />
      <PrefixButtons text={text} onChange={changeAndFocus} />
      {showExamples ? <ExampleList onChoose={changeAndFocus} /> : null}
      <SearchStatus rootLabel={p.rootLabel} text={text} summary={summary} problems={problems} />
      {unread.length > 0 || reading ? (
        <UnreadBar
          look="line"
          message={unreadText(unread.length)}
          reading={reading}
          onRead={() => start(unread)}
          onStop={stop}
        />
      ) : null}
    </div>
  );
}
