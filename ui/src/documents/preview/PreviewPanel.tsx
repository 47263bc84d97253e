// The window's right-hand panel "Voorbeeld en quick-tools": a header for the focused file and the
// preview frame, resizable by its left edge.
import { lazy, Suspense, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { ExternalLink, FolderOpen, Eye, X } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatCount, formatSize } from '../../model/format';
import { isFolderLike, typeNameOf } from '../../model/kinds';
import type { DocumentReading } from '../pipeline/documentReading';
import { KindIcon } from '../../widgets/KindIcon';
import { clampPanelWidth, panelCssWidth, resizeStep } from './frameSize';
import type { CopyValue } from '../fields/DataPanel';
import type { Notice } from '../ubl/UblPreview';
import { defaultImagesToPdf, type ImagesToPdfChoice } from '../imagesToPdf';
import { ImagesToPdfTab, imagesOf } from './ImagesToPdfTab';
import { displayName } from '../../platform/path';
import { previewers } from './previewers';
import { useConvertFiles } from '../documentCommands';

// The viewers and the field recognition load with the first file shown, not with the window.
const PreviewFrame = lazy(() => import('./PreviewFrame').then((m) => ({ default: m.PreviewFrame })));
const QuickTools = lazy(() => import('./QuickTools').then((m) => ({ default: m.QuickTools })));

export interface PreviewPanelProps {
  open: boolean;
  width: number;
  reserved: number;
  onWidthChange: (width: number) => void;
  onClose: () => void;
  file: FileEntry | null;
  selectedCount: number;
  onOpenFile: (file: FileEntry) => void;
  onRevealFile: (file: FileEntry) => void;
  onCopy: CopyValue;
  /** Shows a short message (a saved attachment, a failure) as the window's toast. */
  onNotify?: (notice: Notice) => void;
  selectedFiles: readonly FileEntry[];
  /** The text selection on the preview, held by the window. */
  ocrMode?: boolean;
  onOcrModeChange?: (on: boolean) => void;
  /** The key caps of the OCR shortcut, for the data panel's button. */
  ocrKeys?: ReactNode;
  /** The window's reading of the focused file; without it the quick tools read the file themselves. */
  reading?: DocumentReading;
  toolsOpen?: boolean;
  onToolsOpenChange?: (open: boolean) => void;
  toolsTab?: string;
  onToolsTabChange?: (tab: string) => void;
  /** A one-shot request that the currency tab's amount takes the focus. */
  currencyFocus?: boolean;
  onCurrencyFocusHandled?: () => void;
  /** The window's own view of a file that it shows instead of the preview (an archive's entries), else null. */
  renderOwn?: (file: FileEntry) => ReactNode;
}

export function PreviewPanel(p: PreviewPanelProps) {
  const [resizing, setResizing] = useState(false);
  // Kept for the window, not stored.
  const [pdfChoice, setPdfChoice] = useState<ImagesToPdfChoice>(defaultImagesToPdf);
  const convert = useConvertFiles();
  const max = Math.max(380, (typeof window === 'undefined' ? 0 : window.innerWidth) - p.reserved);
  const own = p.file ? (p.renderOwn?.(p.file) ?? null) : null;
  return (
    <aside
      aria-label="Voorbeeld en quick-tools"
      data-reserved-width={p.reserved}
      // A closed panel stays mounted for its width transition; it is not there for the keyboard or a reader.
      aria-hidden={p.open ? undefined : true}
      inert={!p.open}
      style={{
        width: p.open ? panelCssWidth(p.width, p.reserved) : 0,
        transition: resizing ? 'none' : 'width 200ms ease-out',
      }}
      className={`relative flex shrink-0 flex-col overflow-hidden bg-surface-2 ${p.open ? 'border-l border-line' : ''}`}
    >
      {p.open ? (
        <>
          <PanelResizeHandle
            width={p.width}
            min={380}
            max={max}
            onResize={p.onWidthChange}
            onResizingChange={setResizing}
            reserved={p.reserved}
          />
          <PanelHeader {...p} />
          {own ? (
            <Suspense fallback={<div className="flex-1" />}>{own}</Suspense>
          ) : p.file ? (
            <Suspense fallback={<div className="flex-1" />}>
              {previewers().reduceRight<ReactNode>(
                (fallback, Previewer) => (
                  <Previewer file={p.file!} onCopy={p.onCopy} fallback={fallback} />
                ),
                <PreviewFrame
                  file={p.file}
                  onOpen={() => p.onOpenFile(p.file!)}
                  onNotify={p.onNotify}
                  ocrMode={p.ocrMode}
                  onOcrModeChange={p.onOcrModeChange}
                  onCopy={p.onCopy}
                />,
              )}
              {isFolderLike(p.file) ? null : (
                <QuickTools
                  file={p.file}
                  onCopy={p.onCopy}
                  onStartOcr={p.onOcrModeChange ? () => p.onOcrModeChange?.(true) : undefined}
                  ocrKeys={p.ocrKeys}
                  reading={p.reading}
                  open={p.toolsOpen}
                  onOpenChange={p.onToolsOpenChange}
                  tab={p.toolsTab}
                  onTabChange={p.onToolsTabChange}
                  currencyFocus={p.currencyFocus}
                  onCurrencyFocusHandled={p.onCurrencyFocusHandled}
                  extraTabs={[
                    {
                      id: 'pdf',
                      label: 'Naar PDF',
                      badge: imagesOf(p.selectedFiles).length,
                      body: (
                        <ImagesToPdfTab
                          selected={p.selectedFiles}
                          choice={pdfChoice}
                          onChoice={setPdfChoice}
                          onConvert={(images, choice) => convert('pdf', images, choice)}
                        />
                      ),
                    },
                  ]}
                />
              )}
            </Suspense>
          ) : (
            <div className="flex flex-1 flex-col items-center justify-center gap-2 text-sm text-fg-subtle">
              <Eye className="h-10 w-10" aria-hidden />
              Selecteer een bestand om het te bekijken
            </div>
          )}
        </>
      ) : null}
    </aside>
  );
}

