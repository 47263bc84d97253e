// Dragging rows: the dragged set is the selection when the row was selected, else the row alone.
// Files on disk drag with the disk's drop rules and leave the window as a system drag, which drops
// by the same rules when it comes back over the window; demo files drag inside the window only.
import { useCallback, useRef } from 'react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount } from '../model/format';
import { pathRules } from '../model/location';
import type { Pane } from '../explorer/state/usePane';
import { errorText } from '../common/errors';
import { startDragOut } from '../platform/dragOut';
import { invoke, runningInShell } from '../platform';
import type { FileActions } from './fileActions';
import type { ShowToast } from '../widgets/toasts';
import { dropsIntoItself, mayDropInto, mayDropIntoDemo, movesOnDrop } from './dropRules';
import { startInternalDrag } from './internalDrag';
import { createDragOutDrop, type DragOutDrop } from './dragOutDrop';
import type { DragDropEvent } from './externalDrop';

export const INTO_ITSELF_TEXT = 'Een map kan niet in zichzelf of in een eigen submap worden gezet';
export const DEMO_DRAG_OUT_TEXT = "Demo-bestanden bestaan niet op schijf en kunnen niet naar andere programma's";

declare module '../platform/invoke' {
  interface CommandAnswers {
    volume_keys: (string | null)[];
  }
}

const volumeKeys = (paths: string[]) => invoke('volume_keys', { paths });

export function dragLabel(files: readonly Pick<FileEntry, 'name'>[]): string {
  return files.length === 1 ? files[0].name : `${formatCount(files.length)} bestanden`;
}

export interface RowDragOptions {
  pane: (index: number) => Pane;
  actions: FileActions;
  show: ShowToast;
  /** The drag left the window with files on disk. */
  dragOut?: (paths: string[]) => Promise<void>;
}

export function useRowDrag(o: RowDragOptions) {
  const { pane, actions, show } = o;
  const dragOut = o.dragOut ?? startDragOut;
  const back = useRef<DragOutDrop | null>(null);
  const start = useCallback(
    (paneIndex: number, index: number, list: HTMLElement, pointerId: number) => {
      const x = pane(paneIndex).explorer;
      const row = x.visibleFiles[index];
      if (!row) return;
      let files: FileEntry[];
      if (x.selectedIds.includes(row.id)) files = x.selectedFiles;
      else {
        x.select(index, 'replace');
        files = [row];
      }
      files = files.filter((f) => f.kind !== 'drive');
      if (files.length === 0) return;
      const label = dragLabel(files);
      const onDisk = files.every((f) => f.path);
      if (onDisk) {
        const paths = files.map((f) => f.path!);
        const rules = pathRules();
        const deviceKeys = rules.style === 'posix' && runningInShell() ? volumeKeys : undefined;
        const dropRules = {
          accepts: (t: string) => mayDropInto(t, paths, rules),
          drop: (t: string, p: string[]) =>
            void movesOnDrop(t, p, rules, deviceKeys).then((move) => actions.dropInto(t, p, move)),
          refused: (t: string, p: string[]) => {
            if (dropsIntoItself(t, p, rules)) show({ message: INTO_ITSELF_TEXT, tone: 'info' });
          },
        };
        startInternalDrag({
          paths,
          label,
          element: list,
          pointerId,
          ...dropRules,
          leave: (p) => {
            const session = createDragOutDrop({ paths: p, ...dropRules });
            back.current = session;
            void dragOut(p)
              .catch((e) => show({ message: `Slepen mislukt: ${errorText(e)}`, tone: 'error' }))
              .finally(() => {
                session.end();
                if (back.current === session) back.current = null;
              });
          },
        });
        return;
      }
      const ids = files.map((f) => f.id);
      const locations = files.map((f) => f.location);
      startInternalDrag({
        paths: ids,
        label,
        element: list,
        pointerId,
        accepts: (t) => mayDropIntoDemo(t, locations),
        drop: (t, p) => void actions.dropInto(t, p, true),
        leave: () => show({ message: DEMO_DRAG_OUT_TEXT, tone: 'info' }),
      });
    },
    [pane, actions, show, dragOut],
  );
  /** The shell's notifications of our own drag out over this window. */
  const dragOutEvent = useCallback((e: DragDropEvent) => back.current?.event(e), []);
  return { start, dragOutEvent };
}
