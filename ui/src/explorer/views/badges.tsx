import type { FileStatus } from '../../model/statuses';
import { statusInfo } from '../../model/statuses';
import { folderMarkings, type FolderMarking } from '../../model/folderMarkings';

const pill =
  'inline-flex max-w-full shrink-0 items-center gap-1.5 rounded-full px-2 py-px text-2xs font-medium ring-1 ring-inset';

export function StatusBadge({ status }: { status: FileStatus | null }) {
  if (!status) return null;
  const s = statusInfo(status);
  return (
    <span className={`${pill} ${s.badge}`}>
      <span aria-hidden className={`size-1.5 shrink-0 rounded-full ${s.dot}`} />
      <span className="truncate">{s.label}</span>
    </span>
  );
}

export function StatusDot({ status }: { status: FileStatus | null }) {
  if (!status) return null;
  const s = statusInfo(status);
  return (
    <span
      role="img"
      aria-label={s.label}
      title={s.label}
      className={`inline-block size-2 shrink-0 rounded-full ${s.dot}`}
    />
  );
}

export function markingTooltip(marking: FolderMarking): string {
  const m = folderMarkings[marking];
  return `Gemarkeerd als ${m.label.toLowerCase()}: btw berekenen telt de documenten als ${m.side}`;
}

export function MarkingBadge({ marking }: { marking: FolderMarking | null | undefined }) {
  if (!marking) return null;
  const m = folderMarkings[marking];
  return (
    <span title={markingTooltip(marking)} className={`${pill} px-1.5 ${m.badge}`}>
      {m.label}
    </span>
  );
}
