// "Btw controleren": the document beside a compact form, prefilled from its stored check or from what
// was recognised; the arithmetic is checked as the user types, and Enter saves the check into the file.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ChevronLeft, Plus, SkipForward, Trash2 } from 'lucide-react';
import { PreviewFrame } from '../documents/preview/PreviewFrame';
import { currencyCodes } from '../model/documentFields';
import { parseAmountText, roundCents } from '../model/amountSyntax';
import { formatDate, formatMoney } from '../model/format';
import { displayName } from '../platform/path';
import type { FolderSide } from '../model/folderMarkings';
import type { QuoteFn, VatDocument } from './vatBreakdown';
import type { VatCheck } from '../model/vatCheck';
import {
  addLine,
  changeLine,
  countsIn,
  initialForm,
  removeLine,
  saveStatus,
  setTotal,
  storageNote,
  validateForm,
  withAutomaticTotal,
  type FormState,
  type LineChange,
  type RateChoice,
} from './vatCheckForm';
import { confidenceLevel } from './vatView';

export interface VatCheckFormProps {
  doc: VatDocument;
  position: number;
  count: number;
  side: FolderSide;
  sideSource?: string;
  onToggleSide: () => void;
  onSave: (check: VatCheck) => Promise<void>;
  onPrevious: () => void;
  onSkip: () => void;
  ocrMode: boolean;
  onOcrModeChange: (on: boolean) => void;
  onCopy: (text: string, label: string) => void;
  quote: QuoteFn;
}

const LEVEL_COLOURS = {
  hoog: 'text-green-700 dark:text-green-300',
  redelijk: 'text-amber-700 dark:text-amber-300',
  laag: 'text-red-700 dark:text-red-300',
} as const;

const rateOptions: { value: RateChoice; label: string }[] = [
  { value: '21', label: '21%' },
  { value: '9', label: '9%' },
  { value: '0', label: '0%' },
  { value: 'verlegd', label: 'Verlegd' },
  { value: 'anders', label: 'Anders' },
];

const field = 'rounded-md border border-line bg-surface px-2 py-1 text-sm';
const button =
  'flex items-center gap-1 rounded-md border border-line px-2 py-1 text-xs hover:bg-surface-3 disabled:opacity-50';

const todayUtc = () => new Date().toISOString().slice(0, 10);
const parseSum = (texts: string[]) => roundCents(texts.reduce((s, t) => s + (parseAmountText(t) ?? 0), 0));

