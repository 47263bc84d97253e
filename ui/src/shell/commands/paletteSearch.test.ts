import { describe, expect, test } from 'vitest';
import type { Command } from '../../commands/command';
import { commandScore, paletteSearch, wordScore } from '../../commands/paletteSearch';
import { buildCommandList, commandState, fileAt, windowCommands } from './testState';

const cmd = (label: string, extra: Partial<Command> = {}): Command => ({
  id: label,
  label,
  group: 'Quick-tools',
  icon: (() => null) as unknown as Command['icon'],
  run: () => {},
  ...extra,
});

describe('word score', () => {
  test.each([
    ['Btw berekenen', 'btw', 4],
    ['Nieuwe map', 'map nieuw', 7],
    ['Eén paneel', 'één', 4],
    ['Kopieer pad', 'PAD', 3],
    ['rapport_q1.pdf', 'q1', 3],
    ['oud(2).pdf', '2', 3],
    ['Weergave: lijst', 'lijst', 3],
    ['Terugbetaling', 'betaling', 1],
    ['Zoek in banktransacties', 'trans zoek', 5],
    ['anything', '', 1],
    ['anything', '   ', 1],
    ['Nieuwe map', 'map oud', 0],
  ])('%s ← %j = %d', (text, query, score) => {
    expect(wordScore(text, query)).toBe(score);
  });

  test('the command score doubles the label, or takes everything joined', () => {
    expect(commandScore(cmd('Btw berekenen'), 'btw')).toBe(8);
    expect(commandScore(cmd('Nieuwe map'), 'map nieuw')).toBe(14);
    expect(commandScore(cmd('Eén paneel'), 'één')).toBe(8);
    // Only the first occurrence counts: inside "totaalbedrag", not the keyword after it.
    expect(commandScore(cmd('Kopieer totaalbedrag', { keywords: ['bedrag'] }), 'bedrag')).toBe(2);
    expect(commandScore(cmd('Kopieer IBAN', { keywords: ['rekeningnummer'] }), 'rekening')).toBe(3);
    expect(commandScore(cmd('Valuta omrekenen', { hint: 'USD 12,00' }), 'usd')).toBe(3);
  });
});

describe('palette search', () => {
  const commands = windowCommands();
  const files = Array.from({ length: 10 }, (_, i) => fileAt(`/d/map${String.fromCharCode(97 + i)}e.pdf`));

  test('an empty query lists every shown command by group, in list order, without files', () => {
    const groups = paletteSearch('', commands, files);
    expect(groups.map((g) => g.title)).toEqual(['Quick-tools', 'Bestand', 'Status', 'Navigatie', 'Weergave']);
    const ids = groups.flatMap((g) => g.items.map((i) => (i.kind === 'command' ? i.command.id : i.file.name)));
    expect(ids).not.toContain('palette');
    expect(groups[0].items.map((i) => i.kind === 'command' && i.command.id)).toEqual([
      'copy-iban',
      'copy-amount',
      'copy-invoice-number',
      'copy-date',
      'ocr',
      'currency',
      'search-transactions',
      'vat-totals',
      'reconcile',
      'convert-pdf',
      'convert-jpg',
      'convert-camt053',
      'convert-mt940',
      'convert-xaf40',
    ]);
    // "extract" sits among the quick tools in the list, so it leads the Bestand group.
    expect(groups[1].items.map((i) => i.kind === 'command' && i.command.id).slice(0, 3)).toEqual([
      'extract',
      'open',
      'open-with',
    ]);
    // The pane transfers are file commands, listed with the other Bestand commands.
    expect(groups[1].items.map((i) => i.kind === 'command' && i.command.id).slice(-2)).toEqual([
      'copy-to-other-pane',
      'move-to-other-pane',
    ]);
  });

  test('a query ranks by score; ties keep list order; files follow, at most six, in view order', () => {
    const groups = paletteSearch('e', commands, files);
    expect(groups.map((g) => g.title)).toEqual(['Opdrachten', 'Bestanden in deze map']);
    expect(groups[1].items.map((i) => i.kind === 'file' && i.file.name)).toEqual([
      'mapae.pdf',
      'mapbe.pdf',
      'mapce.pdf',
      'mapde.pdf',
      'mapee.pdf',
      'mapfe.pdf',
    ]);
    const scores = groups[0].items.map((i) => i.kind === 'command' && commandScore(i.command, 'e'));
    expect(scores).toEqual([...scores].sort((a, b) => Number(b) - Number(a)));
  });

  test('both words must be found; the label match ranks first', () => {
    const [first] = paletteSearch('map nieuw', commands, []);
    expect(first.items.map((i) => i.kind === 'command' && i.command.id)).toEqual(['new-folder']);
    const [tabs] = paletteSearch('tabblad', commands, []);
    expect(tabs.items[0].kind === 'command' && tabs.items[0].command.label).toBe('Tabblad sluiten');
  });

  test('hidden commands stay out; nothing found leaves no group', () => {
    const off = buildCommandList(
      commandState({ tabs: { on: false, count: 1 }, dual: { on: false, otherLocation: null } }),
    );
    const ids = paletteSearch('tab', off, []).flatMap((g) => g.items.map((i) => i.kind === 'command' && i.command.id));
    expect(ids).toContain('new-tab');
    expect(ids).not.toContain('next-tab');
    expect(paletteSearch('palette', off, [])).toEqual([]);
    expect(paletteSearch('zzzq', off, files)).toEqual([]);
  });
});
