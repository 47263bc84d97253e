// Report bytes through the back end's file route.
import { fetchFile, pathStyle } from '../../platform';
import { readFileBytes } from '../../model/fileContents';
import { loadNtTables } from './ntTables';
import { xbrlLoader, type XbrlSource } from './load';
import type { FileEntry } from '../../model/fileEntry';
import type { LabelMap } from './model';

let demoLabels: (file: FileEntry) => Promise<LabelMap | null> = async () => null;

/** The labels of the demo's generated reports, given by the demo at start-up. */
export function provideDemoXbrlLabels(labels: (file: FileEntry) => Promise<LabelMap | null>): void {
  demoLabels = labels;
}

/** A file the report refers to (a schema, a linkbase); one that cannot be read leaves its labels out. */
async function readPath(path: string): Promise<Uint8Array | null> {
  try {
    const response = await fetchFile(path);
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

export const hostXbrlSource: XbrlSource = {
  readHead: (file, limit) => readFileBytes(file, limit),
  readAll: (file) => readFileBytes(file),
  readPath,
  // Only the browser demo's files are without a path; the demo provides their labels.
  demoLabels: (file) =>
    demoLabels(file).catch(
      // Without them the report still shows, with labels made from the concept names.
      () => null,
    ),
  pathStyle,
};

export const loadXbrlReport = xbrlLoader(hostXbrlSource, loadNtTables);