function PanelHeader({ file, selectedCount, onOpenFile, onRevealFile, onClose }: PreviewPanelProps) {
  const button = 'rounded-md p-1.5 text-fg hover:bg-surface-3';
  const folderLike = file ? isFolderLike(file) : false;
  let detail = '';
  if (file) {
    detail = typeNameOf(file);
    if (!folderLike) detail += ` · ${formatSize(file.size)}`;
    if (selectedCount > 1) detail += ` · ${formatCount(selectedCount)} geselecteerd`;
  }
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b border-line bg-surface px-3">
      {file ? (
        <>
          <KindIcon kind={file.kind} size={20} />
          <div className="min-w-0 flex-1">
            <div className="truncate text-sm font-medium text-fg" title={displayName(file.name)}>
              {displayName(file.name)}
            </div>
            <div className="truncate text-xs text-fg-subtle">{detail}</div>
          </div>
          {file.path && !folderLike ? (
            <button
              type="button"
              aria-label="Tonen in bestandsbeheer"
              title="Tonen in bestandsbeheer"
              className={button}
              onClick={() => onRevealFile(file)}
            >
              <FolderOpen className="h-4 w-4" aria-hidden />
            </button>
          ) : null}
          <button
            type="button"
            aria-label={folderLike ? 'Map openen' : 'Openen in standaardprogramma'}
            title={`${folderLike ? 'Map openen' : 'Openen in standaardprogramma'} (Enter)`}
            className={button}
            onClick={() => onOpenFile(file)}
          >
            <ExternalLink className="h-4 w-4" aria-hidden />
          </button>
        </>
      ) : (
        <div className="flex-1 text-sm font-medium text-fg">Voorbeeld</div>
      )}
      <button
        type="button"
        aria-label="Voorbeeldvenster sluiten"
        title="Voorbeeldvenster sluiten (Alt+P)"
        className={button}
        onClick={onClose}
      >
        <X className="h-4 w-4" aria-hidden />
      </button>
    </header>
  );
}

export function PanelResizeHandle({
  width,
  min,
  max,
  reserved,
  onResize,
  onResizingChange,
}: {
  width: number;
  min: number;
  max: number;
  reserved: number;
  onResize: (width: number) => void;
  onResizingChange: (resizing: boolean) => void;
}) {
  const start = useRef<{ x: number; width: number } | null>(null);
  const clamp = (w: number) => clampPanelWidth(w, window.innerWidth, reserved);
  const shown = Math.round(Math.min(max, Math.max(min, width)));
  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture(e.pointerId);
    start.current = { x: e.clientX, width: shown };
    onResizingChange(true);
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    if (!start.current) return;
    // The panel grows to the left.
    onResize(clamp(start.current.width + (start.current.x - e.clientX)));
  };
  const onPointerUp = () => {
    start.current = null;
    onResizingChange(false);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const step = resizeStep(e.key, e.shiftKey);
    if (step === 0) return;
    e.preventDefault();
    onResize(clamp(shown + step));
  };
  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label="Breedte voorbeeldvenster"
      aria-valuenow={shown}
      aria-valuemin={min}
      aria-valuemax={max}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onKeyDown={onKeyDown}
      className="absolute inset-y-0 left-0 z-10 w-1.5 cursor-col-resize hover:bg-accent/40 focus-visible:bg-accent/60 focus-visible:outline-none"
    />
  );
}
