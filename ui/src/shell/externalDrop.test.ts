import { describe, expect, test } from 'vitest';
import { dropDecision, overlayText, paneAt, parseDragDropEvent } from './externalDrop';

describe('hit test', () => {
  const left = { left: 240, top: 0, width: 500, height: 800 };
  const right = { left: 740, top: 0, width: 500, height: 800 };

  test.each([
    ['ratio 1.5 lands in the right pane', 1200, 300, 1.5, [left, right], 1],
    ['ratio 1.5 lands in the left pane', 400, 300, 1.5, [left, right], 0],
    [
      'pane 0 of zero width does not count',
      400,
      300,
      1,
      [
        { ...left, width: 0 },
        { ...right, left: 240 },
      ],
      1,
    ],
    ['outside both panes (the side bar)', 100, 300, 1, [left, right], null],
    ['a hidden second pane', 1000, 300, 1, [left, null], null],
    ['a ratio of 0 counts as 1', 300, 10, 0, [left, right], 0],
  ])('%s', (_n, x, y, ratio, rects, pane) => {
    expect(paneAt(x, y, ratio, rects)).toBe(pane);
  });
});

describe('overlay and drop', () => {
  test.each([
    [{ realFolder: true, name: 'Klanten' }, 'Kopiëren naar Klanten'],
    [{ realFolder: true, name: '' }, 'Kopiëren naar deze map'],
    [{ realFolder: false, name: '' }, 'Open eerst een map om bestanden hierheen te kopiëren'],
  ])('overlay %j', (pane, text) => {
    expect(overlayText(pane)).toBe(text);
  });

  test.each([
    [[], { realFolder: true, name: 'K' }, 'Deze bestanden kunnen niet worden neergezet'],
    [['/x.pdf'], { realFolder: false, name: '' }, 'Open eerst een map om bestanden naartoe te kopiëren'],
    [['/x.pdf'], { realFolder: true, name: 'K' }, null],
  ])('drop of %j on %j', (paths, pane, refusal) => {
    const d = dropDecision(paths, pane);
    if (refusal === null) expect(d).toEqual({ kind: 'copy' });
    else expect(d.kind === 'refuse' && d.toast.message).toBe(refusal);
  });

  test('an empty drop explains Outlook and ZIP', () => {
    const d = dropDecision([], { realFolder: true, name: 'K' });
    expect(d.kind === 'refuse' && d.toast).toEqual({
      message: 'Deze bestanden kunnen niet worden neergezet',
      detail: 'Bijlagen uit Outlook of bestanden uit een ZIP: kopieer ze (Ctrl+C) en plak ze hier (Ctrl+V)',
      tone: 'info',
    });
  });

  test.each([
    [
      { type: 'drop', x: 1, y: 2, paths: ['/a', 3] },
      { type: 'drop', x: 1, y: 2, paths: ['/a'], internal: false },
    ],
    [
      { type: 'over', x: 5, y: 6, paths: [], internal: true },
      { type: 'over', x: 5, y: 6, paths: [], internal: true },
    ],
    [
      { type: 'leave', internal: 'ja' },
      { type: 'leave', x: 0, y: 0, paths: [], internal: false },
    ],
    [{ type: 'zweven' }, null],
    ['drop', null],
  ])('event %j', (payload, event) => {
    expect(parseDragDropEvent(payload)).toEqual(event);
  });
});
