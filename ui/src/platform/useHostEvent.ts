import { useEffect } from 'react';
import { useLatest } from '../common/useLatest';

/** Subscribes to events, gives the callback and answers how to stop (`listenStatusChanges` and the like). */
export type Subscribe<T> = (handler: (payload: T) => void) => Promise<() => void>;

/**
 * Follows an event while the component is mounted. The latest `handler` is called, so it need not be
 * stable; a subscription that resolves after unmounting is stopped at once, and no late event gets through.
 */
export function useHostEvent<T>(subscribe: Subscribe<T>, handler: (payload: T) => void): void {
  const latest = useLatest(handler);
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    void subscribe((payload) => {
      if (live) latest.current(payload);
    }).then((f) => {
      if (live) stop = f;
      else f();
    });
    return () => {
      live = false;
      stop?.();
    };
  }, [subscribe, latest]);
}
