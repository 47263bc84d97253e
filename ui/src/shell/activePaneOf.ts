// The active pane as every subsystem sees it: its files now, and what it is asked to do at the time
// it is asked, on the pane active then.
import type { ActivePane } from '../commands/activePane';
import type { WindowParts } from './windowParts';
import { targetName } from './fileActions';

export function activePaneOf(parts: WindowParts): ActivePane {
  const x = parts.panes[parts.active].explorer;
  const latest = () => {
    const { panes, active } = parts.latest();
    return panes[active].explorer;
  };
  return {
    focused: x.focusedFile,
    selection: x.selectedFiles.length > 0 ? x.selectedFiles : x.focusedFile ? [x.focusedFile] : [],
    location: x.location,
    locationLabel: targetName(x.location ?? ''),
    listFolder: (location) => parts.fs.listFolder(location),
    navigate: (location, options) => latest().navigate(location, options),
    refresh: () => latest().refresh(),
    showCreated: (ids) => latest().showCreated(ids),
    showWritten: (ids) => latest().store.showWritten(ids),
    focusList: () => parts.focusList(),
  };
}
