// The VAT lines of the check form: per line the rate (the Dutch rates of the form's date, 0%, reverse
// charge or another rate), the base and the VAT, and a line added or removed.
import { Plus, Trash2 } from 'lucide-react';
import type { Ref } from 'react';
import type { FolderSide } from '../model/folderMarkings';
import {
  formRates,
  rateChoiceLabel,
  type FormLine,
  type FormState,
  type LineChange,
  type RateChoice,
} from './vatCheckForm';

const CHOICES: Exclude<RateChoice, ''>[] = ['hoog', 'laag', '0', 'verlegd', 'anders'];

export const field = 'rounded-md border border-line bg-surface px-2 py-1 text-sm';
export const button =
  'flex items-center gap-1 rounded-md border border-line px-2 py-1 text-xs hover:bg-surface-3 disabled:opacity-50';
// The rate column holds "Anders" beside a rate such as "19,00"; the amounts hold six figures and cents.
const grid = 'grid grid-cols-[10rem_minmax(0,1fr)_minmax(0,1fr)_2rem] gap-2';

export function VatCheckLines({
  form,
  side,
  firstField,
  onChange,
  onAdd,
  onRemove,
}: {
  form: FormState;
  side: FolderSide;
  /** Takes the focus when the form opens: the first rate when none is chosen, else the first base. */
  firstField: Ref<HTMLSelectElement & HTMLInputElement>;
  onChange: (id: number, change: LineChange) => void;
  onAdd: () => void;
  onRemove: (id: number) => void;
}) {
  const rates = formRates(form);
  return (
    <div className="flex flex-col gap-1 text-xs" role="group" aria-label="Btw-regels">
      <div className={`${grid} text-fg-muted`}>
        <span>Tarief</span>
        <span>Grondslag</span>
        <span>Btw</span>
        <span />
      </div>
      {form.lines.map((l, i) => (
        <LineRow
          key={l.id}
          line={l}
          index={i}
          count={form.lines.length}
          labels={CHOICES.map((c) => ({ value: c, label: rateChoiceLabel(c, rates) }))}
          side={side}
          firstField={i === 0 ? firstField : undefined}
          onChange={(change) => onChange(l.id, change)}
          onRemove={() => onRemove(l.id)}
        />
      ))}
      <button type="button" className={`${button} self-start`} onClick={onAdd}>
        <Plus aria-hidden className="h-3.5 w-3.5" /> Tarief toevoegen
      </button>
    </div>
  );
}

function LineRow({
  line: l,
  index: i,
  count,
  labels,
  side,
  firstField,
  onChange,
  onRemove,
}: {
  line: FormLine;
  index: number;
  count: number;
  labels: { value: RateChoice; label: string }[];
  side: FolderSide;
  firstField?: Ref<HTMLSelectElement & HTMLInputElement>;
  onChange: (change: LineChange) => void;
  onRemove: () => void;
}) {
  const n = count > 1 ? ` regel ${i + 1}` : '';
  const noVat = l.rate === 'verlegd' || l.rate === '0';
  return (
    <div className="flex flex-col gap-1">
      <div className={`${grid} items-center`}>
        <div className="flex gap-1">
          <select
            ref={l.rate === '' ? firstField : undefined}
            aria-label={`Tarief${n}`}
            className={`${field} min-w-0 flex-1`}
            value={l.rate}
            onChange={(e) => onChange({ rate: e.currentTarget.value as RateChoice })}
          >
            <option value="" disabled>
              Kies
            </option>
            {labels.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
          {l.rate === 'anders' ? (
            <input
              aria-label={`Ander tarief${n}`}
              placeholder="%"
              className={`${field} w-16 text-right tabular-nums`}
              value={l.otherRate}
              onChange={(e) => onChange({ otherRate: e.currentTarget.value })}
            />
          ) : null}
        </div>
        <input
          ref={l.rate !== '' ? firstField : undefined}
          aria-label={`Grondslag${n}`}
          inputMode="decimal"
          className={`${field} w-full min-w-0 text-right tabular-nums`}
          value={l.base}
          onChange={(e) => onChange({ base: e.currentTarget.value })}
        />
        <input
          aria-label={`Btw${n}`}
          inputMode="decimal"
          className={`${field} w-full min-w-0 text-right tabular-nums`}
          value={l.vat}
          disabled={noVat}
          onChange={(e) => onChange({ vat: e.currentTarget.value })}
        />
        <button
          type="button"
          aria-label={`Regel ${i + 1} verwijderen`}
          disabled={count === 1}
          onClick={onRemove}
          className="rounded p-1 text-fg-muted hover:bg-surface-3 disabled:opacity-40"
        >
          <Trash2 aria-hidden className="h-3.5 w-3.5" />
        </button>
      </div>
      {l.rate === 'verlegd' ? (
        <p className="text-fg-muted">
          Verlegd: er staat geen btw op de factuur, de afnemer draagt de btw af
          {side === 'inkoop' ? ' (rubriek 2a; dezelfde btw is aftrekbaar in 5b)' : ' (rubriek 1e)'}.
        </p>
      ) : null}
    </div>
  );
}
