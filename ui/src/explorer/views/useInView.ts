// Whether an element is on screen now: one observer for all the tiles of a page. The scroll area
// clips, so a tile drawn ahead of the scroll position counts as out of view.
import { useEffect, useState, type RefObject } from 'react';

const watchers = new Map<Element, (inView: boolean) => void>();
let observer: IntersectionObserver | null = null;

function shared(): IntersectionObserver | null {
  if (typeof IntersectionObserver === 'undefined') return null;
  observer ??= new IntersectionObserver((records) => {
    for (const r of records) watchers.get(r.target)?.(r.isIntersecting);
  });
  return observer;
}

/** True while the element intersects the screen; without an observer (tests, old hosts) always true. */
export function useInView(ref: RefObject<Element | null>): boolean {
  const [inView, setInView] = useState(() => shared() === null);
  useEffect(() => {
    const el = ref.current;
    const o = shared();
    if (!el || !o) return;
    watchers.set(el, setInView);
    o.observe(el);
    return () => {
      o.unobserve(el);
      watchers.delete(el);
    };
  }, [ref]);
  return inView;
}
