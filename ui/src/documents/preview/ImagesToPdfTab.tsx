// The "Naar PDF" tab: the selected images into PDF files, combined or one per image.
import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatCount, formatSize } from '../../model/format';
import type { ImagesToPdfChoice, PageSize } from '../imagesToPdf';
import { displayName } from '../../platform/path';

export function imagesOf(files: readonly FileEntry[]): FileEntry[] {
  return files.filter((f) => f.kind === 'image' && f.path);
}

export function convertButtonText(count: number, combine: boolean): string {
  if (count > 1 && combine) return `${formatCount(count)} afbeeldingen samenvoegen tot PDF`;
  return count === 1 ? 'Afbeelding converteren naar PDF' : `${formatCount(count)} afbeeldingen converteren naar PDF`;
}

const Key = ({ children }: { children: string }) => (
  <kbd className="rounded border border-line bg-surface-2 px-1 font-sans text-[11px]">{children}</kbd>
);

export function ImagesToPdfTab({
  selected,
  choice,
  onChoice,
  onConvert,
}: {
  selected: readonly FileEntry[];
  choice: ImagesToPdfChoice;
  onChoice: (choice: ImagesToPdfChoice) => void;
  onConvert: (images: FileEntry[], choice: ImagesToPdfChoice) => Promise<void>;
}) {
  const [busy, setBusy] = useState(false);
  const images = imagesOf(selected);
  if (images.length === 0) {
    return (
      <div className="flex flex-col gap-1 p-3 text-sm text-fg-subtle">
        <p>Selecteer een of meer afbeeldingen (JPG, PNG of HEIC).</p>
        <p className="flex flex-wrap items-center gap-1 text-xs">
          Meerdere selecteren met <Key>Shift</Key>
          <Key>↓</Key> of <Key>Ctrl</Key>
          <Key>Klik</Key>
        </p>
      </div>
    );
  }
  const combine = choice.combine && images.length > 1;
  const run = async () => {
    setBusy(true);
    try {
      await onConvert(images, choice);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="flex flex-col gap-2 p-3 text-sm">
      <ul className="flex flex-col gap-0.5 text-xs text-fg-muted">
        {images.slice(0, 4).map((f) => (
          <li key={f.id} className="flex gap-2">
            <span className="min-w-0 flex-1 truncate">{displayName(f.name)}</span>
            <span className="shrink-0 text-fg-subtle">{formatSize(f.size)}</span>
          </li>
        ))}
        {images.length > 4 ? <li className="text-fg-subtle">+ {formatCount(images.length - 4)} meer</li> : null}
      </ul>
      <fieldset className="flex items-center gap-3 text-xs">
        <legend className="sr-only">Paginaformaat</legend>
        <span className="text-fg-muted">Paginaformaat</span>
        {(['a4', 'origineel'] as PageSize[]).map((size) => (
          <label key={size} className="flex items-center gap-1">
            <input
              type="radio"
              name="od-paginaformaat"
              checked={choice.pageSize === size}
              onChange={() => onChoice({ ...choice, pageSize: size })}
            />
            {size === 'a4' ? 'A4' : 'Origineel'}
          </label>
        ))}
      </fieldset>
      {images.length > 1 ? (
        <label className="flex items-center gap-1 text-xs">
          <input
            type="checkbox"
            checked={choice.combine}
            onChange={(e) => onChoice({ ...choice, combine: e.target.checked })}
          />
          Samenvoegen tot één PDF
        </label>
      ) : null}
      <button
        type="button"
        disabled={busy}
        onClick={() => void run()}
        className="flex items-center justify-center gap-2 rounded-md bg-accent px-3 py-1.5 text-accent-fg disabled:opacity-60"
      >
        {busy ? (
          <>
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
            Bezig met converteren…
          </>
        ) : (
          convertButtonText(images.length, combine)
        )}
      </button>
    </div>
  );
}
