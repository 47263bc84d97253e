// @vitest-environment happy-dom
import { useState } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { Tab, TabList, TabPanel, TabsRoot, TabStrip } from './Tabs';

afterEach(() => cleanup());

/** Each tab's `aria-controls`, and whether the element it names is in the document. */
const controls = () =>
  screen.getAllByRole('tab').map((t) => {
    const id = t.getAttribute('aria-controls');
    return [t.textContent, id === null ? 'geen' : document.getElementById(id) ? 'bestaat' : 'ontbreekt'];
  });

function WithPanels() {
  const [value, setValue] = useState<'a' | 'b'>('a');
  return (
    <TabsRoot value={value} onChange={setValue}>
      <TabList label="Delen">
        <Tab value="a">A</Tab>
        <Tab value="b">B</Tab>
      </TabList>
      <TabPanel value={value}>inhoud {value}</TabPanel>
    </TabsRoot>
  );
}

test('a tab names a panel only while that panel is drawn; a strip of tabs names none', () => {
  render(
    <TabStrip label="Filter" value="x" onChange={() => {}}>
      <Tab value="x">X</Tab>
      <Tab value="y">Y</Tab>
    </TabStrip>,
  );
  expect(controls()).toEqual([
    ['X', 'geen'],
    ['Y', 'geen'],
  ]);
  cleanup();

  render(<WithPanels />);
  expect(controls()).toEqual([
    ['A', 'bestaat'],
    ['B', 'geen'],
  ]);
  act(() => {
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'B' }), { button: 0 });
  });
  expect(screen.getByRole('tabpanel').textContent).toBe('inhoud b');
  expect(controls()).toEqual([
    ['A', 'geen'],
    ['B', 'bestaat'],
  ]);
});
