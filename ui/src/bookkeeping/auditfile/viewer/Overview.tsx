// The first view of an auditfile: the administration, key figures, the checks and the code lists.
import { countryName, vatNumberStatus } from '../../../documents/recognition/vatNumbers';
import type { AuditCheck } from '../checks';
import { clipboardCents, formatCents, formatIsoDate, formatNumber, journalTypeLabel } from '../labels';
import { lineTotalsDoubt, resultDoubt, unreadOpeningLines, vatCodeDoubts } from '../doubts';
import { addressText } from '../lists';
import type { AuditViewModel } from '../viewModel';
import { CheckRow, CopyField, Section, type CopyValue } from './parts';
import type { MutationsFilter } from './filter';

function TaxId({ taxId, copy }: { taxId: string; copy: CopyValue }) {
  if (!/^[A-Z]{2}/.test(taxId)) return <CopyField label="Fiscaal nummer" value={taxId} copy={copy} />;
  const country = taxId.slice(0, 2);
  const status = vatNumberStatus(taxId.replace(/[\s.]/g, ''));
  const mark = [country !== 'NL' ? countryName(country) : '', status].filter((x) => x).join(', ');
  return <CopyField label="Btw-nummer" value={taxId} copy={copy} shown={`${taxId} (${mark})`} />;
}

/** A mark beside a figure in doubt: in words, and focusable so it is met when tabbing through the overview. */
function Doubt({ text }: { text: string }) {
  return (
    <span role="note" tabIndex={0} className="block text-xs text-amber-700 dark:text-amber-400">
      {text}
    </span>
  );
}

function Figure({
  label,
  value,
  doubt,
  onClick,
}: {
  label: string;
  value: string;
  doubt?: string;
  onClick?: () => void;
}) {
  const body = (
    <>
      <span className="block text-xs text-fg-subtle">{label}</span>
      <span className="block truncate text-sm font-medium tabular-nums text-fg">{value}</span>
    </>
  );
  const box = onClick ? (
    <button
      type="button"
      onClick={onClick}
      title={`${label} kopiëren`}
      className="w-full min-w-0 rounded-md bg-surface px-2 py-1.5 text-left hover:bg-surface-3"
    >
      {body}
    </button>
  ) : (
    <div className="min-w-0 rounded-md bg-surface px-2 py-1.5">{body}</div>
  );
  if (!doubt) return box;
  return (
    <div className="min-w-0">
      {box}
      <Doubt text={doubt} />
    </div>
  );
}

