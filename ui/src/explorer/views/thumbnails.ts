// The tiles' thumbnails: kept and asked for here, drawn by the documents subsystem, which gives its
// drawing at start-up.
import { useCallback, useEffect, useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { ThumbnailCache, thumbnailKey, type ThumbnailState } from './thumbnailCache';

export function hasThumbnail(entry: FileEntry): boolean {
  return !!entry.path && (entry.kind === 'pdf' || entry.kind === 'image');
}

let draw: (entry: FileEntry) => Promise<Blob> = () => Promise.reject(new Error('Miniaturen zijn niet beschikbaar'));
let prepare: ((entry: FileEntry, ready: () => void) => () => void) | undefined;

/**
 * The drawing of thumbnails, and what it waits for elsewhere before drawing (asked for while the tile
 * is in view, without taking a drawing place).
 */
export function provideThumbnailDrawing(
  drawing: (entry: FileEntry) => Promise<Blob>,
  preparing?: (entry: FileEntry, ready: () => void) => () => void,
): void {
  draw = drawing;
  prepare = preparing;
}

export const thumbnailCache = new ThumbnailCache({
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
});

/** The entry's thumbnail state while `wanted`; it is asked for while the tile is also `inView`. */
export function useThumbnail(entry: FileEntry, wanted: boolean, inView = true): ThumbnailState | undefined {
  const key = wanted && hasThumbnail(entry) ? thumbnailKey(entry.path!, entry.modifiedAt) : null;
  const subscribe = useCallback(
    (notify: () => void) => (key === null ? () => {} : thumbnailCache.subscribe((k) => k === key && notify())),
    [key],
  );
  const state = useSyncExternalStore(subscribe, () => (key === null ? undefined : thumbnailCache.get(key)));
  // Asked for while the tile is on screen; a tile scrolled away withdraws its request.
  useEffect(() => {
    if (key === null || !inView) return;
    const before = prepare;
    return thumbnailCache.request({
      key,
      run: () => draw(entry),
      prepare: before && ((ready) => before(entry, ready)),
    });
  }, [key, entry, inView]);
  return state;
}
