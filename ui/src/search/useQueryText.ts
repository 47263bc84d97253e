// The query line's text: it follows the location unless the user is typing, runs a readable query a moment
// after the last key, and Escape, Enter and the down arrow do what the bar promises.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { useLatest } from '../common/useLatest';
import { parseQuery } from './queryLanguage';

export const DEBOUNCE_MS = 150;

export function useQueryText({
  query,
  inputRef,
  onQueryChange,
  onExit,
  onFocusList,
}: {
  /** The query of the shown location. */
  query: string;
  inputRef: RefObject<HTMLInputElement | null>;
  onQueryChange: (text: string) => void;
  onExit: () => void;
  onFocusList: () => void;
}) {
  const [text, setText] = useState(query);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const problems = useMemo(() => parseQuery(text).problems, [text]);
  const latestChange = useLatest(onQueryChange);

  // The text follows the location (history, another tab) unless the user is typing in it.
  useEffect(() => {
    if (document.activeElement !== inputRef.current) setText(query);
  }, [query, inputRef]);

  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => cancel, []);

  const change = (next: string) => {
    setText(next);
    cancel();
    // A query the language cannot read is not run: the pane keeps its results and the bar says why.
    if (next === query || parseQuery(next).problems.length > 0) return;
    timer.current = setTimeout(() => {
      timer.current = null;
      latestChange.current(next);
    }, DEBOUNCE_MS);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      if (text) change('');
      else {
        // The cleared text's pending search would otherwise start again after leaving.
        cancel();
        onExit();
      }
    } else if (e.key === 'Enter' || e.key === 'ArrowDown') {
      e.preventDefault();
      // The typed call would list the same location again, which rescans the whole tree.
      cancel();
      if (text !== query && problems.length === 0) onQueryChange(text);
      onFocusList();
    }
  };

  /** Sets the text and puts the caret at its end. */
  const changeAndFocus = (next: string) => {
    change(next);
    requestAnimationFrame(() => {
      const input = inputRef.current;
      if (!input) return;
      input.focus();
      input.setSelectionRange(input.value.length, input.value.length);
    });
  };

  return { text, problems, change, changeAndFocus, onKeyDown };
}
