// Location texts: "pc:", a disk path, "zoeken:<root>|<query>" or "demo:<folder>". Disk paths follow
// the back end's path style; the drive list's mount points are the POSIX roots.
import { pathStyle } from '../platform';
import * as path from '../platform/path';
import type { PathRules } from '../platform/path';
import { demoFolderName, demoRootLabel } from './demoFolders';

export const PC = 'pc:';
const SEARCH = 'zoeken:';
const DEMO = 'demo:';

let mountPoints: ReadonlySet<string> = new Set();

/** The drive list names the mount points; above them a folder's parent is "pc:". */
export function setMountPoints(paths: readonly string[]): void {
  mountPoints = new Set(paths.map((p) => path.driveKey(p, 'posix')));
}

export function pathRules(): PathRules {
  return { style: pathStyle(), mountPoints };
}

export function isSearchLocation(location: string): boolean {
  return location.startsWith(SEARCH);
}

export function searchLocation(root: string, query: string): string {
  return `${SEARCH}${root}|${query}`;
}

export function parseSearchLocation(location: string): { root: string; query: string } | null {
  if (!isSearchLocation(location)) return null;
  const rest = location.slice(SEARCH.length);
  const bar = rest.indexOf('|');
  return bar < 0 ? { root: rest, query: '' } : { root: rest.slice(0, bar), query: rest.slice(bar + 1) };
}

export function isDemoLocation(location: string): boolean {
  return location.startsWith(DEMO);
}

export function isDiskLocation(location: string): boolean {
  return location !== PC && !isDemoLocation(location) && !isSearchLocation(location);
}

export function isDriveRoot(location: string, rules: PathRules = pathRules()): boolean {
  return path.isDriveRoot(location, rules);
}

export function isShareRoot(location: string, rules: PathRules = pathRules()): boolean {
  return path.isShareRoot(location, rules.style);
}

export function parentLocation(location: string, rules: PathRules = pathRules()): string | null {
  if (location === PC || location === DEMO) return null;
  const search = parseSearchLocation(location);
  if (search) return search.root;
  if (isDemoLocation(location)) return DEMO;
  return path.parentPath(location, rules) ?? PC;
}

export function baseName(p: string, rules: PathRules = pathRules()): string {
  return path.baseName(p, rules.style);
}

export function joinPath(folder: string, name: string, rules: PathRules = pathRules()): string {
  return path.joinPath(folder, name, rules.style);
}

/** What the address field submits. No case change; trailing separators stay. */
export function normalizeAddress(text: string, rules: PathRules = pathRules()): string {
  let t = text.trim();
  if (t.length >= 2 && t.startsWith('"') && t.endsWith('"')) t = t.slice(1, -1);
  if (t.toLowerCase() === 'deze pc' || t === PC) return PC;
  if (isDemoLocation(t)) return t;
  return path.normalizePathText(t, rules.style);
}

export interface Crumb {
  label: string;
  location: string;
}

/** Crumbs from the outermost to the location; drive labels are keyed by `driveKey` of the root. */
export function breadcrumbs(
  location: string,
  driveLabels: ReadonlyMap<string, string>,
  rules: PathRules = pathRules(),
): Crumb[] {
  if (location === PC) return [{ label: 'Deze pc', location: PC }];
  const search = parseSearchLocation(location);
  if (search) {
    const query = search.query.trim();
    return [
      ...breadcrumbs(search.root, driveLabels, rules),
      { label: query ? `Zoeken: ${query}` : 'Zoeken', location },
    ];
  }
  if (isDemoLocation(location)) {
    const crumbs = [{ label: demoRootLabel, location: DEMO }];
    const id = location.slice(DEMO.length);
    if (id) crumbs.push({ label: demoFolderName(id) ?? id, location });
    return crumbs;
  }
  const crumbs: Crumb[] = [];
  let at: string | null = location;
  while (at !== null && at !== PC) {
    const label: string = path.isDriveRoot(at, rules)
      ? (driveLabels.get(path.driveKey(at, rules.style)) ?? at)
      : path.displayName(path.baseName(at, rules.style) || at);
    crumbs.unshift({ label, location: at });
    at = parentLocation(at, rules);
  }
  crumbs.unshift({ label: 'Deze pc', location: PC });
  return crumbs;
}

let placeLabels: ReadonlyMap<string, string> = new Map();

/** The labels of this machine's known places (known folders, drives, cloud folders), keyed by `pathKey`. */
export function setPlaceLabels(places: readonly { path: string; label: string }[], rules = pathRules()): void {
  placeLabels = new Map(places.map((p) => [path.pathKey(p.path, rules.style), p.label]));
}

/** The short name of a folder: a known place's label, else its last crumb (the last path component). */
export function folderLabel(
  location: string,
  labels: ReadonlyMap<string, string> = placeLabels,
  rules: PathRules = pathRules(),
): string {
  if (isDiskLocation(location)) {
    const known = labels.get(path.pathKey(location, rules.style));
    if (known) return known;
  }
  return breadcrumbs(location, new Map(), rules).at(-1)?.label ?? location;
}
