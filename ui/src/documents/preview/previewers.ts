// Views that show a file instead of the preview frame when the file is theirs (an auditfile's report, a
// bank statement). Their subsystems give them at start-up; each draws its `fallback` for a file it does not
// take, so the first that takes a file shows it, in the order they were given.
import type { ComponentType, ReactNode } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import type { CopyValue } from '../fields/DataPanel';

export interface PreviewerProps {
  file: FileEntry;
  onCopy: CopyValue;
  fallback: ReactNode;
}

export type Previewer = ComponentType<PreviewerProps>;

const given: Previewer[] = [];

export function providePreviewers(previewers: readonly Previewer[]): void {
  given.push(...previewers);
}

export const previewers = (): readonly Previewer[] => given;
