// "Mutaties": every transaction line, filtered by journal, period, account, relation, side and search,
// with the whole booking under an opened row.
import { useMemo, useState } from 'react';
import { X } from 'lucide-react';
import { clipboardCents, formatCents, formatIsoDate, formatNumber, journalTypeLabel } from '../labels';
import { mutationRows, mutationTitle, searchWords, usedPeriods, type DebitCreditChoice } from '../lists';
import { lineAt, linesAt, transactionAt } from '../lineStore';
import { vatAsWritten } from '../vatSides';
import { unreadLinesText } from '../doubts';
import type { AuditViewModel } from '../viewModel';
import type { MutationsFilter } from './filter';
import { CopyField, type CopyValue } from './parts';
import { ListScreen, OpeningRow, useListScreen } from './ListScreen';
import { Segmented } from '../../../widgets/Segmented';

/** Labels of extra line fields; others show under their own name. */
export const EXTRA_LABELS: Record<string, string> = {
  matchKeyID: 'Afletterkenmerk',
  costID: 'Kostenplaats',
  costDesc: 'Kostenplaats',
  prodID: 'Product',
  prodDesc: 'Product',
  projID: 'Project',
  projDesc: 'Project',
  artGrpID: 'Artikelgroep',
  qntityID: 'Eenheid',
  qntity: 'Aantal',
  recRef: 'Referentie',
  orderRef: 'Ordernummer',
  workCostArrRef: 'Werkkostenregeling',
  identificatieJournaalpost: 'Journaalpost',
  soortMutatie: 'Soort mutatie',
  relatieAndereAdministraties: 'Relatie andere administratie',
  kostensoort: 'Kostensoort',
  kostendrager: 'Kostendrager',
};

const selectClass = 'min-w-0 flex-1 rounded-md border border-line bg-surface px-1.5 py-1 text-xs text-fg';

export function Mutations({
  vm,
  filter,
  setFilter,
  copy,
}: {
  vm: AuditViewModel;
  filter: MutationsFilter;
  setFilter: (f: MutationsFilter) => void;
  copy: CopyValue;
}) {
  const af = vm.auditfile;
  const { query, setQuery, deferred, open, toggle, closing } = useListScreen<number>();
  const [side, setSide] = useState<DebitCreditChoice>('all');
  const periods = useMemo(() => usedPeriods(af), [af]);
  const rows = useMemo(() => mutationRows(vm, filter, side, searchWords(deferred)), [vm, filter, side, deferred]);
  const money = (c: number, sign = false) => formatCents(c, { currency: vm.currency, sign });
  const changeFilter = closing(setFilter);
  const unread = useMemo(() => new Set(af.unreadAmounts?.lines), [af]);
  let debit = 0;
  let credit = 0;
  let unreadShown = 0;
  for (const i of rows) {
    if (unread.has(i)) unreadShown++;
    const a = af.lines.amount[i];
    if (a >= 0) debit += a;
    else credit -= a;
  }
  const account = filter.account !== undefined ? vm.accounts.get(filter.account) : undefined;
  const relation = filter.relation !== undefined ? vm.relations.get(filter.relation) : undefined;
  const periodLabel = (p: string) => {
    const known = af.periods.find((x) => x.number === p);
    return known ? `${p}. ${known.description ?? ''}`.trim() : `Periode ${p}`;
  };

  return (
    <ListScreen
      query={query}
      onQueryChange={setQuery}
      placeholder="Zoek op omschrijving, boekstuk, rekening, relatie of bedrag"
      filters={
        <>
          <div className="flex flex-wrap items-center gap-2">
            <Segmented
              label="Debet of credit"
              value={side}
              onChange={closing(setSide)}
              options={[
                { value: 'all', label: 'Alle' },
                { value: 'D', label: 'D' },
                { value: 'C', label: 'C' },
              ]}
            />
            <select
              aria-label="Dagboek"
              className={selectClass}
              value={filter.journal ?? ''}
              onChange={(e) =>
                changeFilter({ ...filter, journal: e.target.value === '' ? undefined : Number(e.target.value) })
              }
            >
              <option value="">Alle dagboeken</option>
              {af.journals.map((j, i) => (
                <option key={i} value={i}>
                  {`${j.id} ${j.description ?? ''}`.trim()}
                </option>
              ))}
            </select>
            {periods.length > 1 ? (
              <select
                aria-label="Periode"
                className={selectClass}
                value={filter.period ?? ''}
                onChange={(e) =>
                  changeFilter({ ...filter, period: e.target.value === '' ? undefined : e.target.value })
                }
              >
                <option value="">Alle perioden</option>
                {periods.map((p) => (
                  <option key={p} value={p}>
                    {periodLabel(p)}
                  </option>
                ))}
              </select>
            ) : null}
          </div>
          {filter.account !== undefined || filter.relation !== undefined ? (
            <div className="flex flex-wrap gap-1">
              {filter.account !== undefined ? (
                <Chip
                  text={`Rekening ${filter.account} ${account?.description ?? ''}`.trim()}
                  onRemove={() => changeFilter({ ...filter, account: undefined })}
                />
              ) : null}
              {filter.relation !== undefined ? (
                <Chip
                  text={`Relatie ${relation?.name || filter.relation}`}
                  onRemove={() => changeFilter({ ...filter, relation: undefined })}
                />
              ) : null}
            </div>
          ) : null}
          <div className="flex flex-wrap gap-x-3 text-xs tabular-nums text-fg-subtle" aria-label="Samenvatting">
            <span>
              {rows.length === af.lines.count
                ? `${formatNumber(rows.length)} regels`
                : `${formatNumber(rows.length)} van ${formatNumber(af.lines.count)} regels`}
            </span>
            <span>Debet {money(debit)}</span>
            <span>Credit {money(credit)}</span>
            <span>Saldo {money(debit - credit, true)}</span>
            {unreadShown ? (
              <span className="text-amber-700 dark:text-amber-400">onzeker: {unreadLinesText(unreadShown)}</span>
            ) : null}
          </div>
        </>
      }
      count={rows.length}
      rowHeight={52}
      label="Mutaties"
      empty={af.lines.count === 0 ? 'Deze auditfile bevat geen mutaties.' : 'Geen mutaties gevonden.'}
      onActivate={(i) => toggle(rows[i])}
      renderRow={(i) => {
        const index = rows[i];
        return (
          <MutationRow
            vm={vm}
            index={index}
            open={open === index}
            onToggle={() => toggle(index)}
            oneAccount={filter.account !== undefined}
            unread={unread.has(index)}
            copy={copy}
            showAccount={(code) => changeFilter({ account: code })}
          />
        );
      }}
    />
  );
}

