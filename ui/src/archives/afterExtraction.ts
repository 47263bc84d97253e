// What the window does once every archive of the dialog was extracted: open the result, or stay and
// select what was written in the open folder.
import type { ExtractResult } from './services';

export interface ExtractionFollowUp {
  /** Go there; null to stay in the open folder. */
  navigate: string | null;
  /** What to select in the open folder when it is the target. */
  select: string[];
}

export function afterExtraction(
  results: readonly ExtractResult[],
  target: string,
  openAfter: boolean,
): ExtractionFollowUp {
  if (openAfter) return { navigate: results.length === 1 ? results[0].location : target, select: [] };
  // A new folder is the one thing written into the target; otherwise the top items of the archive are.
  return { navigate: null, select: results.flatMap((r) => (r.folder ? [r.location] : r.items)) };
}
