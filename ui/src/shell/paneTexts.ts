// What a pane says of its location: the label of a folder, and what an empty list shows.
import { breadcrumbs, parseSearchLocation } from '../model/location';
import type { Explorer } from '../explorer/state/useExplorer';

/** What an empty list says. */
export function emptyMessage(x: Pick<Explorer, 'location' | 'query' | 'typeFilter'>): string {
  if (x.location === null) return 'Kies links een map';
  const search = parseSearchLocation(x.location);
  if (search) return search.query.trim() ? 'Niets gevonden' : 'Typ hierboven wat je zoekt';
  if (x.query || x.typeFilter) return 'Geen bestanden voor dit filter · Esc wist het filter';
  return 'Deze map is leeg';
}

/** The label of a location: its last breadcrumb (drive roots by their label), or the location itself. */
export function locationLabel(location: string | null, driveLabels: ReadonlyMap<string, string>): string | null {
  if (!location) return null;
  return breadcrumbs(location, driveLabels).at(-1)?.label ?? location;
}
