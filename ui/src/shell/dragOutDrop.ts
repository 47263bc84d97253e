// Files dragged out of the window that come back over it: the shell's drag notifications stand in for
// the pointer, so the drop folders and the drop rules are those of the drag inside the window.
import type { DragDropEvent } from './externalDrop';
import { dropFolderAt, dropHighlight } from './internalDrag';

export interface DragOutDropOptions {
  paths: string[];
  accepts: (target: string) => boolean;
  drop: (target: string, paths: string[]) => void;
  /** Dropped on a drop folder that the drop test refuses. */
  refused?: (target: string, paths: string[]) => void;
  /** The element under a point in page pixels; the page's own hit test unless a test gives one. */
  hitTest?: (x: number, y: number) => Element | null;
  /** The device pixel ratio: notifications come in physical pixels. */
  ratio?: () => number;
}

export interface DragOutDrop {
  event: (e: DragDropEvent) => void;
  /** The system drag has ended: the highlight goes, later notifications do nothing. */
  end: () => void;
}

export function createDragOutDrop(o: DragOutDropOptions): DragOutDrop {
  const hit = o.hitTest ?? ((x: number, y: number) => document.elementFromPoint(x, y));
  const ratio = () => {
    const r = o.ratio ? o.ratio() : window.devicePixelRatio;
    return r > 0 ? r : 1;
  };
  const candidate = dropHighlight();
  let ended = false;
  return {
    event(e) {
      if (ended) return;
      if (e.type === 'leave') return candidate.set(null);
      const at = dropFolderAt(hit, e.x / ratio(), e.y / ratio());
      const ok = at !== null && o.accepts(at.target);
      if (e.type !== 'drop') return candidate.set(ok ? at : null);
      candidate.set(null);
      if (ok) o.drop(at.target, o.paths);
      else if (at) o.refused?.(at.target, o.paths);
    },
    end() {
      ended = true;
      candidate.set(null);
    },
  };
}
