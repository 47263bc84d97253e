// "Feiten": one row per concept with a column per period, searchable; an opened row shows each fact's
// fields to copy.
import { useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { formatNumber } from '../../auditfile/labels';
import { matchesWords, searchWords } from '../../auditfile/lists';
import { CopyField, type CopyValue } from '../../auditfile/viewer/parts';
import { focusFirstRow, SearchField, VirtualRows } from '../../auditfile/viewer/SearchableList';
import { Segmented } from '../../../widgets/Segmented';
import { applyIxtFormat } from '../ixt';
import {
  ambiguousContextsOf,
  ambiguousUnitsOf,
  contextOf,
  dimensionText,
  entityText,
  formatFactValue,
  periodText,
  qnameText,
  unitOf,
  unitText,
} from '../display';
import type { XbrlFact, XbrlReport } from '../model';
import { columnHead, type XbrlRow, type XbrlTable } from '../rows';

type KindChoice = 'all' | 'numbers' | 'text';
const KIND_OPTIONS = [
  { value: 'all', label: 'Alle' },
  { value: 'numbers', label: 'Getallen' },
  { value: 'text', label: 'Tekst' },
] as const;
const LONG_TEXT = 60;

export function XbrlFacts({
  report,
  table,
  copy,
  openKey,
  setOpenKey,
  revealKey,
  onShowInDocument,
}: {
  report: XbrlReport;
  table: XbrlTable;
  copy: CopyValue;
  openKey: string | null;
  setOpenKey: (key: string | null) => void;
  revealKey: { key: string } | null;
  onShowInDocument?: (index: number) => void;
}) {
  const [query, setQuery] = useState('');
  const [kind, setKind] = useState<KindChoice>('all');
  const deferred = useDeferredValue(query);
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const anyText = table.rows.some((r) => r.text);
  const rows = useMemo(() => {
    const words = searchWords(deferred);
    return table.rows.filter(
      (r) => (kind === 'all' || r.text === (kind === 'text')) && (words.length === 0 || matchesWords(r.search, words)),
    );
  }, [table, deferred, kind]);

  // A fact chosen in the document: show its row, whatever the search hid.
  useEffect(() => {
    if (!revealKey) return;
    if (!rows.some((r) => r.key === revealKey.key)) {
      setQuery('');
      setKind('all');
      return;
    }
    const at = rows.findIndex((r) => r.key === revealKey.key);
    requestAnimationFrame(() => {
      const list = listRef.current;
      if (!list) return;
      // Estimated rows before it, then the exact element once rendered.
      list.scrollTop = Math.max(
        0,
        rows.slice(0, at).reduce((h, r) => h + (r.text ? 64 : 44), 0) - list.clientHeight / 2,
      );
      requestAnimationFrame(() =>
        list.querySelector<HTMLElement>(`[data-row="${at}"]`)?.scrollIntoView({ block: 'center' }),
      );
    });
  }, [revealKey, rows]);

  const columns = table.columns;
  // As wide as the report's longest amount (up to 14rem), so amounts are not cut off; the list scrolls
  // sideways instead. Measured over all rows, so the columns keep their width while searching.
  const valueWidth = useMemo(() => {
    const { doc } = report;
    let longest = 0;
    for (const r of table.rows) {
      if (r.text) continue;
      for (const c of columns) {
        const f = r.values[c];
        if (f) longest = Math.max(longest, formatFactValue(f, unitOf(doc, f)).length);
      }
    }
    return `min(max(6.5rem, ${longest}ch), 14rem)`;
  }, [report, table, columns]);
  const grid = { gridTemplateColumns: `minmax(12rem, 1fr) repeat(${columns.length}, ${valueWidth})` };
  const minWidth = `calc(12rem + ${columns.length} * ${valueWidth} + 1rem)`;
  const count =
    rows.length === table.rows.length
      ? `${formatNumber(rows.length)} posten`
      : `${formatNumber(rows.length)} van ${formatNumber(table.rows.length)} posten`;

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="shrink-0 space-y-2 border-b border-line px-3 py-2">
        <SearchField
          value={query}
          onChange={setQuery}
          placeholder="Zoek op post, concept, dimensie of bedrag"
          onArrowDown={() => focusFirstRow(listRef.current)}
          inputRef={searchRef}
        />
        {anyText ? <Segmented label="Soort feit" value={kind} options={KIND_OPTIONS} onChange={setKind} /> : null}
        {table.hidden ? (
          <div className="text-xs text-amber-700" role="note">
            {table.hidden === 1
              ? '1 feit met een andere waarde staat achter een ander feit in dezelfde kolom'
              : `${formatNumber(table.hidden)} feiten met een andere waarde staan achter een ander feit in dezelfde kolom`}
            ; open de rij om alle feiten te zien.
          </div>
        ) : null}
        {table.entities.length ? (
          <div className="text-xs text-amber-700" role="note">
            De feiten zijn van {formatNumber(table.entities.length)} entiteiten ({table.entities.join(', ')}); elke post
            noemt de entiteit van zijn feiten.
          </div>
        ) : null}
        {table.common.length ? (
          <div className="text-xs text-fg-subtle" title="Geldt voor alle posten met een dimensie">
            Alle posten: {table.common.map((d) => dimensionText(d, report.labels)).join(' · ')}
          </div>
        ) : null}
      </div>
      <div className="flex min-h-0 flex-1 flex-col overflow-x-auto">
        <div className="flex min-h-0 flex-1 flex-col" style={{ minWidth }}>
          <div className="grid shrink-0 border-b border-line px-3 py-1 text-xs text-fg-subtle" style={grid}>
            <span>{count}</span>
            {columns.map((c) => (
              <span key={c} className="text-right font-medium">
                {columnHead(c)}
              </span>
            ))}
          </div>
          <VirtualRows
            count={rows.length}
            rowHeight={44}
            estimateSize={(i) => (rows[i]?.text ? 64 : 44)}
            label="Feiten"
            searchRef={searchRef}
            listRef={listRef}
            empty="Geen feiten gevonden."
            onActivate={(i) => setOpenKey(openKey === rows[i].key ? null : rows[i].key)}
            renderRow={(i) => (
              <FactRow
                row={rows[i]}
                report={report}
                columns={columns}
                grid={grid}
                open={openKey === rows[i].key}
                onToggle={() => setOpenKey(openKey === rows[i].key ? null : rows[i].key)}
                copy={copy}
                onShowInDocument={onShowInDocument}
              />
            )}
          />
        </div>
      </div>
    </div>
  );
}

