// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import * as Tooltip from '@radix-ui/react-tooltip';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { newFileEntry } from '../model/fileEntry';
import { searchLocation } from '../model/location';
import { parseQuery } from './queryLanguage';
import { SearchBar, type SearchBarProps } from './SearchBar';
import { summaryText, unreadText, withPrefix } from './searchBarTexts';
import { searchSummaries, type SearchSummary } from './searchRunner';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function props(over: Partial<SearchBarProps> = {}): SearchBarProps {
  return {
    location: searchLocation('/data', ''),
    rootLabel: 'data',
    onQueryChange: vi.fn(),
    onExit: vi.fn(),
    onFocusList: vi.fn(),
    onRefresh: vi.fn(),
    read: vi.fn(async () => {}),
    ...over,
  };
}

const bar = (p: SearchBarProps) =>
  render(
    <Tooltip.Provider>
      <SearchBar {...p} />
    </Tooltip.Provider>,
  );
const input = () => screen.getByRole('textbox', { name: 'Zoeken in data en alle submappen' }) as HTMLInputElement;

const summary = (over: Partial<SearchSummary>): SearchSummary => ({
  location: '',
  query: parseQuery('x'),
  total: 0,
  scanned: 0,
  elapsedMs: 0,
  truncated: false,
  unread: [],
  candidatesCut: false,
  ...over,
});

describe('typing', () => {
  beforeEach(() => void vi.useFakeTimers());

  test('changes within 150 ms make one call with the last text', () => {
    const p = props();
    bar(p);
    fireEvent.change(input(), { target: { value: 'a' } });
    act(() => void vi.advanceTimersByTime(100));
    fireEvent.change(input(), { target: { value: 'ab' } });
    act(() => void vi.advanceTimersByTime(149));
    expect(p.onQueryChange).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(p.onQueryChange).toHaveBeenCalledTimes(1);
    expect(p.onQueryChange).toHaveBeenCalledWith('ab');
  });

  test.each(['Enter', 'ArrowDown'])('%s searches at once and focuses the list', (key) => {
    const p = props();
    bar(p);
    fireEvent.change(input(), { target: { value: 'factuur' } });
    fireEvent.keyDown(input(), { key });
    expect(p.onQueryChange).toHaveBeenCalledWith('factuur');
    expect(p.onFocusList).toHaveBeenCalledTimes(1);
    act(() => void vi.advanceTimersByTime(500));
    expect(p.onQueryChange).toHaveBeenCalledTimes(1);
  });

  test('a query the language cannot read is not run and says why', () => {
    const p = props();
    bar(p);
    fireEvent.change(input(), { target: { value: 'bedrag:abc' } });
    act(() => void vi.advanceTimersByTime(500));
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(p.onQueryChange).not.toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toBe('Geen bedrag: abc');
  });

  test('Escape clears the text, and leaves the search when it is empty', () => {
    const p = props({ location: searchLocation('/data', 'abc') });
    bar(p);
    expect(input().value).toBe('abc');
    fireEvent.keyDown(input(), { key: 'Escape' });
    expect(input().value).toBe('');
    expect(p.onExit).not.toHaveBeenCalled();
    fireEvent.keyDown(input(), { key: 'Escape' });
    expect(p.onExit).toHaveBeenCalledTimes(1);
    // The cleared text must not search again once the search is left (a slow exit would race it).
    act(() => void vi.advanceTimersByTime(500));
    expect(p.onQueryChange).not.toHaveBeenCalled();
  });
});

test('a prefix button appends its prefix after one space', () => {
  bar(props({ location: searchLocation('/data', 'factuur  ') }));
  fireEvent.click(screen.getByRole('button', { name: 'Factuurbedrag' }));
  expect(input().value).toBe('factuur bedrag:');
  expect(withPrefix('', 'iban:')).toBe('iban:');
});

test('an example replaces the text', () => {
  bar(props({ location: searchLocation('/data', 'x') }));
  fireEvent.click(screen.getByRole('button', { name: /Voorbeelden/ }));
  fireEvent.click(screen.getByRole('button', { name: /iban:NL32INGB/ }));
  expect(input().value).toBe('iban:NL32INGB');
});

test.each([
  [summary({ total: 1, scanned: 1234, elapsedMs: 12 }), '1 resultaat · 1.234 bestanden doorzocht · 12 ms'],
  [
    summary({ total: 2500, scanned: 2_000_000, elapsedMs: 900, truncated: true }),
    '2.500 resultaten (de eerste 2.000 staan in de lijst) · 2.000.000 bestanden doorzocht · 900 ms · alleen het eerste miljoen bestanden',
  ],
  [
    summary({ total: 0, scanned: 5, candidatesCut: true }),
    '0 resultaten · 5 bestanden doorzocht · 0 ms · alleen de eerste 100.000 namen zijn verder doorzocht, verfijn de zoekopdracht',
  ],
])('summary line %#', (s, want) => expect(summaryText(s)).toBe(want));

test('unread documents are read three at a time, then the search runs again', async () => {
  const location = searchLocation('/data', 'tekst:huur');
  const files = Array.from({ length: 7 }, (_, i) => newFileEntry(`/data/${i}.pdf`, '/data'));
  let inFlight = 0;
  let most = 0;
  const waiting: (() => void)[] = [];
  const read = vi.fn(
    () =>
      new Promise<void>((resolve) => {
        most = Math.max(most, ++inFlight);
        waiting.push(() => {
          inFlight--;
          resolve();
        });
      }),
  );
  const p = props({ location, read });
  bar(p);
  act(() => searchSummaries.record(summary({ location, query: parseQuery('tekst:huur'), unread: files })));
  expect(screen.getByText(unreadText(7))).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Nu lezen' }));
  expect(screen.getByText(/Lezen 0 van 7/)).toBeTruthy();
  await act(async () => waiting.shift()!());
  await act(async () => waiting.shift()!());
  fireEvent.click(screen.getByRole('button', { name: 'Stoppen' }));
  while (waiting.length) await act(async () => waiting.shift()!());
  expect([most, read.mock.calls.length]).toEqual([3, 5]);
  expect(p.onRefresh).toHaveBeenCalledTimes(1);
  expect(screen.queryByText(/Lezen/)).toBeNull();
});

test('the help line names the root when the text is blank', () => {
  bar(props());
  expect(screen.getByRole('status').textContent).toMatch(/^Alle submappen van data worden doorzocht\./);
});
