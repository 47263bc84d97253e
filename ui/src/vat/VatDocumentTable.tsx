// The documents of the VAT totals: tabs, a search, and one row per document with its score, its details
// or first issue, its side, its rates and amounts, and buttons to check it or show it in the list.
import { useMemo, useRef, useState } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Check, Eye, LoaderCircle, ShieldCheck } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount, formatMoney } from '../model/format';
import { displayName } from '../platform/path';
import type { FolderSide } from '../model/folderMarkings';
import type { VatDocument } from './vatBreakdown';
import {
  confidenceLevel,
  detailParts,
  inTab,
  matchesQuery,
  rateSummary,
  statusText,
  tableOrder,
  type DetailPart,
  type TableTab,
} from './vatView';
import { LEVEL_COLOURS } from './vatTotalsStyles';
import { Tab, TabStrip } from '../widgets/Tabs';
import { Button } from '../widgets/Button';

// One grid for the headers and the rows, so each value stands under its header; the date, the rates and
// the amounts get the room their widest value needs.
const COLUMNS =
  'grid grid-cols-[1rem_3.5rem_minmax(0,1fr)_4rem_5rem_5.5rem_6rem_1.5rem_1.5rem] items-center gap-x-2 px-2';

// The date and currency never shrink; the folder gives way long before the number does.
const PART_LOOK: Record<DetailPart['kind'], string> = {
  folder: 'min-w-[4ch] shrink-[100] truncate',
  date: 'shrink-0',
  number: 'min-w-[6ch] shrink-[10] truncate',
  currency: 'shrink-0',
};

/** Under a document's name: its details, then what is known of it (being read, its check, an issue, right). */
function DetailLine({
  parts,
  status,
  warn,
  checkIcon,
}: {
  parts: DetailPart[];
  status: { text: string };
  warn: boolean;
  checkIcon: boolean;
}) {
  return (
    <div className="text-2xs text-fg-muted">
      <div className="flex min-w-0 gap-1 whitespace-nowrap">
        {parts.map((p, i) => (
          <span key={p.kind} className={PART_LOOK[p.kind]}>
            {i > 0 ? '· ' : ''}
            {p.text}
          </span>
        ))}
      </div>
      <div className={`truncate ${warn ? 'text-amber-700 dark:text-amber-300' : ''}`}>
        {checkIcon ? <Check aria-hidden className="mr-0.5 inline h-3 w-3" /> : null}
        {status.text}
      </div>
    </div>
  );
}

