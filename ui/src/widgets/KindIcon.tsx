import {
  BookOpenCheck,
  File,
  FileImage,
  FileSpreadsheet,
  FileText,
  Folder,
  HardDrive,
  Landmark,
  type LucideIcon,
} from 'lucide-react';
import type { FileKind } from '../model/fileEntry';

const kindIcons: Record<FileKind, { icon: LucideIcon; className: string }> = {
  drive: { icon: HardDrive, className: 'text-fg-muted' },
  folder: { icon: Folder, className: 'fill-amber-400/80 text-amber-500 dark:fill-amber-400/70 dark:text-amber-400' },
  pdf: { icon: FileText, className: 'text-red-500 dark:text-red-400' },
  image: { icon: FileImage, className: 'text-violet-500 dark:text-violet-400' },
  spreadsheet: { icon: FileSpreadsheet, className: 'text-emerald-600 dark:text-emerald-400' },
  bank: { icon: Landmark, className: 'text-sky-600 dark:text-sky-400' },
  report: { icon: BookOpenCheck, className: 'text-teal-600 dark:text-teal-400' },
  text: { icon: FileText, className: 'text-fg-muted' },
  other: { icon: File, className: 'text-fg-subtle' },
};

export function KindIcon({ kind, size = 16 }: { kind: FileKind; size?: number }) {
  const { icon: Icon, className } = kindIcons[kind];
  return <Icon aria-hidden size={size} strokeWidth={size >= 48 ? 1.1 : 1.75} className={`shrink-0 ${className}`} />;
}
