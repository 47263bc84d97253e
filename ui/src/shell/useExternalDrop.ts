// Files dragged onto the window from other programs: the pane under the pointer shows what a drop
// would do, and a drop there makes it the active pane and copies the files in (or says why not).
import { useState } from 'react';
import { baseName, isDiskLocation } from '../model/location';
import { useHostEvent, type Subscribe } from '../platform/useHostEvent';
import { useLatest } from '../common/useLatest';
import {
  dropDecision,
  overlayText,
  paneAt,
  type DragDropEvent,
  type DropDecision,
  type DropPane,
  type Rect,
} from './externalDrop';
import { listenDragDrop } from './windowOps';

/** A pane that shows a folder on disk: not the drive list, the demo or a search. */
export function isRealFolder(location: string | null): location is string {
  return location !== null && isDiskLocation(location);
}

export function dropPane(location: string | null): DropPane {
  return isRealFolder(location) ? { realFolder: true, name: baseName(location) } : { realFolder: false, name: '' };
}

export interface DropHighlight {
  pane: number;
  text: string;
}

export interface ExternalDropOptions {
  /** Each pane's box now (null for a pane not shown), in the page's pixels. */
  rects: () => readonly (Rect | null)[];
  /** The location a pane shows now. */
  location: (pane: number) => string | null;
  activate: (pane: number) => void;
  refuse: (toast: Extract<DropDecision, { kind: 'refuse' }>['toast']) => void;
  copy: (pane: number, paths: string[]) => void;
  /** Our own drag out passing back over the window; never copied as files from elsewhere. */
  internal?: (e: DragDropEvent) => void;
  subscribe?: Subscribe<DragDropEvent>;
}

/** Follows the window's drag-and-drop events; answers the pane to highlight and its text, or null. */
export function useExternalDrop(options: ExternalDropOptions): DropHighlight | null {
  const [highlight, setHighlight] = useState<DropHighlight | null>(null);
  const o = useLatest(options);
  useHostEvent(options.subscribe ?? listenDragDrop, (e) => {
    if (e.internal) {
      setHighlight(null);
      o.current.internal?.(e);
      return;
    }
    if (e.type === 'leave') return setHighlight(null);
    const i = paneAt(e.x, e.y, window.devicePixelRatio || 1, o.current.rects());
    if (e.type !== 'drop') {
      setHighlight(i === null ? null : { pane: i, text: overlayText(dropPane(o.current.location(i))) });
      return;
    }
    setHighlight(null);
    if (i === null) return;
    o.current.activate(i);
    const decision = dropDecision(e.paths, dropPane(o.current.location(i)));
    if (decision.kind === 'refuse') o.current.refuse(decision.toast);
    else o.current.copy(i, e.paths);
  });
  return highlight;
}
