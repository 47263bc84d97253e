// The window's archive parts: the extract dialog for "Uitpakken…", and the archive panel that the preview
// shows for an archive, with its drags wired to the window's in-window drag and drag-out.
import { lazy, useCallback, useMemo, type ReactNode } from 'react';
import type { FileEntry } from '../model/fileEntry';
import type { Explorer } from '../explorer/state/useExplorer';
import { folderLabel, isDiskLocation, parentLocation, pathRules } from '../model/location';
import { pathKey } from '../platform/path';
import { pickFolder } from '../platform/pickFolder';
import { startDragOut } from '../platform/dragOut';
import { afterExtraction } from '../archives/afterExtraction';
import type { ExtractRequest } from '../archives/ExtractDialog';
import type { PanelDrag } from '../archives/ArchivePanel';
import { isArchive, type ExtractResult } from '../archives/services';
import { startInternalDrag } from './internalDrag';
import { extractionReport } from './reports';
import type { ToastInput } from '../widgets/toastList';
import { closeDialog, dialogKey, openDialog, type DialogProps } from '../widgets/dialogs';

const ExtractDialog = lazy(() => import('../archives/ExtractDialog').then((m) => ({ default: m.ExtractDialog })));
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

/** The extract dialog as the window's open dialog. */
export const extractDialog = dialogKey<ExtractRequest & { done: ExtractDone }>('uitpakken');

type ExtractDone = (results: ExtractResult[], target: string, openAfter: boolean) => void;

export function ExtractHost({ request, onClose }: DialogProps<ExtractRequest & { done: ExtractDone }>) {
  return <ExtractDialog request={request} pickFolder={pickFolder} onClose={onClose} onDone={request.done} />;
}

export function useArchiveUi(o: { inShell: boolean; show: (toast: ToastInput) => void; explorer: () => Explorer }) {
  const { inShell, show, explorer } = o;

  const done = useCallback(
    (results: ExtractResult[], target: string, openAfter: boolean) => {
      closeDialog();
      show(extractionReport(results));
      const next = afterExtraction(results, target, openAfter);
      const x = explorer();
      if (next.navigate) void x.navigate(next.navigate);
      else if (x.location && pathKey(x.location, pathRules().style) === pathKey(target, pathRules().style))
        void x.store.showWritten(next.select);
      else void x.refresh();
    },
    [explorer, show],
  );

  const openExtract = useCallback(
    (entries: readonly FileEntry[]) => {
      const archives = entries.filter(isArchive);
      if (archives.length === 0) return;
      const parent = parentLocation(archives[0].path!);
      const open = explorer().location;
      const defaultTarget = parent && isDiskLocation(parent) ? parent : (open ?? '');
      openDialog(extractDialog, { archives, defaultTarget, done });
    },
    [explorer, done],
  );

  const renderArchive = useMemo(
    () =>
      (file: FileEntry): ReactNode =>
        inShell && isArchive(file) ? <ArchivePanel key={file.id} file={file} show={show} drag={panelDrag} /> : null,
    [inShell, show],
  );

  return { openExtract, renderArchive };
}
