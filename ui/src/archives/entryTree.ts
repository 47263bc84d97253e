// An archive's flat entry list as the panel's tree: implicit folders made from the paths, folders first,
// Dutch order with digit runs as numbers, and the reductions the panel needs (visible rows, dragged paths).
import type { ArchiveEntry } from './services';

export interface ArchiveTreeRow {
  /** The entry name; a folder's ends with "/". */
  path: string;
  name: string;
  depth: number;
  dir: boolean;
  /** Bytes, files only. */
  size: number;
  /** Files below a folder at any depth; 1 for a file. */
  count: number;
}

interface Node {
  name: string;
  path: string;
  dir: boolean;
  size: number;
  children: Map<string, Node>;
}

const collator = new Intl.Collator('nl', { numeric: true });

export function buildEntryTree(entries: readonly Pick<ArchiveEntry, 'name' | 'size' | 'dir'>[]): ArchiveTreeRow[] {
  const root: Node = { name: '', path: '', dir: true, size: 0, children: new Map() };
  for (const entry of entries) {
    const parts = entry.name.split('/').filter((p) => p !== '');
    let node = root;
    parts.forEach((part, i) => {
      const last = i === parts.length - 1;
      const dir = !last || entry.dir;
      const key = `${dir ? 'd' : 'f'}:${part}`;
      let child = node.children.get(key);
      if (!child) {
        const path = parts.slice(0, i + 1).join('/') + (dir ? '/' : '');
        child = { name: part, path, dir, size: 0, children: new Map() };
        node.children.set(key, child);
      }
      if (last && !dir) child.size = entry.size;
      node = child;
    });
  }
  const rows: ArchiveTreeRow[] = [];
  const walk = (node: Node, depth: number): number => {
    const children = [...node.children.values()].sort(
      (a, b) => Number(b.dir) - Number(a.dir) || collator.compare(a.name, b.name),
    );
    let files = 0;
    for (const child of children) {
      const row: ArchiveTreeRow = {
        path: child.path,
        name: child.name,
        depth,
        dir: child.dir,
        size: child.size,
        count: 1,
      };
      rows.push(row);
      if (child.dir) {
        row.size = 0;
        row.count = walk(child, depth + 1);
      }
      files += row.count;
    }
    return files;
  };
  walk(root, 0);
  return rows;
}

/** The rows not hidden below a collapsed folder. */
export function visibleRows(rows: readonly ArchiveTreeRow[], collapsed: ReadonlySet<string>): ArchiveTreeRow[] {
  const out: ArchiveTreeRow[] = [];
  let hiddenBelow: string | null = null;
  for (const row of rows) {
    if (hiddenBelow !== null && row.path.startsWith(hiddenBelow)) continue;
    hiddenBelow = row.dir && collapsed.has(row.path) ? row.path : null;
    out.push(row);
  }
  return out;
}

/**
 * What a drag carries: the pressed row alone when it is not selected; otherwise the selected paths in tree
 * order, minus those inside a selected folder (the folder brings them).
 */
export function draggedPaths(
  rows: readonly ArchiveTreeRow[],
  selected: ReadonlySet<string>,
  pressed: string,
): string[] {
  if (!selected.has(pressed)) return [pressed];
  const folders = rows.filter((r) => r.dir && selected.has(r.path)).map((r) => r.path);
  return rows
    .filter((r) => selected.has(r.path))
    .filter((r) => !folders.some((f) => f !== r.path && r.path.startsWith(f)))
    .map((r) => r.path);
}

/** Where the rename field's selection ends: before the last "." of a file's name, else the whole name. */
export function renameSelectionEnd(name: string, dir: boolean): number {
  const dot = name.lastIndexOf('.');
  return dir || dot <= 0 ? name.length : dot;
}

const ARCHIVE_ENDINGS_BY_LENGTH = ['.tar.gz', '.zip', '.7z', '.rar', '.tar', '.tgz', '.gz'];

/** The name of the folder an archive goes into: its name without the archive ending, or the whole name. */
export function archiveFolderName(fileName: string): string {
  const lower = fileName.toLowerCase();
  const ending = ARCHIVE_ENDINGS_BY_LENGTH.find((e) => lower.endsWith(e));
  if (!ending) return fileName;
  const rest = fileName.slice(0, -ending.length).trim();
  return rest || fileName;
}
