// The tiles' thumbnails: kept and asked for here, drawn by the documents subsystem, which gives its
// drawing at start-up.
import { useCallback, useEffect, useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { ThumbnailCache, thumbnailKey, type ThumbnailState } from './thumbnailCache';

export function hasThumbnail(entry: FileEntry): boolean {
  return !!entry.path && (entry.kind === 'pdf' || entry.kind === 'image');
}

let draw: (entry: FileEntry) => Promise<Blob> = () => Promise.reject(new Error('Miniaturen zijn niet beschikbaar'));

export function provideThumbnailDrawing(drawing: (entry: FileEntry) => Promise<Blob>): void {
  draw = drawing;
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
    return thumbnailCache.request({ key, run: () => draw(entry) });
  }, [key, entry, inView]);
  return state;
}
