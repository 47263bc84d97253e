// "Btw controleren": the document beside a compact form, prefilled from its stored check or from what
// was recognised; the arithmetic is checked as the user types, and Enter saves the check into the file.
import { errorText } from '../common/errors';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ChevronLeft, SkipForward } from 'lucide-react';
import { PreviewFrame } from '../documents/preview/PreviewFrame';
import { currencyCodes } from '../model/documentFields';
import type { FolderSide } from '../model/folderMarkings';
import type { QuoteFn, VatDocument } from './vatBreakdown';
import type { VatCheck } from '../model/vatCheck';
import {
  addLine,
  changeLine,
  formCountsIn,
  initialForm,
  removeLine,
  saveStatus,
  setDate,
  setTotal,
  storageNote,
  validateForm,
  withAutomaticTotal,
  type FormState,
  type LineChange,
} from './vatCheckForm';
import { button, field, VatCheckLines } from './VatCheckLines';
import { CheckHeading, CheckSummary } from './VatCheckParts';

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
      setSaveError(`Opslaan lukte niet: ${errorText(e)}`);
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
        className="flex w-[460px] shrink-0 flex-col text-sm"
      >
        {/* The fields scroll; the buttons stay in view below them, however short the window. */}
        <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-4">
          <CheckHeading doc={doc} position={position} count={count} />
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
                onChange={(e) => edit(setDate(form, e.currentTarget.value))}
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
            <TextField
              label="Relatie"
              value={form.counterparty}
              onChange={(counterparty) => editHead({ counterparty })}
            />
            <TextField
              label="Factuurnummer"
              value={form.invoiceNumber}
              onChange={(invoiceNumber) => editHead({ invoiceNumber })}
            />
          </div>
          <VatCheckLines
            form={form}
            side={side}
            firstField={firstField}
            onChange={editLine}
            onAdd={() => edit(addLine(form))}
            onRemove={(id) => edit(removeLine(form, id))}
          />
          <CheckSummary
            form={form}
            check={check}
            quote={quote}
            counts={formCountsIn(form, side, doc.fields)}
            onTotal={(total) => edit(setTotal(form, total))}
          />
          {'problem' in result || saveError ? (
            <p role="alert" className="text-xs text-red-700 dark:text-red-300">
              {saveError ?? ('problem' in result ? result.problem : '')}
            </p>
          ) : null}
          <p className="text-xs text-fg-muted">{storageNote(doc.file)}</p>
        </div>
        <div className="flex shrink-0 items-center gap-2 border-t border-line px-4 py-3">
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

function TextField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="flex flex-col gap-0.5">
      {label}
      <input className={field} value={value} onChange={(e) => onChange(e.currentTarget.value)} />
    </label>
  );
}
