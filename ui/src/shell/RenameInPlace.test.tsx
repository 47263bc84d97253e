// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { RenameInPlace } from './RenameInPlace';

function field(initial = 'factuur.pdf') {
  const onCommit = vi.fn();
  const onCancel = vi.fn();
  render(
    <RenameInPlace
      initial={initial}
      current="factuur.pdf"
      label="Nieuwe naam"
      onCommit={onCommit}
      onCancel={onCancel}
    />,
  );
  return { input: screen.getByLabelText('Nieuwe naam') as HTMLInputElement, onCommit, onCancel };
}

describe('the rename field', () => {
  beforeEach(() => void vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'requestAnimationFrame'] }));
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('a blur within 400 ms puts the focus back on the next frame and commits nothing', () => {
    const { input, onCommit } = field();
    fireEvent.change(input, { target: { value: 'nieuw.pdf' } });
    vi.advanceTimersByTime(300);
    act(() => input.blur());
    expect(document.activeElement).not.toBe(input);
    act(() => void vi.advanceTimersByTime(20));
    expect(document.activeElement).toBe(input);
    expect(onCommit).not.toHaveBeenCalled();
  });

  test('a blur after 400 ms commits', () => {
    const { input, onCommit } = field();
    fireEvent.change(input, { target: { value: 'nieuw.pdf' } });
    vi.advanceTimersByTime(500);
    act(() => input.blur());
    expect(onCommit).toHaveBeenCalledWith('nieuw.pdf');
  });

  test('Enter twice commits once', () => {
    const { input, onCommit } = field();
    fireEvent.change(input, { target: { value: 'nieuw.pdf' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(onCommit).toHaveBeenCalledTimes(1);
  });

  test.each(['  ', 'factuur.pdf'])('committing %j cancels', (text) => {
    const { input, onCommit, onCancel } = field();
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(onCommit).not.toHaveBeenCalled();
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  test('the name before the extension is selected, and keys stay in the field', () => {
    const { input } = field();
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 7]);
    const outside = vi.fn();
    document.body.addEventListener('keydown', outside);
    fireEvent.keyDown(input, { key: 'Delete' });
    document.body.removeEventListener('keydown', outside);
    expect(outside).not.toHaveBeenCalled();
  });
});
