// The scrollable, zoomable frame in which a file is drawn, with its toolbar; the content is chosen by kind.
import { useEffect, useRef, useState } from 'react';
import { MoveHorizontal, MoveVertical, ScanText, ZoomIn, ZoomOut } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { typeNameOf } from '../../model/kinds';
import { updateDisplayPrefs, useDisplayPrefs } from '../../model/displayPrefs';
import { DEFAULT_ASPECT, DEFAULT_ZOOM_STEP, frameSize, ZOOM_STEPS } from './frameSize';
import { previewRoute, type PreviewRoute } from './routes';
import { NoPreview } from './notes';
import { HeicPreview, ImagePreview } from './ImagePreview';
import { TextPreview } from './TextPreview';
import { PdfPreview } from './PdfPreview';
import { OfficePreview } from './OfficePreview';
import { UblPreview, type Notice } from '../ubl/UblPreview';
import { RegionSelector } from '../ocr/RegionSelector';
import { RegionTextCard } from '../ocr/RegionTextCard';
import type { RegionFindings } from '../ocr/regionText';
import { runningInShell } from '../../platform';
import { useAmountHighlight } from './amountHighlight';
import { demoPaper } from './demoPaper';
import { IconButton } from '../../widgets/IconButton';

function useObservedSize(ref: React.RefObject<HTMLElement | null>): { width: number; height: number } {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

/** The OCR selection mode: the window holds the flag, the frame draws and ends it. */
export interface OcrModeProps {
  ocrMode?: boolean;
  onOcrModeChange?: (on: boolean) => void;
  onCopy?: (text: string, label: string) => unknown;
}

export function ocrModeHint(file: FileEntry, inShell: boolean): string {
  return file.kind === 'image' && file.path && !inShell
    ? "Tekstherkenning op foto's werkt in de desktop-app · Esc stopt"
    : 'Sleep een kader over tekst, bedragen of IBAN · Esc stopt';
}

export function PreviewFrame({
  file,
  onOpen,
  onNotify,
  ocrMode = false,
  onOcrModeChange,
  onCopy,
}: {
  file: FileEntry;
  onOpen?: () => void;
  onNotify?: (notice: Notice) => void;
} & OcrModeProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  // A frame's findings belong to the file they were read from.
  const [region, setRegion] = useState<{ id: string; findings: RegionFindings } | null>(null);
  const card = ocrMode && region?.id === file.id ? region.findings : null;
  useOcrEscape(ocrMode, () => (card ? setRegion(null) : onOcrModeChange?.(false)));
  const { width, height } = useObservedSize(scrollRef);
  const { previewFitHeight, amountHighlight } = useDisplayPrefs();
  useAmountHighlight(contentRef, amountHighlight);
  // The zoom stays when another file is shown; the aspect belongs to the file it was reported for.
  const [step, setStep] = useState(DEFAULT_ZOOM_STEP);
  const [aspect, setAspect] = useState<{ id: string; value: number } | null>(null);
  const route = previewRoute(file);
  const zoom = ZOOM_STEPS[step];
  const size = frameSize({
    width,
    height,
    isImage: route === 'image' || route === 'heic',
    fitHeight: previewFitHeight,
    aspect: aspect?.id === file.id ? aspect.value : DEFAULT_ASPECT,
    zoom,
  });
  const folderLike = route === 'folder';
  return (
    <div className="relative min-h-0 flex-1">
      <div ref={scrollRef} className="absolute inset-0 overflow-auto" data-preview-scroll>
        <div className="mx-auto px-4 pb-4 pt-14" style={{ width: `${size.pageWidth + 32}px`, maxWidth: '100%' }}>
          <div
            ref={contentRef}
            className="relative"
            style={{ width: `${size.pageWidth}px`, zoom }}
            data-preview-content
          >
            <PreviewContent
              key={file.id}
              file={file}
              route={route}
              width={size.pageWidth}
              zoom={zoom}
              onOpen={onOpen}
              onNotify={onNotify}
              onAspect={(value) => setAspect({ id: file.id, value })}
              maxImageHeight={size.maxImageHeight}
            />
            {ocrMode && !folderLike ? (
              <RegionSelector
                key={file.id}
                target={contentRef}
                onResult={(findings) => setRegion({ id: file.id, findings })}
              />
            ) : null}
          </div>
        </div>
      </div>
      {folderLike ? null : (
        <div
          role="toolbar"
          aria-label="Weergave"
          className="absolute right-3 top-2 flex items-center gap-0.5 rounded-lg border border-line bg-surface p-0.5 shadow-card"
        >
          {onOcrModeChange ? (
            <>
              <IconButton
                look="tool"
                label={ocrMode ? 'OCR-selectie stoppen' : 'Tekst selecteren (OCR)'}
                title={`${ocrMode ? 'OCR-selectie stoppen' : 'Tekst selecteren (OCR)'} (Alt+O)`}
                pressed={ocrMode}
                onClick={() => onOcrModeChange(!ocrMode)}
              >
                <ScanText className="h-4 w-4" />
              </IconButton>
              <span aria-hidden className="mx-0.5 h-5 w-px bg-line" />
            </>
          ) : null}
          <IconButton
            look="tool"
            label={previewFitHeight ? 'Passend op breedte' : 'Passend in hoogte: hele pagina in beeld'}
            pressed={previewFitHeight}
            onClick={() => updateDisplayPrefs({ previewFitHeight: !previewFitHeight })}
          >
            {previewFitHeight ? <MoveHorizontal className="h-4 w-4" /> : <MoveVertical className="h-4 w-4" />}
          </IconButton>
          <IconButton
            look="tool"
            label="Uitzoomen"
            disabled={step === 0}
            onClick={() => setStep((s) => Math.max(0, s - 1))}
          >
            <ZoomOut className="h-4 w-4" />
          </IconButton>
          <button
            type="button"
            title="Zoom herstellen"
            onClick={() => setStep(DEFAULT_ZOOM_STEP)}
            className="min-w-12 rounded-md px-1.5 py-1 text-xs tabular-nums text-fg hover:bg-surface-2"
          >
            {Math.round(zoom * 100)}%
          </button>
          <IconButton
            look="tool"
            label="Inzoomen"
            disabled={step === ZOOM_STEPS.length - 1}
            onClick={() => setStep((s) => Math.min(ZOOM_STEPS.length - 1, s + 1))}
          >
            <ZoomIn className="h-4 w-4" />
          </IconButton>
        </div>
      )}
      {card ? (
        <RegionTextCard
          findings={card}
          onClose={() => setRegion(null)}
          onCopy={(text, label) => void onCopy?.(text, label)}
        />
      ) : ocrMode && !folderLike ? (
        <p
          role="status"
          className="pointer-events-none absolute inset-x-0 bottom-3 mx-auto w-fit rounded-full bg-fg/80 px-3 py-1 text-xs text-surface shadow-card"
        >
          {ocrModeHint(file, runningInShell())}
        </p>
      ) : null}
    </div>
  );
}

/** While the mode is on, Escape is the mode's before anything else, except inside a dialog. */
function useOcrEscape(on: boolean, onEscape: () => void) {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    if (!on) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || (e.target instanceof Element && e.target.closest('[role=dialog]'))) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      latest.current();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [on]);
}

