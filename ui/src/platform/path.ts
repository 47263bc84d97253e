// Path rules per style. The back end on Linux uses POSIX paths; the Windows rules stay as pure
// functions with an explicit style so they keep working (and stay tested) for Windows paths.
import type { PathStyle } from './shell';

export type { PathStyle };

/** What decides where a path's parent stops: the style, and (POSIX) the mount points of the drive list. */
export interface PathRules {
  style: PathStyle;
  /** Mount points without a trailing "/" ("/" itself is always a root). */
  mountPoints?: ReadonlySet<string>;
}

/**
 * A name or path as the user sees it. POSIX names are bytes; the back end sends each byte that is not part
 * of valid UTF-8 as one character U+EF80..U+EFFF, which the page keeps and sends back unchanged so the item
 * can be opened again. On screen such a byte shows as U+FFFD, the usual mark for an unreadable character.
 */
export function displayName(text: string): string {
  return text.replace(/[\uEF80-\uEFFF]/g, '\uFFFD');
}

export function separator(style: PathStyle): '/' | '\\' {
  return style === 'posix' ? '/' : '\\';
}

/** Trailing separators removed; the POSIX root stays "/". */
export function trimTrailingSeparators(path: string, style: PathStyle): string {
  const sep = separator(style);
  let end = path.length;
  while (end > 0 && path[end - 1] === sep) end--;
  if (end === 0 && style === 'posix' && path.length > 0) return '/';
  return path.slice(0, end);
}

const WINDOWS_DRIVE_ROOT = /^[A-Za-z]:\\?$/;
const WINDOWS_SHARE_ROOT = /^\\\\[^\\]+\\[^\\]+\\?$/;

export function isDriveRoot(path: string, rules: PathRules): boolean {
  if (rules.style === 'windows') return WINDOWS_DRIVE_ROOT.test(path);
  if (path === '' || path[0] !== '/') return false;
  const trimmed = trimTrailingSeparators(path, 'posix');
  return trimmed === '/' || (rules.mountPoints?.has(trimmed) ?? false);
}

/** A network share's root (\\server\share); POSIX has none: a mounted share is a mount point. */
export function isShareRoot(path: string, style: PathStyle): boolean {
  return style === 'windows' && WINDOWS_SHARE_ROOT.test(path);
}

/** The folder that holds the path, or null when the path is a root (a drive, share or mount point). */
export function parentPath(path: string, rules: PathRules): string | null {
  const sep = separator(rules.style);
  const trimmed = trimTrailingSeparators(path, rules.style);
  if (isDriveRoot(trimmed, rules) || isShareRoot(trimmed, rules.style)) return null;
  const cut = trimmed.lastIndexOf(sep);
  if (rules.style === 'posix') {
    if (cut < 0) return null;
    return cut === 0 ? '/' : trimmed.slice(0, cut);
  }
  if (cut <= 0) return null;
  const parent = trimmed.slice(0, cut);
  return /^[A-Za-z]:$/.test(parent) ? parent + '\\' : parent;
}

/** The last component, trailing separators ignored; the whole text when there is no separator. */
export function baseName(path: string, style: PathStyle): string {
  const sep = separator(style);
  let end = path.length;
  while (end > 0 && path[end - 1] === sep) end--;
  const trimmed = path.slice(0, end);
  return trimmed.slice(trimmed.lastIndexOf(sep) + 1);
}

export function joinPath(folder: string, name: string, style: PathStyle): string {
  const sep = separator(style);
  return folder.endsWith(sep) ? folder + name : folder + sep + name;
}

/**
 * A typed address in the path style: Windows turns "/" into "\" and gives a bare drive its "\";
 * POSIX leaves the text as typed ("/" is its separator).
 */
export function normalizePathText(text: string, style: PathStyle): string {
  if (style === 'posix') return text;
  const t = text.replaceAll('/', '\\');
  return /^[A-Za-z]:$/.test(t) ? t + '\\' : t;
}

/** The key under which a drive's label is kept: "C:\" (upper-case letter) or the mount point. */
export function driveKey(path: string, style: PathStyle): string {
  if (style === 'posix') return trimTrailingSeparators(path, 'posix');
  const m = /^([A-Za-z]):\\?$/.exec(path);
  return m ? `${m[1].toUpperCase()}:\\` : path;
}

/**
 * The identity of a path for "same item" tests and keyed stores. Windows paths are case-insensitive;
 * POSIX file systems are not, so there the exact text is the key.
 */
export function pathKey(path: string, style: PathStyle): string {
  const trimmed = trimTrailingSeparators(path, style);
  return style === 'windows' ? trimmed.toLowerCase() : trimmed;
}

/** True when `path` lies inside `folder` (not the folder itself). */
export function isInside(path: string, folder: string, style: PathStyle): boolean {
  const f = pathKey(folder, style);
  const p = pathKey(path, style);
  if (style === 'posix' && f === '/') return p.length > 1 && p.startsWith('/');
  return p.startsWith(f + separator(style));
}
