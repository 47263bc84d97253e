// The small blocks every preview shares: waiting, a warning, and "no preview" with an open button.
import { File, Folder, HardDrive, Loader2, TriangleAlert } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { displayName } from '../../platform/path';

export function LoadingNote({ text }: { text: string }) {
  return (
    <div role="status" className="flex items-center justify-center gap-2 py-10 text-sm text-fg-subtle">
      <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
      {text}
    </div>
  );
}

export function WarningNote({ text }: { text: string }) {
  return (
    <p
      role="alert"
      className="m-2 flex items-start gap-2 rounded-md border border-amber-400/60 bg-amber-50 px-3 py-2 text-left text-sm text-amber-900 dark:bg-amber-950/40 dark:text-amber-200"
    >
      <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-amber-500" aria-hidden />
      <span className="min-w-0 break-words">{text}</span>
    </p>
  );
}

export function NoPreview({ file, message, onOpen }: { file: FileEntry; message: string; onOpen?: () => void }) {
  const folderLike = file.kind === 'folder' || file.kind === 'drive';
  const Icon = file.kind === 'drive' ? HardDrive : file.kind === 'folder' ? Folder : File;
  return (
    <div className="flex flex-col items-center gap-2 px-4 py-10 text-center text-sm">
      <Icon className="h-12 w-12 text-fg-subtle" aria-hidden />
      <div className="max-w-full truncate font-medium text-fg">{displayName(file.name)}</div>
      <div className="text-fg-subtle">{message}</div>
      {onOpen && (folderLike || file.path) ? (
        <button
          type="button"
          onClick={onOpen}
          title="Enter"
          className="mt-2 rounded-md border border-line bg-surface px-3 py-1.5 text-fg hover:bg-surface-2"
        >
          {folderLike ? 'Map openen' : 'Openen in standaardprogramma'}
        </button>
      ) : null}
    </div>
  );
}
