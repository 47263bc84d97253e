// The last location and the window title follow the active pane.
import { useEffect } from 'react';
import { writeJson } from '../platform/storage';
import { storageKeys } from '../platform/storageKeys';
import { locationLabel } from './paneTexts';
import { setWindowTitle } from './windowOps';

export function useActiveLocation(location: string | null, driveLabels: ReadonlyMap<string, string>): void {
  useEffect(() => {
    if (location !== null) writeJson(storageKeys.lastLocation, location);
  }, [location]);
  const title = locationLabel(location, driveLabels);
  useEffect(() => setWindowTitle(title), [title]);
}
