// What the window gives every part below it: its own parts, the active pane as every subsystem sees it,
// the focused documents, and the folder view of the active pane for the explorer's commands.
import type { ReactNode } from 'react';
import { ActivePaneContext } from '../commands/activePane';
import { FocusedDocumentsContext } from '../documents/focusedDocuments';
import { ExplorerWindowContext } from '../explorer/explorerCommands';
import { activePaneOf } from './activePaneOf';
import { WindowPartsContext, type WindowParts } from './windowParts';

export function WindowContexts({ parts, children }: { parts: WindowParts; children: ReactNode }) {
  const latest = () => {
    const { panes, active } = parts.latest();
    return panes[active].explorer;
  };
  const explorerWindow = {
    index: parts.active,
    explorer: parts.panes[parts.active].explorer,
    latest,
    view: parts.view,
    setView: parts.setView,
  };
  return (
    <WindowPartsContext.Provider value={parts}>
      <ActivePaneContext.Provider value={activePaneOf(parts)}>
        <FocusedDocumentsContext.Provider value={{ reading: parts.reading, kindOf: parts.kindOf }}>
          <ExplorerWindowContext.Provider value={explorerWindow}>{children}</ExplorerWindowContext.Provider>
        </FocusedDocumentsContext.Provider>
      </ActivePaneContext.Provider>
    </WindowPartsContext.Provider>
  );
}
