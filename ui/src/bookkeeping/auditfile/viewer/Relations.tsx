// "Relaties": customers and suppliers with the balance of their lines, and everything known of each.
import { useMemo, useState } from 'react';
import { countryName, vatNumberStatus } from '../../../documents/recognition/vatNumbers';
import { clipboardCents, formatCents, formatIsoDate, formatNumber, relationTypeLabel } from '../labels';
import {
  addressText,
  relationBalances,
  relationKind,
  searchWords,
  sideMark,
  sortedRelations,
  foldText,
  matchesWords,
  type RelationBalance,
} from '../lists';
import type { AuditRelation } from '../model';
import { unreadLinesText } from '../doubts';
import type { AuditViewModel } from '../viewModel';
import type { MutationsFilter } from './filter';
import { CopyField, type CopyValue } from './parts';
import { ListScreen, OpeningRow, useListScreen } from './ListScreen';

/** Why a relation's lines give no balance (see relationBalances). */
const BOTH_SIDES =
  'Saldo niet te bepalen: de regels van deze relatie staan in een boeking aan beide kanten, op meer dan één rekening ' +
  '(bijvoorbeeld omzet, btw en debiteuren); hun som is niet wat open staat. Zie Open posten.';

/** Why the sum of a relation's lines is not its balance for sure: amounts read as 0. */
const unsureText = (unread: number) =>
  `onzeker: ${unreadLinesText(unread)} en ${unread === 1 ? 'telt' : 'tellen'} als 0,00`;

/** A balance the file writes but that is no amount: said so, with what it holds. */
const unreadText = (raw: string | undefined) => (raw === undefined ? undefined : `niet te lezen: "${raw}"`);
import { Segmented } from '../../../widgets/Segmented';

type KindChoice = 'all' | 'customers' | 'suppliers';

/** An IBAN-shaped number in groups of four. */
const bankNumber = (n: string) =>
  /^[A-Z]{2}\d{2}[A-Z0-9]+$/.test(n.replace(/\s/g, '')) ? n.replace(/\s/g, '').replace(/(.{4})(?=.)/g, '$1 ') : n;

export function Relations({
  vm,
  copy,
  showMutations,
}: {
  vm: AuditViewModel;
  copy: CopyValue;
  showMutations: (f: MutationsFilter) => void;
}) {
  const af = vm.auditfile;
  const { query, setQuery, deferred, open, toggle, closing } = useListScreen<string>();
  const [choice, setChoice] = useState<KindChoice>('all');
  const { sorted, texts, balances } = useMemo(() => {
    const sorted = sortedRelations(af.relations);
    const texts = sorted.map((r) =>
      foldText(
        [
          r.id,
          r.name,
          r.contact,
          r.email,
          r.taxId,
          r.commerceNr,
          ...r.addresses.map(addressText),
          ...r.bankAccounts.map((b) => b.number),
        ]
          .filter((x) => x)
          .join(' '),
      ),
    );
    return { sorted, texts, balances: relationBalances(af) };
  }, [af]);
  const anyKind = sorted.some((r) => relationKind(r.type) !== 'overig');
  const words = searchWords(deferred);
  const rows = sorted.filter((r, i) => {
    const kind = relationKind(r.type);
    if (choice === 'customers' && kind !== 'klant' && kind !== 'beide') return false;
    if (choice === 'suppliers' && kind !== 'leverancier' && kind !== 'beide') return false;
    return words.length === 0 || matchesWords(texts[i], words);
  });
  return (
    <ListScreen
      query={query}
      onQueryChange={setQuery}
      placeholder="Zoek op naam, nummer, btw-nummer, IBAN of plaats"
      filters={
        <div className="flex items-center justify-between gap-2">
          {anyKind ? (
            <Segmented
              label="Soort relatie"
              value={choice}
              onChange={closing(setChoice)}
              options={[
                { value: 'all', label: 'Alle' },
                { value: 'customers', label: 'Klanten' },
                { value: 'suppliers', label: 'Leveranciers' },
              ]}
            />
          ) : (
            <span />
          )}
          <span className="text-xs text-fg-subtle" aria-label="Aantal relaties">
            {rows.length === sorted.length
              ? `${formatNumber(rows.length)} relaties`
              : `${formatNumber(rows.length)} van ${formatNumber(sorted.length)} relaties`}
          </span>
        </div>
      }
      count={rows.length}
      rowHeight={48}
      label="Relaties"
      empty={sorted.length === 0 ? 'Deze auditfile bevat geen relaties.' : 'Geen relaties gevonden.'}
      onActivate={(i) => toggle(rows[i].id)}
      renderRow={(i) => {
        const r = rows[i];
        const b = balances.get(r.id);
        const city = r.addresses.find((a) => a.city)?.city;
        return (
          <OpeningRow
            open={open === r.id}
            onToggle={() => toggle(r.id)}
            title={r.name || r.id}
            sub={[r.id, relationTypeLabel(r.type), city].filter((x) => x).join(' · ')}
            after={
              <span className="shrink-0 text-right text-xs tabular-nums text-fg-subtle">
                {b ? (
                  <>
                    {b.bothSides ? (
                      <span className="text-sm text-fg">saldo onbekend</span>
                    ) : b.unread ? (
                      <span className="text-sm text-amber-700 dark:text-amber-400" title={unsureText(b.unread)}>
                        saldo onzeker
                      </span>
                    ) : (
                      <span className="text-sm text-fg">
                        {formatCents(Math.abs(b.sum))} {sideMark(b.sum)}
                      </span>
                    )}
                    <br />
                    {formatNumber(b.lines)} regels
                  </>
                ) : (
                  'geen mutaties'
                )}
              </span>
            }
          >
            <RelationDetail vm={vm} relation={r} balance={b} copy={copy} showMutations={showMutations} />
          </OpeningRow>
        );
      }}
    />
  );
}

