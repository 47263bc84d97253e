// The parts of the check form around its lines: the heading with how certain the document is, and the
// sums with the total, its value in euros and where the amounts go in the return.
import { formatDate, formatMoney } from '../model/format';
import { parseAmountText, roundCents } from '../documents/recognition/amounts';
import { displayName } from '../platform/path';
import type { QuoteFn, VatDocument } from './vatBreakdown';
import type { CheckDraft, FormState } from './vatCheckForm';
import { confidenceLevel } from './vatView';
import { field } from './VatCheckLines';

const LEVEL_COLOURS = {
  hoog: 'text-green-700 dark:text-green-300',
  redelijk: 'text-amber-700 dark:text-amber-300',
  laag: 'text-red-700 dark:text-red-300',
} as const;

const todayUtc = () => new Date().toISOString().slice(0, 10);
const parseSum = (texts: string[]) => roundCents(texts.reduce((s, t) => s + (parseAmountText(t) ?? 0), 0));

export function CheckHeading({ doc, position, count }: { doc: VatDocument; position: number; count: number }) {
  const level = confidenceLevel(doc.confidence);
  const certain = doc.check && doc.confidence === 100;
  return (
    <div>
      <div className="text-xs text-fg-muted">
        Controleren · {position} van {count}
      </div>
      <div className="truncate font-medium" title={doc.file.name}>
        {displayName(doc.file.name)}
      </div>
      {certain ? (
        <p className="text-xs text-green-700 dark:text-green-300">
          {doc.check!.status === 'bevestigd' ? 'Bevestigd' : 'Gewijzigd'}
          {doc.check!.gecontroleerd ? ` op ${formatDate(doc.check!.gecontroleerd.slice(0, 10))}` : ''}; je kunt het
          opnieuw aanpassen.
        </p>
      ) : (
        <div className="text-xs">
          <span className={LEVEL_COLOURS[level]}>{doc.confidence}% zeker</span>
          <ul className="list-disc pl-4 text-fg-muted">
            {doc.issues.map((i) => (
              <li key={i.key + i.text}>{i.text}</li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

export function CheckSummary({
  form,
  check,
  quote,
  counts,
  onTotal,
}: {
  form: FormState;
  check: CheckDraft | null;
  quote: QuoteFn;
  counts: string[];
  onTotal: (total: string) => void;
}) {
  const bases = form.lines.map((l) => l.base).filter((t) => t.trim() !== '');
  const vats = form.lines.map((l) => l.vat).filter((t) => t.trim() !== '');
  const baseSum = bases.length > 0 ? parseSum(bases) : null;
  const vatSum = vats.length > 0 ? parseSum(vats) : null;
  const q = check && form.currency !== 'EUR' ? quote(form.currency, form.date || todayUtc()) : null;
  const rate = q && 'rate' in q ? q : null;
  return (
    <div className="flex flex-col gap-1 rounded-md border border-line p-2 text-xs">
      <div className="flex justify-between">
        <span className="text-fg-muted">Excl. btw</span>
        <span className="tabular-nums">{baseSum === null ? '-' : formatMoney(baseSum, form.currency)}</span>
      </div>
      <div className="flex justify-between">
        <span className="text-fg-muted">Btw</span>
        <span className="tabular-nums">{vatSum === null ? '-' : formatMoney(vatSum, form.currency)}</span>
      </div>
      <label className="flex items-center justify-between gap-2">
        <span className="font-medium">Totaal incl. btw</span>
        <input
          inputMode="decimal"
          className={`${field} w-32 text-right tabular-nums`}
          value={form.total}
          onChange={(e) => onTotal(e.currentTarget.value)}
        />
      </label>
      {check && rate ? (
        <div className="text-fg-muted">
          = {formatMoney(roundCents(check.totaal / rate.rate))} tegen de ECB-koers van {formatDate(rate.date)}
        </div>
      ) : null}
      {counts.length > 0 ? <div className="text-fg-muted">Telt mee in {counts.join(' · ')}</div> : null}
    </div>
  );
}
