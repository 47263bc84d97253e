// Above the data columns: how many readable documents have not been read yet, and a button to read
// them (three at a time) with progress and a stop.
import { useMemo } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { formatCount } from '../../model/format';
import { contentIndex, useIndexVersion } from '../../model/contentIndex';
import { fieldsForFile } from '../../model/documentReader';
import { canReadDocument, ocrAvailable } from '../../model/readableDocument';
import { UnreadBar, useReadInTurns } from '../../widgets/UnreadBar';

export function notReadText(n: number): string {
  return `${formatCount(n)} ${n === 1 ? 'factuur of bon is' : 'facturen en bonnen zijn'} nog niet gelezen; de kolommen zijn daar nog leeg.`;
}

export function NotReadBar({ entries }: { entries: readonly FileEntry[] }) {
  const version = useIndexVersion();
  const ocr = ocrAvailable();
  const unread = useMemo(
    () => entries.filter((e) => canReadDocument(e, ocr) && !contentIndex().indexedFields(e)),
    // The index version is the trigger: a new read removes an entry from the list.
    [entries, ocr, version],
  );
  // Leaving the view stops the reading the same way as the button.
  const { reading: progress, start, stop } = useReadInTurns(fieldsForFile);

  if (unread.length === 0 && !progress) return null;
  return (
    <UnreadBar
      look="strip"
      status
      message={notReadText(unread.length)}
      reading={progress}
      onRead={() => start(unread)}
      onStop={stop}
    />
  );
}
