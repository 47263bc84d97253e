import { expect, test } from 'vitest';
import { shortcutSections } from './ShortcutsOverview';
import { buildCommandList, commandState } from './testState';

test('the overview: the list keys first, then each group with its shortcut commands in list order', () => {
  const sections = shortcutSections(buildCommandList(commandState({ tabs: { on: false, count: 1 } })));
  expect(sections.map((s) => s.title)).toEqual([
    'Bestandslijst',
    'Quick-tools',
    'Bestand',
    'Status',
    'Navigatie',
    'Weergave',
  ]);
  expect(sections[0].rows[3]).toEqual({ keys: ['Spatie'], label: 'Selectie aan/uit' });
  const nav = sections.find((s) => s.title === 'Navigatie')!.rows;
  expect(nav.slice(0, 2)).toEqual([
    { keys: ['Alt', '←'], label: 'Terug' },
    { keys: ['Alt', '→'], label: 'Vooruit' },
  ]);
  // Tabs off: the tab cycling keys are hidden, and not listed under another name.
  expect(nav.map((r) => r.label)).not.toContain('Opdrachten zoeken');
  expect(nav.map((r) => r.label)).not.toContain('Volgend tabblad');
  expect(sections.at(-1)!.rows[0]).toEqual({ keys: ['Ctrl', 'K'], label: 'Opdrachten zoeken' });
});
