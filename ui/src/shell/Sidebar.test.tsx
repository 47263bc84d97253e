// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import * as Tooltip from '@radix-ui/react-tooltip';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Sidebar, type SidebarProps } from './Sidebar';
import { buildSections } from './sidebarSections';

beforeEach(async () => {
  localStorage.clear();
  const { setFetchForTests } = await import('../platform/invoke');
  setFetchForTests(
    async () => new Response('"geen back end"', { status: 500, headers: { 'content-type': 'application/json' } }),
  );
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const favs = [{ location: '/a/A' }, { location: '/a/B' }, { location: '/a/C' }];

function setup(over: Partial<SidebarProps> = {}, favorites = favs) {
  const ops = { remove: vi.fn(), rename: vi.fn(), move: vi.fn(), moveTo: vi.fn() };
  const onOpen = vi.fn();
  const { sections } = buildSections(
    favorites,
    { known: {}, cloud: [], drives: [{ path: '/', label: 'Systeem', kind: 'fixed' }] },
    true,
    'posix',
  );
  render(
    <Tooltip.Provider>
      <Sidebar
        collapsed={false}
        onToggle={() => {}}
        sections={sections}
        activeLocation="/a/B"
        onOpen={onOpen}
        favorites={ops}
        counts={new Map([['/a/C', 1234]])}
        {...over}
      />
    </Tooltip.Provider>,
  );
  return { ops, onOpen };
}

/** The favourites as rows 30 px high from the top of the page. */
function stackFavorites() {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const i = Number(this.getAttribute('data-fav-index'));
    const top = Number.isInteger(i) ? i * 30 : 0;
    return { x: 0, y: top, top, left: 0, bottom: top + 30, right: 200, width: 200, height: 30, toJSON: () => ({}) };
  });
}

const favButton = (label: string) => document.querySelector<HTMLElement>(`[data-sidebar-entry="fav:/a/${label}"]`)!;

describe('side bar', () => {
  test('entries carry their drop folder, the active one is marked, counts show in Dutch', () => {
    setup();
    expect(favButton('A').getAttribute('data-drop-folder')).toBe('/a/A');
    expect(favButton('B').getAttribute('aria-current')).toBe('location');
    expect(favButton('A').getAttribute('aria-current')).toBeNull();
    expect(favButton('C').textContent).toContain('1.234');
    expect(favButton('A').getAttribute('aria-keyshortcuts')).toBe('Alt+1');
  });

  test('collapsed: no empty favourites section, no headers; expanded: the hint', () => {
    setup({ collapsed: true }, []);
    expect(screen.queryByRole('region', { name: 'Favorieten' })).toBeNull();
    expect(screen.queryByRole('button', { name: /Deze pc/ })).toBeNull();
    cleanup();
    setup({}, []);
    expect(screen.getByRole('region', { name: 'Favorieten' }).textContent).toContain('Voeg een map toe met');
  });

  test('a closed section keeps only its header and is remembered', () => {
    setup();
    fireEvent.click(screen.getByRole('button', { name: /^Deze pc/ }));
    expect(screen.getByRole('region', { name: 'Deze pc' }).querySelector('[data-sidebar-entry]')).toBeNull();
    expect(JSON.parse(localStorage.getItem('od.closedSections')!)).toEqual(['pc']);
  });

  test('dragging the first favourite below the third moves it to the end; the release click opens nothing', () => {
    const { ops, onOpen } = setup();
    stackFavorites();
    const item = favButton('A').closest('li')!;
    fireEvent.pointerDown(item, { button: 0, pointerId: 1, clientY: 10 });
    fireEvent.pointerMove(item, { pointerId: 1, clientY: 13 });
    expect(ops.moveTo).not.toHaveBeenCalled();
    fireEvent.pointerMove(item, { pointerId: 1, clientY: 85 });
    fireEvent.pointerUp(item, { pointerId: 1, clientY: 85 });
    expect(ops.moveTo).toHaveBeenCalledWith('/a/A', 2);
    fireEvent.click(favButton('A'));
    expect(onOpen).not.toHaveBeenCalled();
    fireEvent.click(favButton('A'));
    expect(onOpen).toHaveBeenCalledWith('/a/A');
  });

  test('dropping a favourite back on its own place changes nothing', () => {
    const { ops } = setup();
    stackFavorites();
    const item = favButton('A').closest('li')!;
    fireEvent.pointerDown(item, { button: 0, pointerId: 1, clientY: 10 });
    fireEvent.pointerMove(item, { pointerId: 1, clientY: 20 });
    fireEvent.pointerUp(item, { pointerId: 1, clientY: 20 });
    expect(ops.moveTo).not.toHaveBeenCalled();
  });

  test('the remove button names the favourite', () => {
    const { ops } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'B verwijderen uit favorieten' }));
    expect(ops.remove).toHaveBeenCalledWith('/a/B');
  });

  test('renaming in place: Enter commits the text, Escape cancels', async () => {
    const { ops } = setup();
    fireEvent.contextMenu(favButton('B'));
    await act(async () => {});
    fireEvent.click(await screen.findByRole('menuitem', { name: 'Naam wijzigen' }));
    const field = await screen.findByLabelText('Naam van favoriet');
    expect((field as HTMLInputElement).value).toBe('B');
    fireEvent.change(field, { target: { value: 'Klanten' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(ops.rename).toHaveBeenCalledWith('/a/B', 'Klanten');
    expect(screen.queryByLabelText('Naam van favoriet')).toBeNull();

    fireEvent.contextMenu(favButton('C'));
    fireEvent.click(await screen.findByRole('menuitem', { name: 'Naam wijzigen' }));
    const again = await screen.findByLabelText('Naam van favoriet');
    fireEvent.change(again, { target: { value: 'Weg' } });
    fireEvent.keyDown(again, { key: 'Escape' });
    expect(ops.rename).toHaveBeenCalledTimes(1);
    expect(screen.queryByLabelText('Naam van favoriet')).toBeNull();
  });
});
