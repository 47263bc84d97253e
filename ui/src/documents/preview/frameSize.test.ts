import { describe, expect, test } from 'vitest';
import { clampPanelWidth, frameSize, panelCssWidth, resizeStep } from './frameSize';

describe('frameSize', () => {
  const base = { isImage: false, fitHeight: true, zoom: 1 };
  test.each([
    ['portrait PDF fitted to height', { ...base, width: 1000, height: 500, aspect: 210 / 297 }, 302.6],
    ['landscape PDF fitted to height', { ...base, width: 600, height: 500, aspect: 1.414 }, 568],
    ['fit off: the widest page', { ...base, fitHeight: false, width: 1000, height: 500, aspect: 0.7 }, 760],
    ['a narrow frame keeps 240 px', { ...base, fitHeight: false, width: 100, height: 500, aspect: 0.7 }, 240],
    ['a low frame keeps 160 px', { ...base, width: 1000, height: 0, aspect: 0.7 }, 760],
    ['an image is never fitted by width', { ...base, isImage: true, width: 1000, height: 500, aspect: 0.7 }, 760],
  ])('%s', (_, input, pageWidth) => expect(frameSize(input).pageWidth).toBeCloseTo(pageWidth, 1));

  test('image height at 125 % zoom, and none when not fitting', () => {
    const input = { width: 800, height: 500, isImage: true, fitHeight: true, aspect: 1, zoom: 1.25 };
    expect(frameSize(input).maxImageHeight).toBeCloseTo(323.2, 5);
    expect(frameSize({ ...input, fitHeight: false }).maxImageHeight).toBeUndefined();
  });
});

describe('panel width', () => {
  test('the CSS width', () => expect(panelCssWidth(480, 780)).toBe('max(320px, min(480px, calc(100vw - 780px)))'));

  test.each([
    [200, 1600, 780, 380],
    [2000, 1600, 780, 820],
    [500.6, 1600, 780, 501],
    [700, 900, 780, 380],
  ])('%d in a window of %d with %d reserved → %d', (w, windowWidth, reserved, out) =>
    expect(clampPanelWidth(w, windowWidth, reserved)).toBe(out),
  );

  test.each([
    ['ArrowLeft', false, 16],
    ['ArrowLeft', true, 64],
    ['ArrowRight', false, -16],
    ['ArrowRight', true, -64],
    ['ArrowUp', false, 0],
  ])('%s shift=%s → %d', (key, shift, step) => expect(resizeStep(key, shift)).toBe(step));
});