function Chip({ text, onRemove }: { text: string; onRemove: () => void }) {
  return (
    <span className="inline-flex items-center gap-1 rounded-full bg-accent-soft px-2 py-0.5 text-xs text-fg">
      {text}
      <button
        type="button"
        aria-label={`${text} weghalen`}
        onClick={onRemove}
        className="rounded-full hover:bg-surface-3"
      >
        <X className="h-3 w-3" aria-hidden />
      </button>
    </span>
  );
}

function MutationRow({
  vm,
  index,
  open,
  onToggle,
  oneAccount,
  unread,
  copy,
  showAccount,
}: {
  vm: AuditViewModel;
  index: number;
  open: boolean;
  onToggle: () => void;
  /** The list shows the mutations of one account. */
  oneAccount: boolean;
  /** Its amount could not be read and counts as 0. */
  unread: boolean;
  copy: CopyValue;
  showAccount: (code: string) => void;
}) {
  const af = vm.auditfile;
  const l = lineAt(af.lines, index);
  const t = transactionAt(af.transactions, l.tx);
  const j = af.journals[t.journal];
  const date = t.date || l.effectiveDate;
  const shownDate = formatIsoDate(date);
  const relation = l.relation !== undefined ? vm.relations.get(l.relation) : undefined;
  const sub = [
    `${l.account} ${vm.accounts.get(l.account)?.description ?? ''}`.trim(),
    `${j?.id ?? ''} ${t.nr}`.trim(),
    l.relation !== undefined ? relation?.name || l.relation : undefined,
  ].filter((x) => x);
  return (
    <OpeningRow
      open={open}
      onToggle={onToggle}
      openClass="bg-surface"
      before={
        <span className="w-11 shrink-0 text-center text-xs tabular-nums text-fg-subtle">
          {date ? (
            <>
              {shownDate.slice(0, 5)}
              <br />
              {shownDate.slice(6)}
            </>
          ) : (
            '-'
          )}
        </span>
      }
      title={mutationTitle(vm, index, oneAccount)}
      sub={sub.join(' · ')}
      after={
        unread ? (
          <span className="shrink-0 text-amber-700 dark:text-amber-400">Bedrag niet te lezen</span>
        ) : (
          <span className="shrink-0 tabular-nums text-fg">
            {formatCents(Math.abs(l.amount))} {l.amount < 0 ? 'C' : 'D'}
          </span>
        )
      }
    >
      <MutationDetail vm={vm} index={index} copy={copy} showAccount={showAccount} />
    </OpeningRow>
  );
}