function FactRow({
  row,
  report,
  columns,
  grid,
  open,
  onToggle,
  copy,
  onShowInDocument,
}: {
  row: XbrlRow;
  report: XbrlReport;
  columns: string[];
  grid: React.CSSProperties;
  open: boolean;
  onToggle: () => void;
  copy: CopyValue;
  onShowInDocument?: (index: number) => void;
}) {
  const { doc, labels } = report;
  const first = row.facts[0];
  return (
    <div data-row-key={row.key} aria-expanded={open}>
      <div
        className="grid cursor-pointer items-start gap-x-1 px-3 py-1.5 text-sm hover:bg-surface-3"
        style={grid}
        onClick={onToggle}
      >
        <div className={`min-w-0 ${row.inTuple ? 'pl-4' : ''}`} title={`${row.label}\n${qnameText(row.concept)}`}>
          <div className="truncate text-fg">{row.label}</div>
          {row.entity || row.ownDimensions.length || row.other ? (
            <div className="truncate text-xs text-fg-subtle">
              {[
                ...(row.entity ? [row.entity] : []),
                ...row.ownDimensions.map((d) => dimensionText(d, labels)),
                ...(row.other ? [row.other] : []),
              ].join(' · ')}
            </div>
          ) : null}
        </div>
        {row.text ? (
          <div className="line-clamp-2 min-w-0 text-fg-muted" style={{ gridColumn: '2 / -1' }}>
            {formatFactValue(first, unitOf(doc, first))}
          </div>
        ) : (
          columns.map((c) => {
            const f = row.values[c];
            const text = f ? formatFactValue(f, unitOf(doc, f)) : '';
            return (
              <div
                key={c}
                title={text || undefined}
                className={`truncate text-right tabular-nums ${f?.numeric !== undefined && f.numeric < 0 ? 'text-red-600' : 'text-fg'}`}
              >
                {text}
              </div>
            );
          })
        )}
      </div>
      {open ? (
        <div className="space-y-2 bg-surface px-3 pb-3 pt-1" onClick={(e) => e.stopPropagation()}>
          <div className="break-all text-xs text-fg-subtle">
            {qnameText(row.concept)} ({row.concept.namespace || 'geen namespace'})
          </div>
          {row.facts.map((f) => (
            <FactFields
              key={f.index}
              fact={f}
              row={row}
              report={report}
              copy={copy}
              onShowInDocument={onShowInDocument}
            />
          ))}
        </div>
      ) : null}
    </div>
  );
}