export function PreviewContent({
  file,
  route,
  width,
  zoom,
  onOpen,
  onNotify,
  onAspect,
  maxImageHeight,
}: {
  file: FileEntry;
  route: PreviewRoute;
  width: number;
  zoom: number;
  onOpen?: () => void;
  onNotify?: (notice: Notice) => void;
  onAspect?: (aspect: number) => void;
  maxImageHeight?: number;
}) {
  switch (route) {
    case 'folder':
      return <NoPreview file={file} message={typeNameOf(file)} onOpen={onOpen} />;
    case 'pdf':
      return <PdfPreview file={file} width={width} quality={zoom} onAspect={onAspect} />;
    case 'office':
      return <OfficePreview file={file} width={width} zoom={zoom} />;
    case 'image':
      return <ImagePreview file={file} onOpen={onOpen} maxHeight={maxImageHeight} />;
    case 'heic':
      return <HeicPreview file={file} onOpen={onOpen} maxHeight={maxImageHeight} />;
    case 'ubl':
      return <UblPreview file={file} onNotify={onNotify} />;
    case 'text':
      return <TextPreview file={file} />;
    case 'demo': {
      const Paper = demoPaper();
      if (Paper) return <Paper file={file} onOpen={onOpen} />;
      return <NoPreview file={file} message={`Geen voorbeeld beschikbaar voor ${typeNameOf(file)}`} onOpen={onOpen} />;
    }
    default:
      return <NoPreview file={file} message={`Geen voorbeeld beschikbaar voor ${typeNameOf(file)}`} onOpen={onOpen} />;
  }
}
