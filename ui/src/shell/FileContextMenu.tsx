// The file list's context menu: draws the menu model for the entries it was opened on, asks the
// clipboard's file count each time it opens, and runs "after closing" entries once it has closed.
import { useMemo, useRef, useState, type ReactElement } from 'react';
import * as ContextMenu from '@radix-ui/react-context-menu';
import {
  AppWindow,
  Calculator,
  Check,
  ChevronRight,
  CircleDot,
  CircleOff,
  ClipboardCopy,
  ClipboardPaste,
  Columns2,
  Copy,
  ExternalLink,
  FileOutput,
  FolderCheck,
  FolderOpen,
  FolderPlus,
  Loader2,
  PackageOpen,
  PanelTop,
  Pencil,
  RotateCw,
  Scissors,
  Star,
  TextCursorInput,
  Trash2,
  type LucideIcon,
} from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import type { OpenWithApp } from '../explorer/fs/types';
import type { MenuIcon, MenuItem, MenuNode, MenuOpenWith } from './contextMenuModel';

const icons: Record<MenuIcon, LucideIcon> = {
  'folder-plus': FolderPlus,
  'clipboard-paste': ClipboardPaste,
  star: Star,
  'folder-check': FolderCheck,
  'rotate-cw': RotateCw,
  'folder-open': FolderOpen,
  'external-link': ExternalLink,
  'panel-top': PanelTop,
  'columns-2': Columns2,
  'app-window': AppWindow,
  copy: Copy,
  scissors: Scissors,
  'clipboard-copy': ClipboardCopy,
  'circle-dot': CircleDot,
  'circle-off': CircleOff,
  calculator: Calculator,
  'package-open': PackageOpen,
  'file-output': FileOutput,
  pencil: Pencil,
  'text-cursor-input': TextCursorInput,
  trash: Trash2,
};

const itemClass =
  'flex cursor-default items-center gap-2 rounded px-2 py-1 outline-none data-[disabled]:opacity-40 data-[highlighted]:bg-surface-3';
const panelClass = 'z-[1100] min-w-52 rounded-lg border border-line bg-surface p-1 text-sm shadow-floating';
const sideClass = 'ml-auto pl-4 text-xs text-fg-subtle';

export interface OpenWithHandlers {
  apps: (file: FileEntry) => Promise<OpenWithApp[]>;
  open: (file: FileEntry, app: OpenWithApp) => void;
  choose: (file: FileEntry) => void;
}

function Icon({ node }: { node: Pick<MenuItem, 'icon' | 'filled' | 'dot' | 'checked'> }) {
  if (node.checked !== undefined && !node.icon)
    return <Check aria-hidden className={`h-3.5 w-3.5 shrink-0 ${node.checked ? '' : 'invisible'}`} />;
  if (node.dot) return <span aria-hidden className={`mx-1 h-2 w-2 shrink-0 rounded-full ${node.dot}`} />;
  if (!node.icon) return <span aria-hidden className="h-3.5 w-3.5 shrink-0" />;
  const I = icons[node.icon];
  return (
    <I
      aria-hidden
      className={`h-3.5 w-3.5 shrink-0 ${node.filled ? 'fill-amber-400 text-amber-500' : 'text-fg-muted'}`}
    />
  );
}

function OpenWithSub({ node, handlers }: { node: MenuOpenWith; handlers: OpenWithHandlers }) {
  const [apps, setApps] = useState<OpenWithApp[] | null>(null);
  const asked = useRef<FileEntry | null>(null);
  const onOpenChange = (open: boolean) => {
    if (!open || asked.current === node.file) return;
    asked.current = node.file;
    setApps(null);
    void handlers.apps(node.file).then((a) => {
      if (asked.current === node.file) setApps(a);
    });
  };
  return (
    <ContextMenu.Sub onOpenChange={onOpenChange}>
      <ContextMenu.SubTrigger className={itemClass}>
        <Icon node={node} />
        {node.label}
        <ChevronRight className="ml-auto h-3.5 w-3.5" aria-hidden />
      </ContextMenu.SubTrigger>
      <ContextMenu.Portal>
        <ContextMenu.SubContent className={panelClass}>
          {apps === null ? (
            <ContextMenu.Item disabled className={itemClass}>
              <Loader2 aria-hidden className="h-3.5 w-3.5 animate-spin" />
              Apps zoeken…
            </ContextMenu.Item>
          ) : (
            apps.map((app) => (
              <ContextMenu.Item key={app.id} className={itemClass} onSelect={() => handlers.open(node.file, app)}>
                <AppWindow aria-hidden className="h-3.5 w-3.5 text-fg-muted" />
                {app.name}
                {app.isDefault ? <span className={sideClass}>standaard</span> : null}
              </ContextMenu.Item>
            ))
          )}
          {apps && apps.length > 0 ? <ContextMenu.Separator className="my-1 h-px bg-line" /> : null}
          <ContextMenu.Item className={itemClass} onSelect={() => handlers.choose(node.file)}>
            <span aria-hidden className="h-3.5 w-3.5" />
            Andere app kiezen…
          </ContextMenu.Item>
        </ContextMenu.SubContent>
      </ContextMenu.Portal>
    </ContextMenu.Sub>
  );
}

