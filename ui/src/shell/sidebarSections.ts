// The side bar's sections, built from the favourites and the places of this machine (or the demo).
import { driveKey, baseName, type PathStyle } from '../platform/path';
import { demoFolderName, demoFolders } from '../model/demoFolders';
import type { DriveInfo } from '../model/fileEntry';
import type { Favorite } from './favorites';

export type SidebarIcon =
  | 'star'
  | 'desktop'
  | 'downloads'
  | 'documents'
  | 'pictures'
  | 'cloud'
  | 'fixed'
  | 'removable'
  | 'network'
  | 'optical'
  | 'folder'
  | 'inbox'
  | 'bank'
  | 'archive';

export interface SidebarEntry {
  id: string;
  label: string;
  location: string;
  icon: SidebarIcon;
  favorite: boolean;
}

export type SectionId = 'favorieten' | 'snel' | 'cloud' | 'pc' | 'demo';

export interface SidebarSection {
  id: SectionId;
  title: string;
  entries: SidebarEntry[];
}

export type KnownFolderKey = 'desktop' | 'downloads' | 'documents' | 'pictures';

export const knownFolderOrder: { key: KnownFolderKey; label: string }[] = [
  { key: 'desktop', label: 'Bureaublad' },
  { key: 'downloads', label: 'Downloads' },
  { key: 'documents', label: 'Documenten' },
  { key: 'pictures', label: 'Afbeeldingen' },
];

export interface CloudFolder {
  label: string;
  path: string;
}

export interface Places {
  known: Partial<Record<KnownFolderKey, string>>;
  cloud: CloudFolder[];
  drives: DriveInfo[];
}

export const noPlaces: Places = { known: {}, cloud: [], drives: [] };

/** Drive path (as `driveKey`) to its label, for breadcrumbs and window titles. */
export function driveLabelMap(drives: readonly DriveInfo[], style: PathStyle): Map<string, string> {
  return new Map(drives.map((d) => [driveKey(d.path, style), d.label]));
}

/** Own label, demo folder name, drive label (case folded), last path segment. */
export function favoriteLabel(f: Favorite, drives: readonly DriveInfo[], style: PathStyle): string {
  if (f.label) return f.label;
  if (f.location.startsWith('demo:')) {
    const name = demoFolderName(f.location.slice('demo:'.length));
    if (name) return name;
  }
  const lower = f.location.toLowerCase();
  const drive = drives.find((d) => d.path.toLowerCase() === lower);
  if (drive) return drive.label;
  return baseName(f.location, style) || f.location;
}

const driveIcon = (kind: string): SidebarIcon =>
  kind === 'removable' || kind === 'network' || kind === 'optical' || kind === 'cloud' ? kind : 'fixed';

const demoIcon = (id: string): SidebarIcon =>
  id === 'inbox' ? 'inbox' : id === 'bank' ? 'bank' : id === 'archief' ? 'archive' : 'folder';

export function buildSections(
  favorites: readonly Favorite[],
  places: Places,
  inShell: boolean,
  style: PathStyle,
): { sections: SidebarSection[]; driveLabels: Map<string, string> } {
  const sections: SidebarSection[] = [
    {
      id: 'favorieten',
      title: 'Favorieten',
      entries: favorites.map((f) => ({
        id: `fav:${f.location}`,
        label: favoriteLabel(f, places.drives, style),
        location: f.location,
        icon: 'star',
        favorite: true,
      })),
    },
  ];
  if (inShell) {
    sections.push({
      id: 'snel',
      title: 'Snelle toegang',
      entries: knownFolderOrder
        .filter(({ key }) => places.known[key])
        .map(({ key, label }) => ({ id: key, label, location: places.known[key]!, icon: key, favorite: false })),
    });
    if (places.cloud.length > 0) {
      sections.push({
        id: 'cloud',
        title: 'Cloudopslag',
        entries: places.cloud.map((c) => ({
          id: `cloud:${c.path}`,
          label: c.label,
          location: c.path,
          icon: 'cloud',
          favorite: false,
        })),
      });
    }
    sections.push({
      id: 'pc',
      title: 'Deze pc',
      entries: places.drives.map((d) => ({
        id: d.path,
        label: d.label,
        location: d.path,
        icon: driveIcon(d.kind),
        favorite: false,
      })),
    });
  } else {
    sections.push({
      id: 'demo',
      title: 'Demo-administratie',
      entries: demoFolders.map((f) => ({
        id: `demo:${f.id}`,
        label: f.name,
        location: `demo:${f.id}`,
        icon: demoIcon(f.id),
        favorite: false,
      })),
    });
  }
  return { sections, driveLabels: driveLabelMap(places.drives, style) };
}

/** Alt+1 … Alt+9, then Alt+0 for the tenth; entries of collapsed sections count too. */
export function numberedShortcuts(sections: readonly SidebarSection[]): Map<string, string> {
  const keys = new Map<string, string>();
  let n = 0;
  for (const s of sections) {
    for (const e of s.entries) {
      if (n < 10) keys.set(e.id, `Alt+${(n + 1) % 10}`);
      n++;
    }
  }
  return keys;
}

/** Whether a section is drawn: empty ones are not, except the favourites while the bar is expanded. */
export function sectionShown(section: SidebarSection, collapsedBar: boolean): boolean {
  return section.entries.length > 0 || (section.id === 'favorieten' && !collapsedBar);
}

/** The first entry whose vertical midpoint lies below the pointer, or the end. */
export function insertionIndex(midpoints: readonly number[], pointerY: number): number {
  const i = midpoints.findIndex((m) => m > pointerY);
  return i < 0 ? midpoints.length : i;
}

/** The index a dragged favourite ends at, or null when it stays where it was. */
export function reorderTarget(start: number, insertion: number): number | null {
  const to = insertion > start ? insertion - 1 : insertion;
  return to === start ? null : to;
}

/** No line at the entry's own place or just after it. */
export function showsInsertionLine(start: number, insertion: number): boolean {
  return insertion !== start && insertion !== start + 1;
}