function MutationDetail({
  vm,
  index,
  copy,
  showAccount,
}: {
  vm: AuditViewModel;
  index: number;
  copy: CopyValue;
  showAccount: (code: string) => void;
}) {
  const af = vm.auditfile;
  const l = lineAt(af.lines, index);
  const t = transactionAt(af.transactions, l.tx);
  const j = af.journals[t.journal];
  const relation = l.relation !== undefined ? vm.relations.get(l.relation) : undefined;
  const money = (c: number, sign = false) => formatCents(c, { currency: vm.currency, sign });
  const unread = new Set(af.unreadAmounts?.lines);
  const fields: [string, string | undefined][] = [
    ['Bedrag', unread.has(index) ? 'niet te lezen; telt als 0,00 in elk totaal' : undefined],
    ['Boekstuk', t.nr],
    ['Dagboek', j ? `${j.id} ${j.description ?? ''}`.trim() : undefined],
    ['Boekdatum', t.date ? formatIsoDate(t.date) : undefined],
    ['Periode', t.period],
    ['Omschrijving', t.description],
    ['Documentnummer', l.docRef !== t.nr ? l.docRef : undefined],
    ['Factuur', l.invoiceRef],
    ['Regeldatum', l.effectiveDate && l.effectiveDate !== t.date ? formatIsoDate(l.effectiveDate) : undefined],
    ['Relatie', l.relation !== undefined ? `${l.relation} ${relation?.name ?? ''}`.trim() : undefined],
    ...(l.vat ?? []).map((v, j): [string, string] => [
      'Btw',
      [
        v.id ? `code ${v.id}` : '',
        v.percentage !== undefined ? `${String(v.percentage).replace('.', ',')}%` : '',
        v.amount !== undefined ? money(v.amount) : '',
        af.vatSides?.doubtful.includes(af.lines.vatStart[index] + j)
          ? `debet of credit onzeker (${vatAsWritten(v.amount ?? 0)} in het bestand)`
          : '',
      ]
        .filter((x) => x)
        .join(' · '),
    ]),
  ];
  if (l.foreign) {
    const f = l.foreign;
    const text =
      f.amount !== undefined
        ? formatCents(f.amount, { currency: f.currency || undefined })
        : f.rate !== undefined
          ? `${f.currency} koers ${f.rate.toLocaleString('nl-NL', { maximumFractionDigits: 6 })}`
          : f.currency;
    fields.push(['Vreemde valuta', text]);
  }
  for (const [name, value] of Object.entries(l.extra ?? {})) fields.push([EXTRA_LABELS[name] ?? name, value]);
  const source = [t.source, t.user].filter((x) => x).join(' · ');
  if (source) fields.push(['Bron', source]);

  const booking = linesAt(af.lines, t.firstLine, t.firstLine + t.lineCount);
  const difference = booking.reduce((s, x) => s + x.amount, 0);
  return (
    <div className="border-t border-line px-3 py-2" aria-label="Details van de mutatie">
      {fields
        .filter((f): f is [string, string] => !!f[1])
        .map(([label, value], i) => (
          <CopyField key={i} label={label} value={value} copy={copy} />
        ))}
      <div className="mt-2 rounded-md border border-line">
        <div className="flex gap-2 border-b border-line px-2 py-1 text-xs font-medium text-fg-subtle">
          <span className="min-w-0 flex-1">
            Boeking {j?.id ?? ''} {t.nr} · {journalTypeLabel(j?.type) ?? 'dagboek'} · {formatNumber(t.lineCount)} regels
          </span>
          <span className="w-20 text-right">Debet</span>
          <span className="w-20 text-right">Credit</span>
        </div>
        {difference !== 0 ? (
          <p className="px-2 py-1 text-xs font-medium text-red-600">
            Niet in evenwicht: verschil {money(difference, true)}
          </p>
        ) : null}
        {booking.map((x, k) => (
          <div
            key={k}
            className={`flex gap-2 px-2 py-0.5 text-xs ${t.firstLine + k === index ? 'bg-accent-soft' : ''}`}
          >
            <button
              type="button"
              className="min-w-0 flex-1 break-words text-left text-fg hover:underline"
              title={`Mutaties van ${x.account} tonen`}
              onClick={() => showAccount(x.account)}
            >
              {x.account} {vm.accounts.get(x.account)?.description ?? ''} {x.description ? `· ${x.description}` : ''}
            </button>
            {unread.has(t.firstLine + k) ? (
              <span className="w-[10.5rem] text-right text-amber-700 dark:text-amber-400">niet te lezen</span>
            ) : (
              <>
                <button
                  type="button"
                  className="w-20 text-right tabular-nums"
                  onClick={() => void copy(clipboardCents(x.amount), 'Bedrag')}
                >
                  {x.amount >= 0 ? formatCents(x.amount) : ''}
                </button>
                <button
                  type="button"
                  className="w-20 text-right tabular-nums"
                  onClick={() => void copy(clipboardCents(x.amount), 'Bedrag')}
                >
                  {x.amount < 0 ? formatCents(-x.amount) : ''}
                </button>
              </>
            )}
          </div>
        ))}
      </div>
    </div>
  );
}