export function Overview({
  vm,
  checks,
  copy,
  showMutations,
}: {
  vm: AuditViewModel;
  checks: AuditCheck[];
  copy: CopyValue;
  showMutations: (filter: MutationsFilter) => void;
}) {
  const af = vm.auditfile;
  const { company, header } = af;
  const money = (c: number) => formatCents(c, { currency: vm.currency });
  const street = company.addresses.find((a) => a.kind === 'street') ?? company.addresses[0];
  const address = addressText(street);
  const period =
    header.startDate && header.endDate
      ? `${formatIsoDate(header.startDate)} t/m ${formatIsoDate(header.endDate)}`
      : '-';
  const allGood = !checks.some((c) => c.level === 'warning' || c.level === 'error');
  const openingDebit = af.opening?.lines.reduce((s, l) => s + Math.max(0, l.amount ?? 0), 0) ?? 0;
  const openingUnread = unreadOpeningLines(af);
  const totalsDoubt = lineTotalsDoubt(af);
  const vatDoubts = vatCodeDoubts(af);
  const vatDoubtOf = new Map(vatDoubts.map((d) => [d.code, d.text]));
  const listedCodes = new Set(af.vatCodes.map((v) => v.id.trim()));
  const unlistedDoubts = vatDoubts.filter((d) => !listedCodes.has(d.code));
  return (
    <div>
      <Section title="Administratie">
        {company.name ? <CopyField label="Naam" value={company.name} copy={copy} /> : null}
        {company.commerceNr ? <CopyField label="KvK-nummer" value={company.commerceNr} copy={copy} /> : null}
        {company.id ? (
          <CopyField label={af.version === 'ADF' ? 'Administratie' : 'Kenmerk'} value={company.id} copy={copy} />
        ) : null}
        {company.taxId ? <TaxId taxId={company.taxId} copy={copy} /> : null}
        {address ? <CopyField label="Adres" value={address} copy={copy} /> : null}
      </Section>
      <Section title="Kerncijfers">
        <div className="grid grid-cols-2 gap-1.5">
          <Figure label="Boekjaar" value={header.fiscalYear || '-'} />
          <Figure label="Periode" value={period} />
          <Figure label="Valuta" value={vm.currency} />
          <Figure label="Boekingen" value={formatNumber(af.transactions.count)} />
          <Figure label="Regels" value={formatNumber(af.lines.count)} />
          <Figure label="Rekeningen" value={formatNumber(vm.balances.length)} />
          <Figure
            label="Totaal debet"
            value={money(vm.sums.debit)}
            doubt={totalsDoubt}
            onClick={() => void copy(clipboardCents(vm.sums.debit), 'Totaal debet')}
          />
          <Figure
            label="Totaal credit"
            value={money(vm.sums.credit)}
            doubt={totalsDoubt}
            onClick={() => void copy(clipboardCents(vm.sums.credit), 'Totaal credit')}
          />
          {vm.result !== undefined ? (
            <Figure
              label={vm.result >= 0 ? 'Resultaat (winst)' : 'Resultaat (verlies)'}
              value={money(Math.abs(vm.result))}
              doubt={resultDoubt(af, vm.balances)}
              onClick={() => void copy(clipboardCents(vm.result!), 'Resultaat')}
            />
          ) : (
            <Figure label="Relaties" value={formatNumber(af.relations.length)} />
          )}
          {header.dateCreated ? <Figure label="Aangemaakt" value={formatIsoDate(header.dateCreated)} /> : null}
          {header.rgsVersion ? <Figure label="RGS-versie" value={header.rgsVersion} /> : null}
        </div>
      </Section>
      <Section
        title="Controles"
        aside={allGood ? <span className="text-emerald-700 dark:text-emerald-400">Alles klopt</span> : null}
      >
        <ul>
          {checks.map((c, i) => (
            <CheckRow key={i} check={c} />
          ))}
        </ul>
      </Section>
      <Section title={`Dagboeken (${formatNumber(af.journals.length)})`}>
        <ul>
          {af.journals.map((j, i) => (
            <li key={i}>
              <button
                type="button"
                onClick={() => showMutations({ journal: i })}
                className="flex w-full items-start gap-2 rounded px-1 py-1 text-left text-sm hover:bg-surface-3"
              >
                <span className="min-w-0 flex-1">
                  <span className="text-fg">
                    {j.id}
                    {j.description ? ` · ${j.description}` : ''}
                  </span>
                  <span className="block text-xs text-fg-subtle">
                    {[
                      journalTypeLabel(j.type),
                      j.offsetAccount ? `tegenrekening ${j.offsetAccount}` : undefined,
                      j.bankAccount,
                    ]
                      .filter((x) => x)
                      .join(' · ')}
                  </span>
                </span>
                <span className="shrink-0 text-right text-xs tabular-nums text-fg-subtle">
                  {formatNumber(j.transactionCount)} {j.transactionCount === 1 ? 'boeking' : 'boekingen'}
                  <br />
                  {formatNumber(j.lineCount)} {j.lineCount === 1 ? 'regel' : 'regels'}
                </span>
              </button>
            </li>
          ))}
        </ul>
      </Section>
      {af.opening ? (
        <Section title="Beginbalans" aside={formatIsoDate(af.opening.date)}>
          <p className="text-sm text-fg">
            {af.opening.description ? `${af.opening.description}: ` : ''}
            {formatNumber(af.opening.lines.length)} regels, totaal {money(openingDebit)}. De beginsaldi staan in de
            proefbalans.
          </p>
          {openingUnread ? (
            <Doubt
              text={`Totaal onzeker: ${openingUnread === 1 ? '1 bedrag is' : `${formatNumber(openingUnread)} bedragen zijn`} niet te lezen en ${openingUnread === 1 ? 'telt' : 'tellen'} als 0,00.`}
            />
          ) : null}
        </Section>
      ) : null}
      {af.vatCodes.length || vatDoubts.length ? (
        <Section title="Btw-codes">
          <ul className="text-sm">
            {af.vatCodes.map((v, i) => (
              <li key={i} className="py-0.5">
                <span className="font-medium text-fg">{v.id}</span> {v.description}
                <span className="block text-xs text-fg-subtle">
                  {[
                    v.payAccount ? `af te dragen ${v.payAccount}` : undefined,
                    v.claimAccount ? `te vorderen ${v.claimAccount}` : undefined,
                  ]
                    .filter((x) => x)
                    .join(' · ')}
                </span>
                {vatDoubtOf.has(v.id.trim()) ? <Doubt text={vatDoubtOf.get(v.id.trim())!} /> : null}
              </li>
            ))}
            {unlistedDoubts.map((d) => (
              <li key={`doubt-${d.code}`} className="py-0.5">
                <span className="font-medium text-fg">{d.code || 'Zonder code'}</span>
                {d.code ? <span className="text-fg-subtle"> (niet in de lijst van btw-codes)</span> : null}
                <Doubt text={d.text} />
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      {af.periods.length ? (
        <Section title="Perioden">
          <ul className="text-sm">
            {af.periods.map((p, i) => (
              <li key={i}>
                <button
                  type="button"
                  onClick={() => showMutations({ period: p.number })}
                  className="flex w-full justify-between gap-2 rounded px-1 py-0.5 text-left hover:bg-surface-3"
                >
                  <span className="text-fg">
                    {p.number}. {p.description}
                  </span>
                  <span className="text-xs tabular-nums text-fg-subtle">
                    {[p.startDate, p.endDate].map((d) => formatIsoDate(d).slice(0, 5)).join(' t/m ')}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      {af.basics.length ? (
        <Section title="Kostenplaatsen, projecten en andere codes">
          <ul className="text-sm">
            {af.basics.map((b, i) => (
              <li key={i} className="py-0.5">
                <span className="font-medium text-fg">{b.id}</span> {b.description}
                {b.type ? <span className="text-xs text-fg-subtle"> · soort {b.type}</span> : null}
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      {header.taxonomy || af.accounts.some((a) => a.type) ? (
        <Section title="Rekeningschema">
          {header.taxonomy ? <p className="text-sm text-fg">Taxonomie: {header.taxonomy}</p> : null}
          {af.accounts.some((a) => a.type) ? (
            <p className="text-sm text-fg-subtle">Rekeningsoorten: B = Balans, P = Winst-en-verlies, M = Gemengd.</p>
          ) : null}
        </Section>
      ) : null}
    </div>
  );
}
