// The active pane as every subsystem sees it: its files now, and what it is asked to do at the time
// it is asked, on the pane active then.
import type { ActivePane, PaneRequests } from '../commands/activePane';
import type { Explorer } from '../explorer/state/useExplorer';
import type { WindowParts } from './windowParts';
import { targetName } from './fileActions';

export function activePaneOf(parts: WindowParts): ActivePane {
  const x = parts.panes[parts.active].explorer;
  const latest = () => {
    const { panes, active } = parts.latest();
    return panes[active].explorer;
  };
  const requests = (at: () => Explorer): PaneRequests => ({
    navigate: (location, options) => at().navigate(location, options),
    refresh: () => at().refresh(),
    showCreated: (ids) => at().showCreated(ids),
    showWritten: (ids) => at().store.showWritten(ids),
  });
  return {
    ...requests(latest),
    held: () => {
      const now = latest();
      return requests(() => now);
    },
    index: parts.active,
    focused: x.focusedFile,
    selection: x.selectedFiles.length > 0 ? x.selectedFiles : x.focusedFile ? [x.focusedFile] : [],
    location: x.location,
    locationLabel: targetName(x.location ?? ''),
    listFolder: (location) => parts.fs.listFolder(location),
    focusList: () => parts.focusList(),
  };
}