function FactFields({
  fact,
  row,
  report,
  copy,
  onShowInDocument,
}: {
  fact: XbrlFact;
  row: XbrlRow;
  report: XbrlReport;
  copy: CopyValue;
  onShowInDocument?: (index: number) => void;
}) {
  const { doc, labels } = report;
  const context = contextOf(doc, fact);
  const unit = unitOf(doc, fact);
  const shown = formatFactValue(fact, unit);
  const contexts = ambiguousContextsOf(doc, fact);
  const units = ambiguousUnitsOf(doc, fact);
  const long = fact.numeric === undefined && fact.value.length > LONG_TEXT;
  return (
    <div className="rounded-md border border-line px-2 py-1">
      {long ? (
        <button
          type="button"
          title="Tekst kopiëren"
          onClick={() => void copy(fact.value, 'Tekst')}
          className="block w-full whitespace-pre-wrap rounded px-1 py-0.5 text-left text-sm text-fg hover:bg-surface-3"
        >
          {fact.value}
        </button>
      ) : (
        <CopyField
          label="Waarde"
          value={fact.numeric !== undefined ? fact.value.replace('.', ',') : fact.value}
          shown={shown}
          copy={copy}
        />
      )}
      {contexts ? (
        <CopyField
          label="Context"
          value={`onzeker: "${fact.contextRef}" staat voor ${contexts.length} verschillende contexten (${contexts
            .map((c) => `${periodText(c.period)} · ${entityText(c.entity)}`)
            .join('; ')})`}
          copy={copy}
        />
      ) : null}
      {context ? <CopyField label="Periode" value={periodText(context.period)} copy={copy} /> : null}
      {context ? <CopyField label="Entiteit" value={entityText(context.entity)} copy={copy} /> : null}
      {context?.dimensions.map((d, i) => (
        <CopyField key={i} label="Dimensie" value={dimensionText(d, labels)} copy={copy} />
      ))}
      {context?.other ? <CopyField label="Segment" value={context.other} copy={copy} /> : null}
      <CopyField
        label="Eenheid"
        value={
          units
            ? `onzeker: "${fact.unitRef}" staat voor ${units.map((u) => unitText(u) || 'zonder eenheid').join(' of ')}`
            : unitText(unit) || 'zonder eenheid'
        }
        copy={copy}
      />
      {fact.decimals !== undefined ? <CopyField label="Decimalen" value={fact.decimals} copy={copy} /> : null}
      {fact.decimals === undefined && fact.precision !== undefined ? (
        <CopyField label="Precisie" value={fact.precision} copy={copy} />
      ) : null}
      {fact.displayed !== undefined && fact.displayed !== shown ? (
        <CopyField label="In het document" value={fact.displayed || '(leeg)'} copy={copy} />
      ) : null}
      {fact.format ? (
        <CopyField
          label="Transformatie"
          value={`${fact.format}${applyIxtFormat(fact.format, '').unknown ? ' (onbekend)' : ''}`}
          copy={copy}
        />
      ) : null}
      {fact.scale ? <CopyField label="Schaal" value={`× 10^${fact.scale}`} copy={copy} /> : null}
      {fact.lang ? <CopyField label="Taal" value={fact.lang} copy={copy} /> : null}
      {fact.rowLabel && fact.rowLabel !== row.label ? (
        <CopyField label="Label in document" value={fact.rowLabel} copy={copy} />
      ) : null}
      {fact.id ? <CopyField label="Id" value={fact.id} copy={copy} /> : null}
      {fact.footnotes.map((n, i) => (
        <CopyField key={i} label="Voetnoot" value={n} copy={copy} />
      ))}
      {fact.hidden ? (
        <p className="py-0.5 text-xs text-fg-subtle">Verborgen feit (ix:hidden), niet zichtbaar in het document.</p>
      ) : onShowInDocument && fact.anchor !== undefined ? (
        <button
          type="button"
          onClick={() => onShowInDocument(fact.index)}
          className="mt-1 rounded-md border border-line px-2 py-0.5 text-xs text-fg hover:bg-surface-3"
        >
          Toon in document
        </button>
      ) : null}
    </div>
  );
}
