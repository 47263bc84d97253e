// The browser demo draws its generated documents as paper. The demo provides the drawing at start-up,
// so the desktop window never loads it and the preview names no demo module.
import type { ComponentType } from 'react';
import type { FileEntry } from '../../model/fileEntry';

export type DemoPaperView = ComponentType<{ file: FileEntry; onOpen?: () => void }>;

let view: DemoPaperView | null = null;

export function provideDemoPaper(paper: DemoPaperView): void {
  view = paper;
}

export const demoPaper = (): DemoPaperView | null => view;
