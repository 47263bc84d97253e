// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { copyText } from './copyText';
import type { ToastInput } from './toastList';

function setClipboard(writeText: ((t: string) => Promise<void>) | undefined) {
  Object.defineProperty(navigator, 'clipboard', { value: writeText ? { writeText } : undefined, configurable: true });
}

describe('copyText', () => {
  afterEach(() => vi.restoreAllMocks());

  test.each([
    ['clipboard works', true, false, true, 'IBAN gekopieerd'],
    ['clipboard refused, fallback works', false, true, true, 'IBAN gekopieerd'],
    ['both fail', false, false, false, 'Kopiëren mislukt'],
  ])('%s', async (_n, clipboardOk, execOk, result, message) => {
    const written: string[] = [];
    setClipboard(async (t) => {
      if (!clipboardOk) throw new Error('geweigerd');
      written.push(t);
    });
    const exec = vi.fn(() => execOk);
    document.execCommand = exec as unknown as typeof document.execCommand;
    const toasts: ToastInput[] = [];
    await expect(copyText('NL91ABNA0417164300', 'IBAN', (t) => toasts.push(t))).resolves.toBe(result);
    expect(toasts).toHaveLength(1);
    expect(toasts[0].message).toBe(message);
    if (result) expect(toasts[0].detail).toBe('NL91ABNA0417164300');
    else expect(toasts[0].tone).toBe('error');
    expect(exec).toHaveBeenCalledTimes(clipboardOk ? 0 : 1);
    expect(document.querySelectorAll('textarea')).toHaveLength(0);
  });
});
