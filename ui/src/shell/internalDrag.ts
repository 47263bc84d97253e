// A drag of files inside the window: the pointer is captured, a label follows it, the drop target
// under it is highlighted when the drop test accepts it, and leaving the window hands the drag on.

export interface InternalDragOptions {
  /** The dragged paths (or demo ids). */
  paths: string[];
  label: string;
  /** The element that captured the pointer, and the pointer. */
  element: Element;
  pointerId: number;
  accepts: (target: string) => boolean;
  drop: (target: string, paths: string[]) => void;
  /** Released over a drop folder that the drop test refuses. */
  refused?: (target: string, paths: string[]) => void;
  /** The pointer left the window's client area with the button still down. */
  leave: (paths: string[]) => void;
  /** The element under a point; the page's own hit test unless a test gives one. */
  hitTest?: (x: number, y: number) => Element | null;
}

export const DRAG_LABEL_OFFSET = { x: 14, y: 16 } as const;

export interface DropCandidate {
  target: string;
  el: Element;
}

/** The drop folder at a point: the element under it or its nearest ancestor with "data-drop-folder". */
export function dropFolderAt(hit: (x: number, y: number) => Element | null, x: number, y: number) {
  const el = hit(x, y)?.closest('[data-drop-folder]') ?? null;
  const target = el?.getAttribute('data-drop-folder') ?? null;
  return el && target !== null ? { el, target } : null;
}

/** Keeps "data-drop-active" on at most one element: the accepted candidate. */
export function dropHighlight() {
  let current: DropCandidate | null = null;
  return {
    get: () => current,
    set(next: DropCandidate | null) {
      if (current?.el !== next?.el) {
        current?.el.removeAttribute('data-drop-active');
        next?.el.setAttribute('data-drop-active', '');
      }
      current = next;
    },
  };
}

/** Starts the drag; the answer ends it at once without a drop. */
export function startInternalDrag(o: InternalDragOptions): () => void {
  const doc = o.element.ownerDocument;
  const win = doc.defaultView!;
  const hit = o.hitTest ?? ((x: number, y: number) => doc.elementFromPoint(x, y));
  try {
    o.element.setPointerCapture(o.pointerId);
  } catch {
    // Capture is a comfort: without it the drag still follows the pointer over the page.
  }
  const label = doc.createElement('div');
  label.textContent = o.label;
  label.setAttribute('aria-hidden', 'true');
  label.className =
    'pointer-events-none fixed left-0 top-0 z-[2000] max-w-[16rem] truncate rounded-md bg-surface px-2 py-1 text-sm font-medium text-fg shadow-floating ring-1 ring-line';
  doc.body.appendChild(label);
  const cursor = doc.body.style.cursor;
  doc.body.style.cursor = 'grabbing';

  const candidate = dropHighlight();
  let refusedTarget: string | null = null;

  const mine = (e: PointerEvent) => e.pointerId === o.pointerId;
  const onMove = (e: PointerEvent) => {
    if (!mine(e)) return;
    if (e.clientX < 0 || e.clientY < 0 || e.clientX >= win.innerWidth || e.clientY >= win.innerHeight) {
      end();
      o.leave(o.paths);
      return;
    }
    label.style.transform = `translate(${e.clientX + DRAG_LABEL_OFFSET.x}px, ${e.clientY + DRAG_LABEL_OFFSET.y}px)`;
    const at = dropFolderAt(hit, e.clientX, e.clientY);
    const ok = at !== null && o.accepts(at.target);
    candidate.set(ok ? at : null);
    refusedTarget = ok ? null : (at?.target ?? null);
  };
  const onUp = (e: PointerEvent) => {
    if (!mine(e)) return;
    const at = candidate.get();
    const refused = refusedTarget;
    end();
    if (at) o.drop(at.target, o.paths);
    else if (refused !== null) o.refused?.(refused, o.paths);
  };
  const onCancel = (e: PointerEvent) => {
    if (mine(e)) end();
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    end();
  };
  // A click that ends the drag must not select or open what lies under the pointer.
  const swallowClick = (e: MouseEvent) => {
    e.stopPropagation();
    e.preventDefault();
  };

  let ended = false;
  function end() {
    if (ended) return;
    ended = true;
    win.removeEventListener('pointermove', onMove, true);
    win.removeEventListener('pointerup', onUp, true);
    win.removeEventListener('pointercancel', onCancel, true);
    win.removeEventListener('keydown', onKey, true);
    candidate.set(null);
    label.remove();
    doc.body.style.cursor = cursor;
    try {
      if (o.element.hasPointerCapture?.(o.pointerId)) o.element.releasePointerCapture(o.pointerId);
    } catch {
      // Already released with the button.
    }
    win.addEventListener('click', swallowClick, { capture: true, once: true });
    win.setTimeout(() => win.removeEventListener('click', swallowClick, true), 0);
  }

  win.addEventListener('pointermove', onMove, true);
  win.addEventListener('pointerup', onUp, true);
  win.addEventListener('pointercancel', onCancel, true);
  // Taken before anything else on the page, and not passed on.
  win.addEventListener('keydown', onKey, true);
  return end;
}
