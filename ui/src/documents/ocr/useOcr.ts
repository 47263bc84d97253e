// Hooks over the window's OCR: the reading of the image in the preview and the recognizer's languages.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { errorText } from '../../common/errors';
import { useLatest } from '../../common/useLatest';
import { useAutoRotate } from '../autoRotate';
import type { Ocr, OcrReading } from './ocrReadings';
import { windowOcr } from './windowOcr';

/** A file left within this time is not read. */
export const IMAGE_OCR_DELAY_MS = 250;

export interface ImageOcrState {
  result?: OcrReading;
  loading: boolean;
  error?: string;
}

type Outcome = { key: string; result?: OcrReading; error?: string };

export function useImageOcr(
  file: FileEntry | null,
  ocr: Pick<Ocr, 'ocrFileReading' | 'available'> = windowOcr,
): ImageOcrState {
  const rotate = useAutoRotate();
  const active = !!file?.path && file.kind === 'image' && ocr.available();
  // A changed setting is another reading: the key carries it.
  const key = active ? `${file.path}|${file.modifiedAt}|${rotate}` : null;
  const latest = useLatest(file);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  useEffect(() => {
    if (key === null) return;
    let current = true;
    const timer = setTimeout(() => {
      ocr.ocrFileReading(latest.current!).then(
        (result) => current && setOutcome({ key, result }),
        (e: unknown) => current && setOutcome({ key, error: errorText(e) }),
      );
    }, IMAGE_OCR_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [key, ocr, latest]);
  if (key === null) return { loading: false };
  if (outcome?.key !== key) return { loading: true };
  return { result: outcome.result, error: outcome.error, loading: false };
}

/** The installed recognizer languages, or undefined until known. */
export function useOcrLanguages(ocr: Pick<Ocr, 'installedOcrLanguages'> = windowOcr): string[] | undefined {
  const [tags, setTags] = useState<string[]>();
  useEffect(() => {
    let current = true;
    void ocr.installedOcrLanguages().then((t) => current && setTags(t));
    return () => {
      current = false;
    };
  }, [ocr]);
  return tags;
}
