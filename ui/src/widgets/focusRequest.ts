// A request that a field takes the keyboard, made by a command and kept until the field that owns it is
// there to take it: a field that is drawn later (a search bar that comes with its location, a statement
// whose preview was closed) takes it when it appears. Nothing looks the field up in the page.
import { useEffect, useSyncExternalStore, type RefObject } from 'react';
import { createStore } from '../common/store';

export interface FocusRequests<K> {
  /** Asks the field under `key` to take the keyboard. */
  request: (key: K) => void;
  /** The field's side: takes a request for `key` when there is one, once. */
  useTarget: (key: K, ref: RefObject<HTMLElement | null>, also?: (element: HTMLElement) => void) => void;
}

export function focusRequests<K = true>(): FocusRequests<K> {
  // The pending request, made new each time so a second request for the same key counts too.
  const pending = createStore<{ key: K } | null>({ initial: () => null });
  return {
    request: (key) => pending.set({ key }),
    useTarget(key, ref, also) {
      const current = useSyncExternalStore(pending.subscribe, pending.get, pending.get);
      useEffect(() => {
        const element = ref.current;
        if (!current || current.key !== key || !element) return;
        pending.set(null);
        element.focus();
        also?.(element);
      });
    },
  };
}
