// A tax-office payment reference in the transaction detail: one line with its summary that opens the
// decoded assessment ("Aanslaggegevens") below it.
import { useId, useState } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { FieldRow } from '../../documents/fields/FieldRow';
import type { CopyValue } from '../../documents/fields/DataPanel';
import type { Mark } from '../../documents/fields/fieldRows';
import { formatIban } from '../../model/iban';
import {
  groupByFour,
  paymentReferenceSummary,
  type CodedValue,
  type PaymentReference,
  type TaxOfficePayment,
} from './paymentReference';

const GUIDE = '"Betalingskenmerk bepalen"';

export function PaymentReferenceRow({
  payment,
  assessment,
  onCopy,
}: {
  payment: TaxOfficePayment;
  assessment: PaymentReference;
  onCopy: CopyValue;
}) {
  const [open, setOpen] = useState(false);
  const id = useId();
  const warn = !assessment.checkDigitValid || assessment.middelcode === undefined;
  return (
    <div className="flex flex-col gap-1.5">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        title={open ? 'Aanslaggegevens verbergen' : 'Alle aanslaggegevens tonen'}
        onClick={() => setOpen(!open)}
        className="flex w-full min-w-0 items-start gap-1.5 rounded-md border border-line bg-surface px-2 py-1.5 text-left hover:border-accent hover:bg-accent-soft"
      >
        {open ? (
          <ChevronDown className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
        ) : (
          <ChevronRight className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
        )}
        <span className="flex min-w-0 flex-col">
          <span className="text-[11px] text-fg-subtle">Betalingskenmerk</span>
          <span className="font-mono text-sm text-fg">{groupByFour(assessment.paymentReference)}</span>
          <span className={`text-xs ${warn ? 'text-amber-600' : 'text-fg-muted'}`}>
            ({paymentReferenceSummary(assessment)})
          </span>
        </span>
      </button>
      {open ? <AssessmentDetails id={id} payment={payment} assessment={assessment} onCopy={onCopy} /> : null}
    </div>
  );
}

function codedText(v: CodedValue): string {
  return v.description ? `${v.description} (${v.code})` : `Code ${v.code}`;
}

export function AssessmentDetails({
  id,
  payment,
  assessment: a,
  onCopy,
}: {
  id: string;
  payment: TaxOfficePayment;
  assessment: PaymentReference;
  onCopy: CopyValue;
}) {
  const known = a.middelcode !== undefined;
  const row = (label: string, shown: string, copy: string, marks: Mark[] = [], wide = false) => (
    <FieldRow key={label} label={label} shown={shown} copy={copy} marks={marks} wide={wide} onCopy={onCopy} />
  );
  const unsure: Mark[] =
    a.bsnRsinValid === false ? [{ kind: 'warn', title: 'BSN/RSIN onzeker', label: 'BSN/RSIN onzeker' }] : [];
  return (
    <section id={id} aria-label="Aanslaggegevens" className="rounded-md border border-line bg-surface-2 p-2 text-sm">
      <header className="mb-1.5 flex items-baseline gap-2">
        <span className="font-medium text-fg">Belastingdienst · {a.taxType}</span>
        {a.year !== undefined ? <span className="ml-auto tabular-nums text-fg-muted">{a.year}</span> : null}
      </header>
      {!a.checkDigitValid ? (
        <p className="mb-1.5 text-xs text-amber-600">
          Het controlecijfer klopt niet. Waarschijnlijk is dit geen geldig betalingskenmerk, of zit er een typefout in.
        </p>
      ) : null}
      {!known ? (
        <p className="mb-1.5 text-xs text-amber-600">
          Middelcode {a.bMiddel} (positie 10-11) staat niet in de specificatie, dus het aanslagnummer is niet te
          bepalen.
        </p>
      ) : null}
      <div className="grid grid-cols-2 gap-1.5">
        {a.aanslagnummer ? row('Aanslagnummer', a.aanslagnummer, a.aanslagnummer, unsure, true) : null}
        {known ? row('Middel', `${a.taxType} (${a.middelcode})`, a.taxType) : null}
        {a.year !== undefined ? row('Belastingjaar', String(a.year), String(a.year)) : null}
        {a.period ? row('Tijdvak', codedText(a.period), a.period.description ?? a.period.code) : null}
        {a.status ? row('Soort', codedText(a.status), a.status.description ?? a.status.code) : null}
        {a.bsnRsin
          ? row(
              'BSN/RSIN',
              a.bsnRsin,
              a.bsnRsin.replace(/\./g, ''),
              a.bsnRsinValid === false
                ? [
                    {
                      kind: 'warn',
                      label: '11-proef klopt niet',
                      title: 'De 11-proef geeft rest 10: hier hoort geen geldig BSN of RSIN bij',
                    },
                  ]
                : [],
            )
          : null}
        {row(
          'Betalingskenmerk',
          groupByFour(a.paymentReference),
          a.paymentReference,
          [
            a.checkDigitValid
              ? { kind: 'ok', title: 'Controlecijfer klopt', label: 'Controlecijfer klopt' }
              : { kind: 'warn', title: 'Controlecijfer klopt niet', label: 'Controlecijfer klopt niet' },
          ],
          true,
        )}
        {row(
          'Rekening',
          formatIban(payment.iban),
          payment.iban,
          [
            {
              kind: 'badge',
              text: payment.account.short,
              title: `Belastingdienst, ${payment.account.label} (${payment.account.bank})`,
            },
          ],
          true,
        )}
      </div>
      <h4 className="mb-1 mt-2 text-xs font-medium text-fg-muted">Opbouw van het kenmerk</h4>
      <ol className="flex flex-wrap gap-1">
        {a.segments.map((s) => (
          <li
            key={s.positions}
            title={`Positie ${s.positions}: ${s.label}${s.meaning ? `, ${s.meaning}` : ''}`}
            className={`flex min-w-14 flex-col rounded border px-1.5 py-1 text-center text-[11px] ${
              s.positions === '1' && !a.checkDigitValid ? 'border-amber-500 bg-amber-50' : 'border-line bg-surface'
            }`}
          >
            <span className="text-fg-subtle">{s.positions}</span>
            <span className="font-mono text-sm text-fg">{s.digits}</span>
            <span className="text-fg-muted">{s.label}</span>
            {s.meaning ? <span className="text-fg-subtle">{s.meaning}</span> : null}
          </li>
        ))}
      </ol>
      <p className="mt-2 text-[11px] text-fg-subtle">
        {known
          ? `Afgeleid uit het betalingskenmerk volgens ${GUIDE} v1.5 van de Belastingdienst. Het kenmerk bevat alleen het laatste cijfer van het jaar; het jaar is gekozen rond de boekdatum. Het negende cijfer van het BSN/RSIN volgt uit de 11-proef.`
          : `Het controlecijfer is berekend volgens ${GUIDE} v1.5 van de Belastingdienst; de rest van het kenmerk is zonder bekend middel niet te ontleden.`}
      </p>
    </section>
  );
}
