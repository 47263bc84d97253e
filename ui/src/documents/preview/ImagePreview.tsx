// Images upright by the OCR's rotation with the recognised words over them, and HEIC photos through the
// JPEG copy the back end makes.
import { errorText } from '../../common/errors';
import { useEffect, useState, type SyntheticEvent } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { fileUrl } from '../../model/fileContents';
import { heicAsJpeg } from '../imaging/heic';
import { LoadingNote, NoPreview } from './notes';
import { displayName } from '../../platform/path';
import { useAutoRotate } from '../autoRotate';
import { OcrTextLayer } from '../ocr/OcrTextLayer';
import { useImageOcr } from '../ocr/useOcr';

/** How long a photo stays hidden while the orientation search has not answered. */
export const REVEAL_AFTER_MS = 1500;

export function ImagePreview({
  file,
  source,
  onOpen,
  maxHeight,
}: {
  file: FileEntry;
  source?: string;
  onOpen?: () => void;
  maxHeight?: number;
}) {
  const [failed, setFailed] = useState(false);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const [waited, setWaited] = useState(false);
  const autoRotate = useAutoRotate();
  const ocr = useImageOcr(file);
  const reading = ocr.result ?? null;
  const rotation = reading?.rotation ?? 0;
  useEffect(() => {
    const timer = setTimeout(() => setWaited(true), REVEAL_AFTER_MS);
    return () => clearTimeout(timer);
  }, []);
  if (failed) return <NoPreview file={file} message="Deze afbeelding kan niet worden getoond." onOpen={onOpen} />;
  // A photo on its side is not flashed before it is turned upright.
  const hidden = autoRotate && ocr.loading && !waited;
  const img = {
    src: source ?? fileUrl(file),
    alt: displayName(file.name),
    draggable: false,
    onError: () => setFailed(true),
    onLoad: (e: SyntheticEvent<HTMLImageElement>) =>
      setNatural({ w: e.currentTarget.naturalWidth, h: e.currentTarget.naturalHeight }),
  };
  const layer = reading ? <OcrTextLayer reading={reading} /> : null;
  const fade = { opacity: hidden ? 0 : 1, transition: 'opacity 150ms ease-out' };
  if ((rotation === 90 || rotation === 270) && natural && natural.w > 0 && natural.h > 0) {
    const { w, h } = natural;
    const widest = maxHeight === undefined ? h : Math.min(h, (maxHeight * h) / w);
    return (
      <div
        className="relative mx-auto overflow-hidden bg-white shadow-card"
        style={{ ...fade, width: '100%', maxWidth: `${widest}px`, aspectRatio: `${h} / ${w}` }}
        data-rotation={rotation}
      >
        <img
          {...img}
          className="absolute left-1/2 top-1/2 max-w-none"
          style={{
            width: `${(w / h) * 100}%`,
            height: `${(h / w) * 100}%`,
            transform: `translate(-50%, -50%) rotate(${rotation}deg)`,
          }}
        />
        {layer}
      </div>
    );
  }
  return (
    <div className="relative mx-auto w-fit max-w-full" style={fade} data-rotation={rotation}>
      <img
        {...img}
        style={{
          maxHeight: maxHeight === undefined ? undefined : `${maxHeight}px`,
          transform: rotation === 180 ? 'rotate(180deg)' : undefined,
        }}
        className="block h-auto max-w-full bg-white shadow-card"
      />
      {layer}
    </div>
  );
}

type HeicState = { phase: 'bezig' } | { phase: 'klaar'; url: string } | { phase: 'fout'; message: string };

export function HeicPreview({
  file,
  onOpen,
  maxHeight,
  load = heicAsJpeg,
}: {
  file: FileEntry;
  onOpen?: () => void;
  maxHeight?: number;
  load?: (file: FileEntry) => Promise<Blob>;
}) {
  const [state, setState] = useState<HeicState>({ phase: 'bezig' });
  useEffect(() => {
    let cancelled = false;
    let url: string | null = null;
    load(file).then(
      (blob) => {
        if (cancelled) return;
        url = URL.createObjectURL(blob);
        setState({ phase: 'klaar', url });
      },
      (e: unknown) => {
        if (!cancelled) setState({ phase: 'fout', message: errorText(e) });
      },
    );
    return () => {
      cancelled = true;
      if (url) URL.revokeObjectURL(url);
    };
  }, [file, load]);
  if (state.phase === 'bezig') return <LoadingNote text="HEIC-foto omzetten…" />;
  if (state.phase === 'fout') {
    // libheif decodes every HEIC here, so no platform extension can be missing: the failure is the file's.
    return <NoPreview file={file} message={state.message || 'Deze foto kan niet worden getoond.'} onOpen={onOpen} />;
  }
  return <ImagePreview file={file} source={state.url} onOpen={onOpen} maxHeight={maxHeight} />;
}
