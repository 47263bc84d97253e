// A bare pane to check the explorer by hand and end to end until the window's root mounts the real
// panes: navigation bar, tabs and a plain list of the visible entries.
import { useEffect, useMemo, useState } from 'react';
import { ToastProvider, useToast } from '../shell/toasts';
import { useTheme } from '../shell/theme';
import { breadcrumbs, normalizeAddress, PC } from './model/location';
import { formatDateTime, formatSize } from './model/format';
import { isFolderLike, typeNameOf } from './model/kinds';
import { NavigationBar } from './nav/NavigationBar';
import { TabBar } from './nav/TabBar';
import { usePane } from './state/usePane';
import type { SortKey } from './state/filterSort';

const columns: { key: SortKey; label: string }[] = [
  { key: 'name', label: 'Naam' },
  { key: 'modifiedAt', label: 'Gewijzigd' },
  { key: 'type', label: 'Type' },
  { key: 'size', label: 'Grootte' },
];

function Pane() {
  const show = useToast();
  useTheme();
  const pane = usePane(0, { onError: (message) => show({ message, tone: 'error' }) });
  const x = pane.explorer;
  const [editing, setEditing] = useState(false);
  const noLabels = useMemo(() => new Map<string, string>(), []);

  useEffect(() => {
    void pane.start(pane.savedLocation ?? PC);
    // Once per page, like the window's start.
  }, []);

  const crumbs = x.location ? breadcrumbs(x.location, noLabels) : [];
  const labelFor = (l: string | null) => (l ? (breadcrumbs(l, noLabels).at(-1)?.label ?? l) : 'Nieuw tabblad');
  const open = (target?: string) => {
    if (target) void x.navigate(target);
  };

  return (
    <div className="flex h-full flex-col">
      <TabBar
        tabs={pane.tabs}
        activeId={pane.activeId}
        labelFor={labelFor}
        onActivate={(id) => void pane.activate(id)}
        onClose={(id) => void pane.closeTab(id)}
        onNew={() => void pane.openTab()}
      />
      <NavigationBar
        crumbs={crumbs}
        canGoBack={x.canGoBack}
        canGoForward={x.canGoForward}
        canGoUp={x.canGoUp}
        loading={x.loading}
        onBack={() => void x.goBack()}
        onForward={() => void x.goForward()}
        onUp={() => void x.goUp()}
        onRefresh={() => void x.refresh()}
        onNavigate={(l) => void x.navigate(l)}
        addressText={x.location === PC ? 'Deze pc' : (x.location ?? '')}
        editingAddress={editing}
        onEditAddress={setEditing}
        onSubmitAddress={(text) => x.navigate(normalizeAddress(text))}
        favorite={null}
        query={x.query}
        onQueryChange={x.setQuery}
        typeFilter={x.typeFilter}
        onTypeFilterChange={x.setTypeFilter}
        visibleCount={x.visibleFiles.length}
        totalCount={x.totalCount}
        previewOpen={false}
        onTogglePreview={() => {}}
        dataColumns={false}
        onToggleDataColumns={() => {}}
        onPalette={() => {}}
        onSearch={null}
      />
      <div className="min-h-0 flex-1 overflow-auto bg-surface">
        <table className="w-full table-fixed text-left">
          <thead className="sticky top-0 bg-surface-2 text-xs text-fg-muted">
            <tr>
              {columns.map((c) => (
                <th key={c.key} className="px-3 py-1.5 font-medium">
                  <button type="button" onClick={() => x.toggleSort(c.key)}>
                    {c.label}
                    {x.sort.key === c.key ? (x.sort.direction === 'asc' ? ' ▲' : ' ▼') : ''}
                  </button>
                </th>
              ))}
            </tr>
          </thead>
          <tbody data-testid="entries">
            {x.visibleFiles.map((e, i) => (
              <tr
                key={e.id}
                aria-selected={x.selectedIds.includes(e.id)}
                onClick={(ev) => x.select(i, ev.shiftKey ? 'extend' : ev.ctrlKey ? 'toggle' : 'replace')}
                onDoubleClick={() => (isFolderLike(e) ? open(e.target) : undefined)}
                className="border-b border-line aria-selected:bg-accent-soft"
              >
                <td className="truncate px-3 py-1">{e.name}</td>
                <td className="px-3 py-1 text-fg-muted">{formatDateTime(e.modifiedAt)}</td>
                <td className="truncate px-3 py-1 text-fg-muted">{typeNameOf(e)}</td>
                <td className="px-3 py-1 text-fg-muted">{isFolderLike(e) ? '' : formatSize(e.size)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

export function PaneScaffold() {
  return (
    <ToastProvider>
      <Pane />
    </ToastProvider>
  );
}