export function VatCheckForm({
  doc,
  position,
  count,
  side,
  sideSource,
  onToggleSide,
  onSave,
  onPrevious,
  onSkip,
  ocrMode,
  onOcrModeChange,
  onCopy,
  quote,
}: VatCheckFormProps) {
  // The form belongs to the document it was opened for; the parent gives each document its own.
  const [initial] = useState(() => initialForm(doc));
  const [form, setForm] = useState<FormState>(initial);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const firstField = useRef<HTMLSelectElement & HTMLInputElement>(null);
  useEffect(() => firstField.current?.focus(), []);

  const result = useMemo(() => validateForm(form), [form]);
  const check = 'check' in result ? result.check : null;
  const status = check ? saveStatus(initial, check, doc.check) : 'gewijzigd';
  const unchanged = check !== null && saveStatus(initial, check) === 'bevestigd';

  const edit = (next: FormState) => {
    setSaveError(null);
    setForm(next);
  };
  const editHead = (change: Partial<FormState>) => edit(withAutomaticTotal({ ...form, ...change }));
  const editLine = (id: number, change: LineChange) => edit(changeLine(form, id, change));

  const submit = async () => {
    if (!check || saving) return;
    setSaving(true);
    try {
      await onSave({ ...check, status, gecontroleerd: new Date().toISOString() });
    } catch (e) {
      setSaveError(`Opslaan lukte niet: ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setSaving(false);
    }
  };
  const onKeyDown = (e: KeyboardEvent<HTMLFormElement>) => {
    const target = e.target as HTMLElement;
    if (e.key !== 'Enter' || e.shiftKey || target.tagName === 'BUTTON') return;
    e.preventDefault();
    void submit();
  };

  const bases = form.lines.map((l) => l.base).filter((t) => t.trim() !== '');
  const vats = form.lines.map((l) => l.vat).filter((t) => t.trim() !== '');
  const baseSum = bases.length > 0 ? parseSum(bases) : null;
  const vatSum = vats.length > 0 ? parseSum(vats) : null;
  const rate = check && form.currency !== 'EUR' ? quote(form.currency, form.date || todayUtc()) : null;
  const counts = countsIn(form, side);
  const level = confidenceLevel(doc.confidence);
  const certain = doc.check && doc.confidence === 100;

  return (
    <div className="flex min-h-0 flex-1 overflow-hidden">
      <div className="flex min-w-0 flex-1 flex-col border-r border-line">
        <PreviewFrame
          file={doc.file}
          ocrMode={ocrMode}
          onOcrModeChange={onOcrModeChange}
          onCopy={(text, label) => {
            onCopy(text, label);
            return Promise.resolve(true);
          }}
        />
      </div>
      <form
        aria-label="Btw controleren"
        onKeyDown={onKeyDown}
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
        className="flex w-[420px] shrink-0 flex-col gap-3 overflow-y-auto p-4 text-sm"
      >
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
        <div className="flex items-center gap-2 text-xs">
          <span className="text-fg-muted">Soort</span>
          <button
            type="button"
            title="Wisselen tussen inkoop en verkoop (alleen voor dit document)"
            onClick={onToggleSide}
            className={button}
          >
            {side === 'inkoop' ? 'Inkoop' : 'Verkoop'}
          </button>
          <span className="text-fg-muted">{sideSource ?? (side === 'inkoop' ? 'voorbelasting' : 'omzet')}</span>
        </div>
        <div className="grid grid-cols-2 gap-2 text-xs">
          <label className="flex flex-col gap-0.5">
            Factuurdatum
            <input
              type="date"
              className={field}
              value={form.date}
              onChange={(e) => editHead({ date: e.currentTarget.value })}
            />
          </label>
          <label className="flex flex-col gap-0.5">
            Valuta
            <select
              className={field}
              value={form.currency}
              onChange={(e) => editHead({ currency: e.currentTarget.value })}
            >
              {currencyCodes.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-0.5">
            Relatie
            <input
              className={field}
              value={form.counterparty}
              onChange={(e) => editHead({ counterparty: e.currentTarget.value })}
            />
          </label>
          <label className="flex flex-col gap-0.5">
            Factuurnummer
            <input
              className={field}
              value={form.invoiceNumber}
              onChange={(e) => editHead({ invoiceNumber: e.currentTarget.value })}
            />
          </label>
        </div>
        <div className="flex flex-col gap-1 text-xs" role="group" aria-label="Btw-regels">
          <div className="grid grid-cols-[7.5rem_minmax(0,1fr)_minmax(0,1fr)_2rem] gap-2 text-fg-muted">
            <span>Tarief</span>
            <span>Grondslag</span>
            <span>Btw</span>
            <span />
          </div>
          {form.lines.map((l, i) => {
            const n = form.lines.length > 1 ? ` regel ${i + 1}` : '';
            const noVat = l.rate === 'verlegd' || l.rate === '0';
            return (
              <div key={l.id} className="flex flex-col gap-1">
                <div className="grid grid-cols-[7.5rem_minmax(0,1fr)_minmax(0,1fr)_2rem] items-center gap-2">
                  <div className="flex gap-1">
                    <select
                      ref={i === 0 && l.rate === '' ? firstField : undefined}
                      aria-label={`Tarief${n}`}
                      className={`${field} min-w-0 flex-1`}
                      value={l.rate}
                      onChange={(e) => editLine(l.id, { rate: e.currentTarget.value as RateChoice })}
                    >
                      <option value="" disabled>
                        Kies
                      </option>
                      {rateOptions.map((o) => (
                        <option key={o.value} value={o.value}>
                          {o.label}
                        </option>
                      ))}
                    </select>
                    {l.rate === 'anders' ? (
                      <input
                        aria-label={`Ander tarief${n}`}
                        placeholder="%"
                        className={`${field} w-12`}
                        value={l.otherRate}
                        onChange={(e) => editLine(l.id, { otherRate: e.currentTarget.value })}
                      />
                    ) : null}
                  </div>
                  <input
                    ref={i === 0 && l.rate !== '' ? firstField : undefined}
                    aria-label={`Grondslag${n}`}
                    inputMode="decimal"
                    className={`${field} w-full min-w-0 text-right tabular-nums`}
                    value={l.base}
                    onChange={(e) => editLine(l.id, { base: e.currentTarget.value })}
                  />
                  <input
                    aria-label={`Btw${n}`}
                    inputMode="decimal"
                    className={`${field} w-full min-w-0 text-right tabular-nums`}
                    value={l.vat}
                    disabled={noVat}
                    onChange={(e) => editLine(l.id, { vat: e.currentTarget.value })}
                  />
                  <button
                    type="button"
                    aria-label={`Regel ${i + 1} verwijderen`}
                    disabled={form.lines.length === 1}
                    onClick={() => edit(removeLine(form, l.id))}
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
          })}
          <button type="button" className={`${button} self-start`} onClick={() => edit(addLine(form))}>
            <Plus aria-hidden className="h-3.5 w-3.5" /> Tarief toevoegen
          </button>
        </div>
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
              onChange={(e) => edit(setTotal(form, e.currentTarget.value))}
            />
          </label>
          {check && rate ? (
            <div className="text-fg-muted">
              = {formatMoney(roundCents(check.totaal / rate.rate))} tegen de ECB-koers van {formatDate(rate.date)}
            </div>
          ) : null}
          {counts.length > 0 ? <div className="text-fg-muted">Telt mee in {counts.join(' · ')}</div> : null}
        </div>
        {'problem' in result || saveError ? (
          <p role="alert" className="text-xs text-red-700 dark:text-red-300">
            {saveError ?? ('problem' in result ? result.problem : '')}
          </p>
        ) : null}
        <p className="text-xs text-fg-muted">{storageNote(doc.file)}</p>
        <div className="mt-auto flex items-center gap-2">
          <button type="button" className={button} disabled={position <= 1} onClick={onPrevious}>
            <ChevronLeft aria-hidden className="h-3.5 w-3.5" /> Vorige document
          </button>
          <button type="button" className={button} onClick={onSkip}>
            <SkipForward aria-hidden className="h-3.5 w-3.5" /> Overslaan
          </button>
          <button
            type="submit"
            disabled={!check || saving}
            className="ml-auto rounded-md bg-accent px-3 py-1 text-xs font-medium text-white hover:opacity-90 disabled:opacity-50"
          >
            {unchanged ? 'Bevestigen' : 'Wijziging opslaan'} <span className="opacity-70">Enter</span>
          </button>
        </div>
      </form>
    </div>
  );
}
