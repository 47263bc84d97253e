// @vitest-environment happy-dom
import { useState } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { NavigationBar, countText, type NavigationBarProps } from './NavigationBar';
import { TabBar } from './TabBar';

afterEach(() => cleanup());

function props(over: Partial<NavigationBarProps> = {}): NavigationBarProps {
  return {
    crumbs: [
      { label: 'Deze pc', location: 'pc:' },
      { label: 'Data', location: '/data' },
    ],
    canGoBack: false,
    canGoForward: true,
    canGoUp: true,
    loading: false,
    onBack: vi.fn(),
    onForward: vi.fn(),
    onUp: vi.fn(),
    onRefresh: vi.fn(),
    onNavigate: vi.fn(),
    addressText: '/data',
    editingAddress: false,
    onEditAddress: vi.fn(),
    onSubmitAddress: vi.fn(async () => true),
    favorite: null,
    query: '',
    onQueryChange: vi.fn(),
    typeFilter: null,
    onTypeFilterChange: vi.fn(),
    visibleCount: 3,
    totalCount: 3,
    previewOpen: true,
    onTogglePreview: vi.fn(),
    dataColumns: false,
    onToggleDataColumns: vi.fn(),
    onPalette: vi.fn(),
    onSearch: null,
    ...over,
  };
}

function bar(over: Partial<NavigationBarProps> = {}) {
  const p = props(over);
  render(<NavigationBar {...p} />);
  return p;
}

describe('navigation bar', () => {
  test.each([
    [3, 3, false, '3 items'],
    [1, 1, false, '1 item'],
    [2, 12345, false, '2 van 12.345'],
    [0, 0, false, '0 items'],
    // A listing still arriving: the count is of its first part, and says so.
    [2000, 2000, true, '2.000 items…'],
    [12, 2000, true, '12 van 2.000…'],
  ])('count %d of %d, arriving %s', (visible, total, arriving, text) => {
    expect(countText(visible, total, arriving)).toBe(text);
  });

  test('buttons follow the state; crumbs navigate; the empty bar edits the address', () => {
    const p = bar();
    expect((screen.getByLabelText('Terug') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByLabelText('Vooruit').getAttribute('title')).toBe('Vooruit');
    expect((screen.getByLabelText('Zoeken in deze map en submappen') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByLabelText('Voorbeeldvenster sluiten').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByText('Deze pc'));
    expect(p.onNavigate).toHaveBeenCalledWith('pc:');
    fireEvent.click(screen.getByRole('navigation', { name: 'Pad' }));
    expect(p.onEditAddress).toHaveBeenCalledWith(true);
    expect(screen.queryByLabelText('Toevoegen aan favorieten')).toBeNull();
  });

  test('a shortcut is shown only when the window says it works', () => {
    bar({ hotkeys: { back: 'Alt+Links', filter: 'Ctrl+F' } });
    expect(screen.getByLabelText('Terug').getAttribute('title')).toBe('Terug (Alt+Links)');
    expect(screen.getByLabelText('Bovenliggende map').getAttribute('title')).toBe('Bovenliggende map');
    expect(screen.getByText('Ctrl+F').tagName).toBe('KBD');
    cleanup();
    bar();
    expect(screen.queryByText('Ctrl+F')).toBeNull();
    expect(screen.getByTitle('Opdrachten').textContent).toBe('Opdrachten');
  });

  test('the type toggle clears when pressed again', () => {
    const p = bar({ typeFilter: 'pdf' });
    fireEvent.click(screen.getByRole('button', { name: 'PDF' }));
    fireEvent.click(screen.getByRole('button', { name: 'Bank' }));
    expect(vi.mocked(p.onTypeFilterChange).mock.calls).toEqual([[null], ['bank']]);
  });

  test.each([
    [true, 1],
    [false, 0],
  ])('address Enter with navigation %s closes %d times; keys are not passed on', async (ok, closes) => {
    const outer = vi.fn();
    const onEditAddress = vi.fn();
    const onSubmitAddress = vi.fn(async () => ok);
    render(
      <div onKeyDown={outer}>
        <NavigationBar {...props({ editingAddress: true, onEditAddress, onSubmitAddress })} />
      </div>,
    );
    const input = screen.getByLabelText('Adres') as HTMLInputElement;
    expect(input.value).toBe('/data');
    fireEvent.change(input, { target: { value: ' "/data/2025" ' } });
    await act(async () => {
      fireEvent.keyDown(input, { key: 'Enter' });
    });
    expect(onSubmitAddress).toHaveBeenCalledWith(' "/data/2025" ');
    expect(onEditAddress.mock.calls.filter((c) => c[0] === false)).toHaveLength(closes);
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(outer).not.toHaveBeenCalled();
  });
});

describe('tab bar', () => {
  const tabs = ['a', 'b'].map((id) => ({ id, location: `/${id}`, history: { back: [], forward: [] } }));
  test('press activates, middle click closes, the close button does not activate', () => {
    const onActivate = vi.fn();
    const onClose = vi.fn();
    const onNew = vi.fn();
    // The window follows the chosen tab, as a press both focuses and presses it.
    function Bar() {
      const [active, setActive] = useState('a');
      return (
        <TabBar
          tabs={tabs}
          activeId={active}
          labelFor={(l) => l ?? 'Nieuw tabblad'}
          onActivate={(id) => {
            onActivate(id);
            setActive(id);
          }}
          onClose={onClose}
          onNew={onNew}
        />
      );
    }
    render(<Bar />);
    const [first, second] = screen.getAllByRole('tab');
    fireEvent.mouseDown(second, { button: 0 });
    fireEvent.mouseDown(first, { button: 2 });
    fireEvent(second, new MouseEvent('auxclick', { bubbles: true, button: 1 }));
    const close = screen.getByLabelText('/a sluiten');
    fireEvent.mouseDown(close, { button: 0 });
    fireEvent.keyDown(close, { key: 'Enter' });
    fireEvent.click(close);
    fireEvent.click(screen.getByLabelText('Nieuw tabblad'));
    // The test's events come nested, so the press's focus and press each report the tab.
    expect([...new Set(onActivate.mock.calls.flat())]).toEqual(['b']);
    expect(onClose.mock.calls).toEqual([['b'], ['a']]);
    expect(onNew).toHaveBeenCalledOnce();
  });

  test('a single tab has no close button', () => {
    render(
      <TabBar
        tabs={tabs.slice(0, 1)}
        activeId="a"
        labelFor={() => 'A'}
        onActivate={vi.fn()}
        onClose={vi.fn()}
        onNew={vi.fn()}
      />,
    );
    expect(screen.queryByLabelText('A sluiten')).toBeNull();
  });
});
