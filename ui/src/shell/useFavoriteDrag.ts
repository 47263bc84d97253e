// Reordering the favourites by dragging: a press on an entry, then 5 px of movement starts the drag;
// the pointer's place among the entries' midpoints is the insertion line, and the release moves the
// favourite there. The click that ends a drag opens nothing.
import { useRef, useState, type PointerEvent, type RefObject } from 'react';
import { insertionIndex, reorderTarget } from './sidebarSections';

const DRAG_THRESHOLD = 5;

interface Drag {
  index: number;
  pointerId: number;
  startY: number;
  active: boolean;
  insertion: number;
}

export interface FavoriteDrag {
  /** The dragged entry's index and the insertion index, once the drag runs. */
  dragging: { index: number; insertion: number } | null;
  /** The list whose `[data-fav-index]` items are measured. */
  listRef: RefObject<HTMLUListElement | null>;
  handlers: (
    index: number,
    location: string,
  ) => {
    onPointerDown: (e: PointerEvent<HTMLElement>) => void;
    onPointerMove: (e: PointerEvent<HTMLElement>) => void;
    onPointerUp: (e: PointerEvent<HTMLElement>) => void;
    onPointerCancel: () => void;
  };
  /** True (once) for the click that ended a drag. */
  swallowClick: () => boolean;
}

export function useFavoriteDrag(count: number, moveTo: (location: string, index: number) => void): FavoriteDrag {
  const [drag, setDrag] = useState<Drag | null>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const endedDrag = useRef(false);

  const midpoints = () =>
    [...(listRef.current?.querySelectorAll<HTMLElement>('[data-fav-index]') ?? [])].map((el) => {
      const r = el.getBoundingClientRect();
      return r.top + r.height / 2;
    });

  const handlers: FavoriteDrag['handlers'] = (index, location) => ({
    onPointerDown(e) {
      if (e.button !== 0 || count < 2 || (e.target as HTMLElement).closest('input')) return;
      setDrag({ index, pointerId: e.pointerId, startY: e.clientY, active: false, insertion: index });
    },
    onPointerMove(e) {
      if (!drag || e.pointerId !== drag.pointerId) return;
      if (!drag.active && Math.abs(e.clientY - drag.startY) < DRAG_THRESHOLD) return;
      if (!drag.active) e.currentTarget.setPointerCapture?.(e.pointerId);
      setDrag({ ...drag, active: true, insertion: insertionIndex(midpoints(), e.clientY) });
    },
    onPointerUp(e) {
      if (!drag || e.pointerId !== drag.pointerId) return;
      if (drag.active) {
        endedDrag.current = true;
        const to = reorderTarget(drag.index, drag.insertion);
        if (to !== null) moveTo(location, to);
      }
      setDrag(null);
    },
    onPointerCancel: () => setDrag(null),
  });

  return {
    dragging: drag?.active ? { index: drag.index, insertion: drag.insertion } : null,
    listRef,
    handlers,
    swallowClick() {
      const swallow = endedDrag.current;
      endedDrag.current = false;
      return swallow;
    },
  };
}
