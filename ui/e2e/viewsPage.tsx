// A bare pane for the end-to-end tests and the benchmark of the file list: the folder of "?map=" in
// the stored view, through the real explorer state, with the selection bar under it.
import { StrictMode, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import '../src/shell/styles.css';
import { useExplorer } from '../src/explorer/state/useExplorer';
import { FileList } from '../src/explorer/views/FileList';
import { SelectionBar } from '../src/explorer/views/SelectionBar';
import { useViewMode } from '../src/explorer/views/viewModes';

function Pane() {
  const x = useExplorer({ onError: (message) => console.error(message) });
  const [view] = useViewMode();
  // For the benchmark: when the entries reach the view (the list answer is parsed, converted and sorted).
  if (x.visibleFiles.length > 0 && performance.getEntriesByName('od-entries').length === 0) performance.mark('od-entries');
  useEffect(() => {
    const map = new URLSearchParams(location.search).get('map');
    if (map) void x.navigate(map);
  }, []);
  return (
    <div className="flex h-full flex-col bg-surface">
      <FileList
        entries={x.visibleFiles}
        focusedIndex={x.focusedIndex}
        selectedIds={x.selectedIds}
        sort={x.sort}
        onToggleSort={x.toggleSort}
        onSelect={x.select}
        onOpen={(e) => (e.target ? void x.navigate(e.target) : undefined)}
        onEscape={x.collapseSelection}
        emptyMessage="Deze map is leeg"
        view={view}
      />
      <SelectionBar selected={x.selectedFiles} />
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Pane />
  </StrictMode>,
);
