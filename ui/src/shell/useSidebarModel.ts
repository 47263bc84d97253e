// What the side bar shows: its sections (favourites, places of this machine or the demo folders),
// the drive labels the panes use too, and the open counts of the demo folders and the favourites.
import { useMemo } from 'react';
import { demoFolders } from '../model/demoFolders';
import { useOpenCounts } from '../explorer/state/useOpenCounts';
import { pathStyle } from '../platform';
import type { Favorite } from './favorites';
import { usePlaces } from './places';
import { buildSections } from './sidebarSections';

/** The locations whose open entries are counted. */
export function countedLocations(favorites: readonly Favorite[], inShell: boolean): string[] {
  const list = inShell ? [] : demoFolders.filter((f) => f.id !== 'archief').map((f) => `demo:${f.id}`);
  for (const f of favorites) if (!list.includes(f.location)) list.push(f.location);
  return list;
}

/** `revision` grows whenever a pane changed files, so the counts are taken again. */
export function useSidebarModel(favorites: Favorite[], inShell: boolean, revision: number) {
  const places = usePlaces(inShell);
  const style = pathStyle();
  const { sections, driveLabels } = useMemo(
    () => buildSections(favorites, places, inShell, style),
    [favorites, places, inShell, style],
  );
  // Recomputed on the panes' change counters and the favourites only.
  const locations = useMemo(() => countedLocations(favorites, inShell), [favorites, inShell]);
  const counts = useOpenCounts(locations, revision);
  return { sections, driveLabels, counts };
}
