// The window's archive panel, which the preview shows for an archive, with its drags wired to the
// window's in-window drag and drag-out.
import { lazy, useMemo, type ReactNode } from 'react';
import type { FileEntry } from '../model/fileEntry';
import { folderLabel, isDiskLocation } from '../model/location';
import { startDragOut } from '../platform/dragOut';
import type { PanelDrag } from '../archives/ArchivePanel';
import { isArchive } from '../archives/services';
import { startInternalDrag } from './internalDrag';
import type { ToastInput } from '../widgets/toastList';

const ArchivePanel = lazy(() => import('../archives/ArchivePanel').then((m) => ({ default: m.ArchivePanel })));

const panelDrag: PanelDrag = {
  begin: ({ label, element, pointerId, drop, leave }) =>
    void startInternalDrag({
      paths: [],
      label,
      element,
      pointerId,
      accepts: isDiskLocation,
      drop: (folder) => drop(folder),
      leave: () => leave(),
    }),
  folderName: (folder) => folderLabel(folder),
  dragOut: startDragOut,
};

export function useArchiveUi(o: { inShell: boolean; show: (toast: ToastInput) => void }) {
  const { inShell, show } = o;
  const renderArchive = useMemo(
    () =>
      (file: FileEntry): ReactNode =>
        inShell && isArchive(file) ? <ArchivePanel key={file.id} file={file} show={show} drag={panelDrag} /> : null,
    [inShell, show],
  );
  return { renderArchive };
}
