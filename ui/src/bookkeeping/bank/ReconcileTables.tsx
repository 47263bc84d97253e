// The tables of the reconciliation: the payments with their status and document, and the documents
// of the statement's period that no payment took.
import type { FileEntry } from '../../model/fileEntry';
import { formatAmount } from '../../model/format';
import { displayName } from '../../platform/path';
import { STATUS_LABELS, type ReconcileDocument, type ReconcileResult, type ReconcileStatus } from './reconcile';
import { dayMonthYear } from './statement';

const STATUS_STYLES: Readonly<Record<ReconcileStatus, string>> = {
  gekoppeld: 'bg-green-600/15 text-green-700 dark:text-green-300',
  twijfel: 'bg-amber-500/15 text-amber-700 dark:text-amber-300',
  'zonder-bon': 'bg-red-600/15 text-red-700 dark:text-red-300',
  'niet-gelezen': 'bg-surface-3 text-fg-muted',
  belastingdienst: 'bg-blue-600/15 text-blue-700 dark:text-blue-300',
};

const STATUS_TITLES: Partial<Record<ReconcileStatus, string>> = {
  'niet-gelezen': 'Niet elk document is gelezen: lees ze met Nu lezen, dan blijkt of er een bon bij hoort',
};

function moneyText(amount: number): string {
  return `${amount < 0 ? '\u2212' : ''}€ ${formatAmount(Math.abs(amount))}`;
}

function FileLink({ file, onReveal }: { file: FileEntry | undefined; onReveal: (file: FileEntry) => void }) {
  if (!file) return null;
  return (
    <button
      type="button"
      title="Tonen in bestandsbeheer"
      onClick={() => onReveal(file)}
      className="max-w-full truncate text-left text-accent underline-offset-2 hover:underline"
    >
      {displayName(file.name)}
    </button>
  );
}

export function ResultTable({
  results,
  files,
  onReveal,
}: {
  results: readonly ReconcileResult[];
  files: ReadonlyMap<string, FileEntry>;
  onReveal: (file: FileEntry) => void;
}) {
  return (
    <table className="w-full table-fixed text-sm" aria-label="Betalingen">
      <thead className="sticky top-0 bg-surface-2 text-left text-xs text-fg-muted">
        <tr>
          <th className="w-24 px-2 py-1 font-medium">Datum</th>
          <th className="px-2 py-1 font-medium">Tegenpartij en omschrijving</th>
          <th className="w-28 px-2 py-1 text-right font-medium">Bedrag</th>
          <th className="w-32 px-2 py-1 font-medium">Status</th>
          <th className="w-56 px-2 py-1 font-medium">Document</th>
        </tr>
      </thead>
      <tbody>
        {results.map((r) => (
          <tr key={r.transaction.id} className="border-t border-line align-top">
            <td className="whitespace-nowrap px-2 py-1 tabular-nums">
              {r.transaction.date ? dayMonthYear(r.transaction.date) : ''}
            </td>
            <td className="px-2 py-1">
              <div className="truncate">{r.transaction.counterparty || '–'}</div>
              <div className="truncate text-xs text-fg-muted">{r.transaction.text}</div>
            </td>
            <td className={`px-2 py-1 text-right tabular-nums ${r.transaction.amount > 0 ? 'text-green-700' : ''}`}>
              {moneyText(r.transaction.amount)}
              {r.transaction.pending ? <div className="text-xs text-amber-700">nog niet geboekt</div> : null}
              {r.transaction.unsureAmount ? <div className="text-xs text-amber-700">bedrag onzeker</div> : null}
            </td>
            <td className="px-2 py-1">
              <span
                title={STATUS_TITLES[r.status]}
                className={`rounded px-1.5 py-0.5 text-xs font-medium ${STATUS_STYLES[r.status]}`}
              >
                {STATUS_LABELS[r.status]}
              </span>
            </td>
            <td className="px-2 py-1">
              {r.documentId ? (
                <>
                  <FileLink file={files.get(r.documentId)} onReveal={onReveal} />
                  <div className="truncate text-xs text-fg-muted" title={r.reasons.join(' · ')}>
                    {r.reasons.join(' · ')}
                  </div>
                </>
              ) : null}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function UnpaidList({
  ids,
  documents,
  files,
  onReveal,
}: {
  ids: readonly string[];
  documents: readonly ReconcileDocument[];
  files: ReadonlyMap<string, FileEntry>;
  onReveal: (file: FileEntry) => void;
}) {
  if (ids.length === 0)
    return (
      <p className="px-3 py-6 text-center text-sm text-fg-muted">
        Alle documenten uit de periode van het afschrift horen bij een betaling.
      </p>
    );
  const byId = new Map(documents.map((d) => [d.id, d]));
  return (
    <table className="w-full table-fixed text-sm" aria-label="Niet betaald">
      <tbody>
        {ids.map((id) => {
          const d = byId.get(id);
          return (
            <tr key={id} className="border-t border-line first:border-t-0">
              <td className="w-24 px-2 py-1 tabular-nums">{d?.date ? dayMonthYear(d.date) : ''}</td>
              <td className="px-2 py-1">
                <FileLink file={files.get(id)} onReveal={onReveal} />
              </td>
              <td className="px-2 py-1 truncate">{d?.counterparty ?? ''}</td>
              <td className="w-28 px-2 py-1 text-right tabular-nums">
                {d?.total !== undefined ? moneyText(d.total) : ''}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
