// Where dragged files may be dropped, and whether a drop moves or copies them. Pure functions of the
// path style (and, on POSIX, the drive list's mount points), so the Windows rules stay testable.
import * as path from '../platform/path';
import type { PathRules } from '../platform/path';
import { isDemoLocation, isSearchLocation, PC } from '../model/location';
import { demoFolderName } from '../model/demoFolders';

/** A path as drops compare it: trailing separators removed; case folded where the style ignores it. */
export function dropKey(p: string, rules: PathRules): string {
  return path.pathKey(p, rules.style);
}

/** `key` is `folder` itself or lies somewhere below it. */
function atOrInside(key: string, folder: string, rules: PathRules): boolean {
  if (key === folder) return true;
  if (rules.style === 'posix' && folder === '/') return key.startsWith('/');
  return key.startsWith(folder + path.separator(rules.style));
}

/** The folder a path's text names before its last separator, as a key. */
function parentKey(p: string, rules: PathRules): string | null {
  const key = dropKey(p, rules);
  const cut = key.lastIndexOf(path.separator(rules.style));
  if (cut < 0) return null;
  return dropKey(rules.style === 'posix' && cut === 0 ? '/' : key.slice(0, cut), rules);
}

/**
 * Refused: no target, the drive list, a demo or search location, nothing dragged, a target that is a
 * dragged folder or lies inside one, and a drop where every dragged item already is.
 */
export function mayDropInto(target: string | null | undefined, dragged: readonly string[], rules: PathRules): boolean {
  if (!target || target === PC || isDemoLocation(target) || isSearchLocation(target) || dragged.length === 0)
    return false;
  if (dropsIntoItself(target, dragged, rules)) return false;
  const t = dropKey(target, rules);
  return !dragged.every((p) => parentKey(p, rules) === t);
}

/** The target is one of the dragged folders or lies inside one: the drop would put a folder in itself. */
export function dropsIntoItself(target: string, dragged: readonly string[], rules: PathRules): boolean {
  const t = dropKey(target, rules);
  return dragged.some((p) => atOrInside(t, dropKey(p, rules), rules));
}

/** Demo entries go only to a demo folder, and not when every one of them already lives there. */
export function mayDropIntoDemo(target: string | null | undefined, locations: readonly string[]): boolean {
  if (!target || !isDemoLocation(target) || demoFolderName(target.slice('demo:'.length)) === undefined) return false;
  return !locations.every((l) => l === target);
}

const UNC_SHARE = /^\\\\[^\\]+\\[^\\]+/;

/**
 * The volume a path lies on. Windows: the share ("\\server\share") or the drive ("c:"). POSIX: the
 * longest mount point of the drive list that holds the path, "/" when none does.
 */
export function volumeKey(p: string, rules: PathRules): string {
  if (rules.style === 'windows') {
    const share = UNC_SHARE.exec(p);
    return (share ? share[0] : p.slice(0, 2)).toLowerCase();
  }
  const key = dropKey(p, rules);
  let best = '/';
  for (const m of rules.mountPoints ?? []) {
    if (m.length > best.length && atOrInside(key, m, rules)) best = m;
  }
  return best;
}

/** Every dragged path lies on the target's volume: a drop there moves; elsewhere it copies. */
export function sameVolume(target: string, dragged: readonly string[], rules: PathRules): boolean {
  const v = volumeKey(target, rules);
  return dragged.every((p) => volumeKey(p, rules) === v);
}

/**
 * Move or copy for a drop: by the volumes' device keys where the host gives them (the first key is the
 * target's; a missing one copies), else by `sameVolume`.
 */
export async function movesOnDrop(
  target: string,
  dragged: readonly string[],
  rules: PathRules,
  deviceKeys?: (paths: string[]) => Promise<(string | null)[]>,
): Promise<boolean> {
  if (!deviceKeys) return sameVolume(target, dragged, rules);
  try {
    const [t, ...rest] = await deviceKeys([target, ...dragged]);
    return t !== null && rest.length === dragged.length && rest.every((k) => k === t);
  } catch {
    // Without the devices the paths decide, as where the back end gives none.
    return sameVolume(target, dragged, rules);
  }
}