function Nodes({
  nodes,
  handlers,
  choose,
}: {
  nodes: MenuNode[];
  handlers: OpenWithHandlers;
  choose: (item: MenuItem) => void;
}) {
  return nodes.map((node, i) => {
    if (node.kind === 'separator') return <ContextMenu.Separator key={`sep-${i}`} className="my-1 h-px bg-line" />;
    if (node.kind === 'openWith') return <OpenWithSub key={node.id} node={node} handlers={handlers} />;
    if (node.kind === 'sub')
      return (
        <ContextMenu.Sub key={node.id}>
          <ContextMenu.SubTrigger className={itemClass}>
            <Icon node={node} />
            {node.label}
            {node.hint ? <span className={sideClass}>{node.hint}</span> : null}
            <ChevronRight className={`${node.hint ? '' : 'ml-auto'} h-3.5 w-3.5`} aria-hidden />
          </ContextMenu.SubTrigger>
          <ContextMenu.Portal>
            <ContextMenu.SubContent className={panelClass}>
              <Nodes nodes={node.items} handlers={handlers} choose={choose} />
            </ContextMenu.SubContent>
          </ContextMenu.Portal>
        </ContextMenu.Sub>
      );
    const side = node.shortcut ?? node.hint;
    return (
      <ContextMenu.Item
        key={node.id}
        disabled={node.disabled}
        className={`${itemClass} ${node.danger ? 'text-rose-600 dark:text-rose-400' : ''}`}
        onSelect={() => choose(node)}
        {...(node.checked !== undefined ? { 'aria-checked': node.checked, role: 'menuitemcheckbox' } : {})}
      >
        <Icon node={node} />
        {node.label}
        {side ? <span className={sideClass}>{side}</span> : null}
      </ContextMenu.Item>
    );
  });
}

export function FileContextMenu({
  list,
  nodes,
  clipboardCount,
  openWith,
}: {
  list: ReactElement;
  /** The menu for the entries the menu opens on, with the clipboard's file count. */
  nodes: (clipboardCount: number) => MenuNode[];
  clipboardCount: () => Promise<number>;
  openWith: OpenWithHandlers;
}) {
  const [open, setOpen] = useState(false);
  const [count, setCount] = useState(0);
  const deferred = useRef<MenuItem | null>(null);
  const opening = useRef(0);
  const onOpenChange = (o: boolean) => {
    setOpen(o);
    if (!o) return;
    deferred.current = null;
    setCount(0);
    const n = ++opening.current;
    // A clipboard that cannot be read offers nothing to paste.
    void clipboardCount()
      .catch(() => 0)
      .then((c) => {
        if (n === opening.current) setCount(c);
      });
  };
  // Worked out only while the menu is open: a selection can hold 100,000 files.
  const shown = useMemo(() => (open ? nodes(count) : []), [open, count, nodes]);
  const choose = (item: MenuItem) => {
    // Only the last chosen deferred action runs, after the menu has gone.
    if (item.afterClose) deferred.current = item;
    else item.run();
  };
  return (
    <ContextMenu.Root onOpenChange={onOpenChange}>
      <ContextMenu.Trigger asChild>{list}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content
          className={panelClass}
          aria-label="Contextmenu"
          onCloseAutoFocus={(e) => {
            const item = deferred.current;
            deferred.current = null;
            if (!item) return;
            // The rename field or dialog the action opens keeps the focus.
            e.preventDefault();
            item.run();
          }}
        >
          <Nodes nodes={shown} handlers={openWith} choose={choose} />
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}
