// The file list's context menu: the conversions the selection offers, per target with its file count.
import { useMemo, useState, type ReactElement } from 'react';
import * as ContextMenu from '@radix-ui/react-context-menu';
import { ChevronRight } from 'lucide-react';
import type { FileEntry } from '../explorer/model/fileEntry';
import { formatCount } from '../explorer/model/format';
import { conversionOffers, conversionTargets, type ConvertTarget } from '../documents/services';

export function fileCountText(n: number): string {
  return n === 1 ? '1 bestand' : `${formatCount(n)} bestanden`;
}

const itemClass =
  'flex cursor-default items-center gap-4 rounded px-2 py-1 outline-none data-[disabled]:opacity-40 data-[highlighted]:bg-surface-3';
const panelClass = 'z-[1100] min-w-44 rounded-lg border border-line bg-surface p-1 text-sm shadow-floating';

export function FileContextMenu({
  list,
  selection,
  onConvert,
}: {
  list: ReactElement;
  /** The files the menu acts on. */
  selection: FileEntry[];
  onConvert: (target: ConvertTarget, files: FileEntry[]) => void;
}) {
  // Until e-invoices and auditfiles are recognised here, offers go by name and kind alone.
  // Worked out only while the menu is open: a selection can hold 100,000 files.
  const [open, setOpen] = useState(false);
  const offers = useMemo(() => (open ? conversionOffers(selection, () => null) : []), [open, selection]);
  return (
    <ContextMenu.Root onOpenChange={setOpen}>
      <ContextMenu.Trigger asChild>{list}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className={panelClass}>
          <ContextMenu.Sub>
            <ContextMenu.SubTrigger disabled={offers.length === 0} className={itemClass}>
              Converteren naar
              <ChevronRight className="ml-auto h-3.5 w-3.5" aria-hidden />
            </ContextMenu.SubTrigger>
            <ContextMenu.Portal>
              <ContextMenu.SubContent className={panelClass}>
                {offers.map((o) => (
                  <ContextMenu.Item key={o.target} className={itemClass} onSelect={() => onConvert(o.target, o.files)}>
                    {conversionTargets.find((t) => t.id === o.target)!.menuLabel}
                    <span className="ml-auto text-xs text-fg-subtle">{fileCountText(o.files.length)}</span>
                  </ContextMenu.Item>
                ))}
              </ContextMenu.SubContent>
            </ContextMenu.Portal>
          </ContextMenu.Sub>
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}