function RelationDetail({
  vm,
  relation: r,
  balance,
  copy,
  showMutations,
}: {
  vm: AuditViewModel;
  relation: AuditRelation;
  balance: RelationBalance | undefined;
  copy: CopyValue;
  showMutations: (f: MutationsFilter) => void;
}) {
  const money = (c: number | undefined) => (c === undefined ? undefined : formatCents(c, { currency: vm.currency }));
  const taxMark = (id: string) => {
    if (!/^[A-Z]{2}/.test(id)) return id;
    const country = id.slice(0, 2);
    return `${id} (${[country !== 'NL' ? countryName(country) : '', vatNumberStatus(id.replace(/[\s.]/g, ''))].filter((x) => x).join(', ')})`;
  };
  const fields: [string, string | undefined, string?][] = [
    ['Naam', r.name || '-'],
    ['Nummer', r.id],
    ['Soort', relationTypeLabel(r.type)],
    ['Btw-nummer', r.taxId, r.taxId ? taxMark(r.taxId) : undefined],
    ['KvK-nummer', r.commerceNr],
    ['Contactpersoon', r.contact],
    ['Telefoon', r.phone],
    ['Fax', r.fax],
    ['E-mail', r.email],
    ['Website', r.website],
    ...r.addresses.map((a): [string, string | undefined] => [
      a.kind === 'postal' ? 'Postadres' : 'Adres',
      addressText(a),
    ]),
    ...r.bankAccounts.map((b): [string, string] => [
      'Bankrekening',
      `${bankNumber(b.number)}${b.bic ? ` · ${b.bic}` : ''}`,
    ]),
    ['Kredietlimiet', r.creditLimit?.toLocaleString('nl-NL')],
    ['Leverancierslimiet', r.supplierLimit?.toLocaleString('nl-NL')],
    ['Beginsaldo', money(r.openingBalance) ?? unreadText(r.unreadOpening), undefined],
    ['Eindsaldo', money(r.closingBalance) ?? unreadText(r.unreadClosing), undefined],
    [
      'Saldo mutaties',
      balance?.bothSides
        ? 'niet te bepalen'
        : balance?.unread
          ? `${money(balance.sum)}, ${unsureText(balance.unread)}`
          : money(balance?.sum),
    ],
    [
      'Laatst gewijzigd',
      r.change
        ? [formatIsoDate(r.change.dateTime), r.change.user, r.change.description].filter((x) => x).join(' · ')
        : undefined,
    ],
  ];
  return (
    <div className="border-t border-line bg-surface px-3 py-2" aria-label="Details van de relatie">
      {fields
        .filter((f): f is [string, string, string?] => !!f[1])
        .map(([label, value, shown], i) => (
          <CopyField
            key={i}
            label={label}
            value={
              label === 'Saldo mutaties' && balance && !balance.bothSides && !balance.unread
                ? clipboardCents(balance.sum)
                : value
            }
            shown={shown}
            copy={copy}
          />
        ))}
      {balance?.bothSides ? <p className="py-1 text-xs text-fg-subtle">{BOTH_SIDES}</p> : null}
      {r.history?.length ? (
        <p className="py-1 text-xs text-fg-subtle">
          Eerdere versies:{' '}
          {r.history
            .map((h) => [h.name ?? h.id, formatIsoDate(h.change?.dateTime)].filter((x) => x).join(' '))
            .join('; ')}
        </p>
      ) : null}
      <button
        type="button"
        onClick={() => showMutations({ relation: r.id })}
        className="mt-1 rounded-md border border-line px-2 py-1 text-xs text-fg hover:bg-surface-3"
      >
        Mutaties van deze relatie
      </button>
    </div>
  );
}
