// Only the head of a bank file above the read limit is read: the view says so instead of passing the
// part off as the whole file.
import type { ReactNode } from 'react';
import { TriangleAlert } from 'lucide-react';
import { formatSize } from '../../model/format';

export function CutNotice({
  readBytes,
  fileBytes,
  children,
}: {
  readBytes: number;
  fileBytes: number;
  children: ReactNode;
}) {
  return (
    <p role="alert" className="flex items-start gap-1.5 rounded-md bg-amber-50 px-2 py-1 text-xs text-amber-800">
      <TriangleAlert className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
      <span>
        Dit bestand is groter dan {formatSize(readBytes)} ({formatSize(fileBytes)}). Alleen het begin is gelezen:{' '}
        {children}
      </span>
    </p>
  );
}
