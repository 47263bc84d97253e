// Images as they are, and HEIC photos through the JPEG copy the back end makes.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../explorer/model/fileEntry';
import { fileUrl } from '../../explorer/model/fileContents';
import { heicAsJpeg } from '../imaging/heic';
import { LoadingNote, NoPreview } from './notes';
import { displayName } from '../../platform/path';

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
  if (failed) return <NoPreview file={file} message="Deze afbeelding kan niet worden getoond." onOpen={onOpen} />;
  return (
    <img
      src={source ?? fileUrl(file)}
      alt={displayName(file.name)}
      draggable={false}
      onError={() => setFailed(true)}
      style={{ maxHeight: maxHeight === undefined ? undefined : `${maxHeight}px` }}
      className="mx-auto block h-auto max-w-full bg-white shadow-card"
    />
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
        if (!cancelled) setState({ phase: 'fout', message: e instanceof Error ? e.message : String(e ?? '') });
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
