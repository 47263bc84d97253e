// Files dropped onto the window from outside: which pane is under the pointer, what the overlay says
// and what a drop does. Positions arrive in physical pixels.
export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The pane whose rectangle holds the point (physical pixels divided by the ratio); a zero-width pane does not count. */
export function paneAt(x: number, y: number, devicePixelRatio: number, rects: readonly (Rect | null)[]): number | null {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const px = x / ratio;
  const py = y / ratio;
  for (let i = 0; i < rects.length; i++) {
    const r = rects[i];
    if (!r || r.width <= 0 || r.height <= 0) continue;
    if (px >= r.left && px < r.left + r.width && py >= r.top && py < r.top + r.height) return i;
  }
  return null;
}

export interface DropPane {
  /** The pane shows a folder on disk (not the drive list, the demo or a search). */
  realFolder: boolean;
  /** The folder's name; "" when it has none. */
  name: string;
}

export function overlayText(pane: DropPane): string {
  if (!pane.realFolder) return 'Open eerst een map om bestanden hierheen te kopiëren';
  return `Kopiëren naar ${pane.name || 'deze map'}`;
}

export type DropDecision =
  { kind: 'copy' } | { kind: 'refuse'; toast: { message: string; detail?: string; tone: 'info' } };

export function dropDecision(paths: readonly string[], pane: DropPane): DropDecision {
  if (paths.length === 0) {
    return {
      kind: 'refuse',
      toast: {
        message: 'Deze bestanden kunnen niet worden neergezet',
        detail: 'Bijlagen uit Outlook of bestanden uit een ZIP: kopieer ze (Ctrl+C) en plak ze hier (Ctrl+V)',
        tone: 'info',
      },
    };
  }
  if (!pane.realFolder)
    return { kind: 'refuse', toast: { message: 'Open eerst een map om bestanden naartoe te kopiëren', tone: 'info' } };
  return { kind: 'copy' };
}

/** One drag-and-drop notification of the window. */
export interface DragDropEvent {
  type: 'enter' | 'over' | 'drop' | 'leave';
  x: number;
  y: number;
  paths: string[];
  /** Our own drag out of this window, back over it: an internal drag, not files from elsewhere. */
  internal: boolean;
}

export function parseDragDropEvent(payload: unknown): DragDropEvent | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const o = payload as Record<string, unknown>;
  if (o.type !== 'enter' && o.type !== 'over' && o.type !== 'drop' && o.type !== 'leave') return null;
  const x = typeof o.x === 'number' ? o.x : 0;
  const y = typeof o.y === 'number' ? o.y : 0;
  const paths = Array.isArray(o.paths) ? o.paths.filter((p): p is string => typeof p === 'string') : [];
  return { type: o.type, x, y, paths, internal: o.internal === true };
}
