// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { autoRotateSetting } from '../autoRotate';
import type { OcrReading } from './ocrReadings';
import { OcrTextLayer } from './OcrTextLayer';
import { AUTO_ROTATE_LABEL, ImageSettings } from './ImageSettings';
import { SwitchRow } from '../../widgets/SwitchRow';
import { RegionTextCard, NO_REGION_TEXT } from './RegionTextCard';
import { IMAGE_OCR_DELAY_MS, useImageOcr } from './useOcr';

afterEach(cleanup);

const reading = (text: string): OcrReading => ({
  text,
  width: 200,
  height: 100,
  language: 'nl',
  lines: [{ text, words: [{ text, x: 50, y: 25, width: 100, height: 10 }] }],
  rotation: 90,
});

function image(name: string, modifiedAt = '2026-01-01T00:00:00Z'): FileEntry {
  return {
    id: `/m/${name}`,
    name,
    path: `/m/${name}`,
    kind: 'image',
    extension: 'png',
    size: 1,
    modifiedAt,
  } as FileEntry;
}

describe('the OCR text layer', () => {
  test('a word box is placed in percentages of the reading size', () => {
    const { container } = render(<OcrTextLayer reading={reading('Totaal')} />);
    const box = container.querySelector<HTMLElement>('[data-ocr-box]')!;
    expect(box.textContent).toBe('Totaal');
    expect([box.style.left, box.style.top, box.style.width, box.style.height]).toEqual(['25%', '25%', '50%', '10%']);
  });
});

describe('the stored orientation setting', () => {
  beforeEach(() => {
    localStorage.clear();
    autoRotateSetting.reset();
  });

  test.each([
    [null, true],
    ['TRUE', true],
    ['true', true],
    ['false', false],
  ])('stored %s reads as %s', (stored, on) => {
    if (stored !== null) localStorage.setItem('od.autoRotate', stored);
    expect(autoRotateSetting.get()).toBe(on);
  });

  test('storage that throws leaves it on; set stores the text and tells its listeners', () => {
    const getItem = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('geen opslag');
    });
    expect(autoRotateSetting.get()).toBe(true);
    getItem.mockRestore();
    const heard = vi.fn();
    autoRotateSetting.subscribe(heard);
    autoRotateSetting.set(false);
    expect(localStorage.getItem('od.autoRotate')).toBe('false');
    expect(heard).toHaveBeenCalledTimes(1);
  });

  test('the switch of the settings tab shows and changes it', () => {
    render(<ImageSettings SwitchRow={SwitchRow} />);
    const toggle = screen.getByRole('switch', { name: AUTO_ROTATE_LABEL });
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    expect(localStorage.getItem('od.autoRotate')).toBe('false');
  });
});

describe('the image reading of the preview', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    autoRotateSetting.reset();
  });
  afterEach(() => vi.useRealTimers());

  test('a file left within the delay is not read; a late outcome for the old file is dropped', async () => {
    const pending: Record<string, (r: OcrReading) => void> = {};
    const ocr = {
      available: () => true,
      ocrFileReading: vi.fn((f: FileEntry) => new Promise<OcrReading>((resolve) => (pending[f.name] = resolve))),
    };
    const { result, rerender } = renderHook(({ file }) => useImageOcr(file, ocr), {
      initialProps: { file: image('a.png') },
    });
    expect(result.current).toEqual({ loading: true });
    act(() => vi.advanceTimersByTime(IMAGE_OCR_DELAY_MS - 1));
    rerender({ file: image('b.png') });
    act(() => vi.advanceTimersByTime(IMAGE_OCR_DELAY_MS));
    expect(ocr.ocrFileReading.mock.calls.map(([f]) => f.name)).toEqual(['b.png']);
    rerender({ file: image('c.png') });
    act(() => vi.advanceTimersByTime(IMAGE_OCR_DELAY_MS));
    await act(async () => pending['b.png'](reading('oud')));
    expect(result.current).toEqual({ loading: true });
    await act(async () => pending['c.png'](reading('nieuw')));
    expect(result.current.result?.text).toBe('nieuw');
    expect(result.current.loading).toBe(false);
  });

  test('a failure is reported as its text; outside the shell or for a PDF nothing is asked', async () => {
    const ocr = { available: () => true, ocrFileReading: vi.fn(async () => Promise.reject(new Error('OCR mislukt'))) };
    const { result } = renderHook(() => useImageOcr(image('a.png'), ocr));
    await act(async () => vi.advanceTimersByTime(IMAGE_OCR_DELAY_MS));
    expect(result.current).toEqual({ error: 'OCR mislukt', loading: false, result: undefined });
    const none = { available: () => false, ocrFileReading: vi.fn() };
    expect(renderHook(() => useImageOcr(image('a.png'), none)).result.current).toEqual({ loading: false });
    const pdf = { ...image('a.pdf'), kind: 'pdf' } as FileEntry;
    expect(renderHook(() => useImageOcr(pdf, ocr)).result.current).toEqual({ loading: false });
  });

  test('switching the orientation search starts a new reading', async () => {
    const ocr = { available: () => true, ocrFileReading: vi.fn(async () => reading('x')) };
    renderHook(() => useImageOcr(image('a.png'), ocr));
    await act(async () => vi.advanceTimersByTime(IMAGE_OCR_DELAY_MS));
    act(() => autoRotateSetting.set(false));
    await act(async () => vi.advanceTimersByTime(IMAGE_OCR_DELAY_MS));
    expect(ocr.ocrFileReading).toHaveBeenCalledTimes(2);
  });
});

describe('the region card', () => {
  test('offers the text and each finding to copy, the IBAN shown in groups and copied without', () => {
    const copy = vi.fn();
    render(
      <RegionTextCard
        findings={{
          text: 'NL91 ABNA 0417 1643 00 1.234,50',
          ibans: ['NL91ABNA0417164300'],
          amounts: ['1234,50'],
          dates: [],
        }}
        onClose={() => {}}
        onCopy={copy}
      />,
    );
    expect(document.activeElement?.textContent).toBe('Kopieer tekst');
    fireEvent.click(screen.getByText('Kopieer tekst'));
    fireEvent.click(screen.getByText('NL91 ABNA 0417 1643 00'));
    fireEvent.click(screen.getByTitle('Bedrag kopiëren'));
    expect(copy.mock.calls).toEqual([
      ['NL91 ABNA 0417 1643 00 1.234,50', 'Tekst'],
      ['NL91ABNA0417164300', 'IBAN'],
      ['1234,50', 'Bedrag'],
    ]);
  });

  test('an empty frame says to draw a wider one', () => {
    const close = vi.fn();
    render(
      <RegionTextCard findings={{ text: '', ibans: [], amounts: [], dates: [] }} onClose={close} onCopy={() => {}} />,
    );
    expect(screen.getByText(NO_REGION_TEXT)).toBeTruthy();
    expect(screen.queryByText('Kopieer tekst')).toBeNull();
    fireEvent.click(screen.getByLabelText('Sluiten'));
    expect(close).toHaveBeenCalled();
  });
});
