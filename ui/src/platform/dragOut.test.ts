import { describe, expect, test, vi } from 'vitest';
import { BADGE_COLOR, createDragImages, drawDragImage, type DragImageContext } from './dragOut';

/** A context that writes down what is drawn: calls, and the fill and font in force at each text. */
function recorder() {
  const calls: string[] = [];
  const ctx = {
    fillStyle: '' as DragImageContext['fillStyle'],
    font: '',
    textAlign: 'start' as CanvasTextAlign,
    textBaseline: 'alphabetic' as CanvasTextBaseline,
    drawImage: (_img: CanvasImageSource, ...at: number[]) => calls.push(`icon ${at.join(',')}`),
    beginPath: () => {},
    arc: (x: number, y: number, r: number) => calls.push(`circle ${x},${y} r${r} ${String(ctx.fillStyle)}`),
    fill: () => {},
    fillText: (text: string, x: number, y: number) =>
      calls.push(`text ${text} at ${x},${y} ${ctx.font} ${String(ctx.fillStyle)} ${ctx.textAlign}`),
  };
  return { ctx: ctx as unknown as DragImageContext, calls };
}

const icon = {} as CanvasImageSource;

describe('drag image', () => {
  test.each([
    [1, ['icon 2,10,52,52']],
    [
      7,
      [
        'icon 2,10,52,52',
        `circle 48,15 r14 ${BADGE_COLOR}`,
        'text 7 at 48,16 600 13px "Segoe UI", sans-serif #ffffff center',
      ],
    ],
    [
      99,
      [
        'icon 2,10,52,52',
        `circle 48,15 r14 ${BADGE_COLOR}`,
        'text 99 at 48,16 600 13px "Segoe UI", sans-serif #ffffff center',
      ],
    ],
    [
      150,
      [
        'icon 2,10,52,52',
        `circle 48,15 r14 ${BADGE_COLOR}`,
        'text 99+ at 48,16 600 10px "Segoe UI", sans-serif #ffffff center',
      ],
    ],
  ])('%i file(s)', (count, expected) => {
    const { ctx, calls } = recorder();
    drawDragImage(ctx, icon, count);
    expect(calls).toEqual(expected);
  });

  test('without the icon only the badge is drawn', () => {
    const { ctx, calls } = recorder();
    drawDragImage(ctx, null, 3);
    expect(calls[0]).toMatch(/^circle/);
  });

  test('one image per count, one icon load for all', async () => {
    const loadIcon = vi.fn(async () => icon);
    let made = 0;
    const canvas = () => {
      const n = ++made;
      return { context: recorder().ctx, toPng: () => `data:image/png;base64,${n}` };
    };
    const image = createDragImages({ loadIcon, canvas });
    const [a, b] = await Promise.all([image(2), image(150)]);
    expect(await image(2)).toBe(a);
    expect(await image(150)).toBe(b);
    expect(a).not.toBe(b);
    expect(made).toBe(2);
    expect(loadIcon).toHaveBeenCalledTimes(1);
  });

  test('a page without a 2D canvas drags without an image', async () => {
    const image = createDragImages({ loadIcon: async () => null, canvas: () => ({ context: null, toPng: () => 'x' }) });
    expect(await image(1)).toBe('');
  });
});
