// A pane's file list with its context menu, its in-place rename and its row drags.
import { useRef } from 'react';
import type { FileEntry } from '../model/fileEntry';
import { isDiskLocation, isSearchLocation, PC } from '../model/location';
import { folderMarking, inheritedFolderMarking } from '../model/folderMarkings';
import { useDisplayPrefs } from '../model/displayPrefs';
import { displayName } from '../platform/path';
import { FileList } from '../explorer/views/FileList';
import { FileContextMenu } from './FileContextMenu';
import { contextMenu } from './contextMenuModel';
import { menuActions } from './menuActions';
import { escapeInList } from './paneKeys';
import { RenameInPlace } from './RenameInPlace';
import { emptyMessage } from './paneTexts';
import { renameTemplateDialog } from './windowDialogs';
import { openDialog } from '../widgets/dialogs';
import { useContributedMenuItems } from '../commands/menu';
import { useWindowParts } from './windowParts';

export function PaneFiles({ index }: { index: number }) {
  const parts = useWindowParts();
  const { actions } = parts;
  const x = parts.panes[index].explorer;
  const prefs = useDisplayPrefs();
  // The entries the open menu acts on, fixed by the right click that opened it.
  const menuEntries = useRef<FileEntry[]>([]);
  const latest = () => parts.latest().panes[index].explorer;
  const contributed = useContributedMenuItems();
  const menu = menuActions(actions, {
    refresh: () => void latest().refresh(),
    disk: isDiskLocation(x.location ?? ''),
    renameTemplate: (documents) => openDialog(renameTemplateDialog, documents),
    tabs: prefs.tabs,
    dual: parts.dual,
  });
  const renaming = parts.renaming;
  return (
    <FileList
      entries={x.visibleFiles}
      orderedCount={x.orderedCount}
      partial={x.partial}
      onOrderNeeded={x.settleOrder}
      focusedIndex={x.focusedIndex}
      selectedIds={x.selectedIds}
      sort={x.sort}
      onToggleSort={x.toggleSort}
      onSelect={x.select}
      onOpen={(entry) => void actions.open(entry)}
      onDragStart={(row, list, pointerId) => parts.rowDrag.start(index, row, list, pointerId)}
      onContextRow={(entry) => {
        // A right click on a file outside the selection acts on that file alone; on the background
        // the menu is the folder's own.
        if (!entry) menuEntries.current = [];
        else if (x.selectedIds.includes(entry.id)) menuEntries.current = x.selectedFiles;
        else {
          x.select(x.visibleFiles.indexOf(entry), 'replace');
          menuEntries.current = [entry];
        }
      }}
      contextMenu={(list) => (
        <FileContextMenu
          list={list}
          nodes={(clipboardCount) => {
            const entries = menuEntries.current;
            return contextMenu({
              entries,
              location: x.location,
              canFavorite: !!x.location && x.location !== PC,
              clipboardCount,
              contributed: entries.length > 0 ? contributed(entries) : [],
              isFavorite: parts.favorites.isFavorite,
              markingOf: folderMarking,
              inheritedMarking: inheritedFolderMarking,
              actions: menu,
            });
          }}
          clipboardCount={() => parts.fs.clipboardFileCount()}
          openWith={parts.openWith}
        />
      )}
      onEscape={() => escapeInList(latest())}
      listRef={parts.listRefs[index]}
      emptyMessage={emptyMessage(x)}
      renamingId={renaming?.id ?? null}
      renderRename={(entry) => (
        <RenameInPlace
          key={entry.id}
          initial={renaming?.id === entry.id ? renaming.text : entry.name}
          current={entry.name}
          label={`Nieuwe naam voor ${displayName(entry.name)}`}
          onCommit={(text) => void actions.commitRename(entry, text)}
          onCancel={actions.cancelRename}
        />
      )}
      view={parts.view}
      hits={isSearchLocation(x.location ?? '')}
    />
  );
}