export function VatDocumentTable({
  toCheck,
  onCheck,
  docs,
  multipleFolders,
  included,
  sideOf,
  setOverride,
  onShowInList,
}: {
  toCheck: number;
  onCheck: (doc?: VatDocument) => void;
  docs: readonly VatDocument[];
  multipleFolders: boolean;
  included: (d: VatDocument) => boolean;
  sideOf: (d: VatDocument) => { side: FolderSide; source?: string };
  setOverride: (d: VatDocument, change: { include?: boolean; side?: FolderSide }) => void;
  onShowInList: (file: FileEntry) => void;
}) {
  const [tab, setTab] = useState<TableTab>('alle');
  const [query, setQuery] = useState('');
  const counts = {
    alle: docs.length,
    aandacht: docs.filter((d) => inTab(d, 'aandacht', included(d))).length,
    'niet-meegeteld': docs.filter((d) => inTab(d, 'niet-meegeteld', included(d))).length,
  };
  const rows = useMemo(
    () => docs.filter((d) => inTab(d, tab, included(d)) && matchesQuery(d, query)).sort(tableOrder),
    [docs, tab, query, included],
  );
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => 48,
    overscan: 10,
    initialRect: { width: 700, height: 600 },
  });
  const tabs: { id: TableTab; label: string }[] = [
    { id: 'alle', label: 'Alle' },
    { id: 'aandacht', label: 'Aandacht' },
    { id: 'niet-meegeteld', label: 'Niet meegeteld' },
  ];
  return (
    <div className="flex min-w-0 flex-1 flex-col gap-2 p-4 text-sm">
      <div className="flex items-center gap-2">
        <TabStrip label="Documenten" value={tab} onChange={setTab} className="flex gap-1">
          {tabs.map((t) => (
            <Tab key={t.id} value={t.id} look="count">
              {t.label} <span className="tabular-nums text-fg-muted">{formatCount(counts[t.id])}</span>
            </Tab>
          ))}
        </TabStrip>
        {toCheck > 0 ? (
          <Button
            title="Elk document onder 100% bekijken en de btw bevestigen of verbeteren; de controle wordt in het bestand opgeslagen"
            onClick={() => onCheck()}
          >
            <ShieldCheck aria-hidden className="h-3.5 w-3.5" /> Controleren {toCheck}
          </Button>
        ) : null}
        <input
          type="search"
          value={query}
          onChange={(e) => setQuery(e.currentTarget.value)}
          placeholder="Zoek op naam of factuurnummer"
          aria-label="Zoek op naam of factuurnummer"
          className="ml-auto w-60 rounded-md border border-line bg-surface px-2 py-1 text-xs"
        />
      </div>
      <div
        ref={scrollRef}
        role="table"
        aria-label="Documenten"
        className="min-h-0 flex-1 overflow-auto rounded-md border border-line"
      >
        <div role="rowgroup" className="sticky top-0 z-10 border-b border-line bg-surface-2">
          <div role="row" className={`${COLUMNS} h-7 text-2xs font-medium text-fg-muted`}>
            <span role="columnheader">
              <span className="sr-only">Meetellen</span>
            </span>
            <span role="columnheader" className="text-right">
              Zekerheid
            </span>
            <span role="columnheader">Document</span>
            <span role="columnheader">Soort</span>
            <span role="columnheader">Tarief</span>
            <span role="columnheader" className="text-right">
              Btw
            </span>
            <span role="columnheader" className="text-right">
              Incl. btw
            </span>
            <span role="columnheader" className="col-span-2">
              <span className="sr-only">Acties</span>
            </span>
          </div>
        </div>
        {rows.length === 0 ? (
          <p className="px-3 py-6 text-center text-fg-muted">
            {docs.length === 0 ? 'Geen documenten in deze periode.' : 'Geen documenten in deze weergave.'}
          </p>
        ) : (
          <div role="rowgroup" style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {virtualizer.getVirtualItems().map((v) => (
              <DocumentRow
                key={rows[v.index].file.id}
                d={rows[v.index]}
                top={v.start}
                on={included(rows[v.index])}
                side={sideOf(rows[v.index])}
                multipleFolders={multipleFolders}
                setOverride={setOverride}
                onCheck={onCheck}
                onShowInList={onShowInList}
              />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

function DocumentRow({
  d,
  top,
  on,
  side,
  multipleFolders,
  setOverride,
  onCheck,
  onShowInList,
}: {
  d: VatDocument;
  top: number;
  on: boolean;
  side: { side: FolderSide; source?: string };
  multipleFolders: boolean;
  setOverride: (d: VatDocument, change: { include?: boolean; side?: FolderSide }) => void;
  onCheck: (doc?: VatDocument) => void;
  onShowInList: (file: FileEntry) => void;
}) {
  const status = statusText(d);
  const level = confidenceLevel(d.confidence);
  const allUnknown = d.parts.length > 0 && d.parts.every((p) => p.bucket === 'onbekend');
  return (
    <div
      role="row"
      title={d.issues.map((i) => i.text).join('\n')}
      className={`${COLUMNS} absolute left-0 h-12 w-full border-b border-line text-xs`}
      style={{ top }}
    >
      <span role="cell" className="flex">
        <input
          type="checkbox"
          aria-label={`${d.file.name} meetellen`}
          checked={on}
          disabled={d.state === 'bezig'}
          onChange={(e) => setOverride(d, { include: e.currentTarget.checked })}
        />
      </span>
      <span role="cell" className={`text-right tabular-nums ${on ? LEVEL_COLOURS[level] : 'text-fg-muted'}`}>
        {d.state === 'bezig' ? (
          <LoaderCircle aria-label="wordt gelezen" className="ml-auto h-3.5 w-3.5 animate-spin" />
        ) : (
          `${d.confidence}%`
        )}
      </span>
      <div role="cell" className="min-w-0">
        <div className={`truncate leading-4 ${on ? '' : 'text-fg-muted line-through'}`}>{displayName(d.file.name)}</div>
        <DetailLine
          parts={detailParts(d, multipleFolders)}
          status={status}
          warn={status.warn && on && d.confidence < 80}
          checkIcon={status.ok && !d.check}
        />
      </div>
      <span role="cell">
        <button
          type="button"
          title={`${side.source ? `${side.source}. ` : ''}Klik om te wisselen tussen inkoop en verkoop`}
          onClick={() => setOverride(d, { side: side.side === 'inkoop' ? 'verkoop' : 'inkoop' })}
          className="w-full rounded-md border border-line px-1.5 py-0.5 hover:bg-surface-3"
        >
          {side.side === 'inkoop' ? 'Inkoop' : 'Verkoop'}
        </button>
      </span>
      {/* A summary of several rates wraps rather than losing one. */}
      <span role="cell" className="line-clamp-2 leading-tight text-fg-muted">
        {rateSummary(d)}
      </span>
      <span role="cell" className="text-right tabular-nums">
        {allUnknown ? '?' : formatMoney(d.vat)}
      </span>
      <span role="cell" className="text-right tabular-nums">
        {d.incl !== undefined ? formatMoney(d.incl) : ''}
      </span>
      <span role="cell">
        <button
          type="button"
          title={d.check ? 'Controle bekijken of aanpassen' : 'Btw controleren: bevestigen of verbeteren'}
          aria-label={d.check ? 'Controle bekijken of aanpassen' : 'Btw controleren: bevestigen of verbeteren'}
          disabled={d.state === 'bezig'}
          onClick={() => onCheck(d)}
          className={`rounded p-1 hover:bg-surface-3 disabled:opacity-40 ${on && d.confidence < 100 ? 'text-accent' : 'text-fg-muted'}`}
        >
          <ShieldCheck aria-hidden className="h-3.5 w-3.5" />
        </button>
      </span>
      <span role="cell">
        <button
          type="button"
          title="Tonen in de lijst"
          aria-label="Tonen in de lijst"
          onClick={() => onShowInList(d.file)}
          className="rounded p-1 text-fg-muted hover:bg-surface-3 hover:text-fg"
        >
          <Eye aria-hidden className="h-3.5 w-3.5" />
        </button>
      </span>
    </div>
  );
}
