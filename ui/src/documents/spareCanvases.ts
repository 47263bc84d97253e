// Canvases kept for the next page. A new canvas costs the browser tens of milliseconds before its first
// stroke or copy (its bitmap is set up with the compositor, longer on a busy machine); one kept and given
// its size again costs about one.

export interface SpareCanvases {
  /**
   * A cleared canvas of `doc`: one given back when there is one, else a new one. With a size it gets that
   * size; without, a kept canvas keeps its own.
   */
  take(doc: Document, size?: { width: number; height: number }): HTMLCanvasElement;
  /** Keeps the canvas for the next `take`; beyond the limit its bitmap is let go. */
  giveBack(canvas: HTMLCanvasElement): void;
}

export function spareCanvases(limit: number): SpareCanvases {
  const kept: HTMLCanvasElement[] = [];
  return {
    take(doc, size) {
      // A canvas of another document (a font frame made anew) would draw without this one's fonts.
      for (const c of kept.filter((c) => c.ownerDocument !== doc)) {
        kept.splice(kept.indexOf(c), 1);
        letGo(c);
      }
      const canvas = kept.pop() ?? doc.createElement('canvas');
      // Setting the size clears the canvas and its state, also to the size it had.
      canvas.width = size?.width ?? canvas.width;
      canvas.height = size?.height ?? canvas.height;
      return canvas;
    },
    giveBack(canvas) {
      if (kept.includes(canvas)) return;
      if (kept.length < limit) {
        kept.push(canvas);
        return;
      }
      letGo(canvas);
    },
  };
}

function letGo(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}
