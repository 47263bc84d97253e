// One value that copies itself with a click, and the status mark of a VAT number.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Check, CircleCheck, TriangleAlert } from 'lucide-react';
import { countryName, vatNumberStatus } from '../recognition/vatNumbers';
import type { Mark } from './fieldRows';

export const COPIED_MARK_MS = 1200;

export function FieldRow({
  label,
  shown,
  copy,
  marks = [],
  hotkey,
  wide = false,
  compact = false,
  onCopy,
}: {
  label: string;
  shown: string;
  copy: string;
  marks?: readonly Mark[];
  hotkey?: readonly string[];
  wide?: boolean;
  compact?: boolean;
  onCopy: (text: string, label: string) => Promise<boolean>;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const click = async () => {
    if (copy === '') return;
    if (!(await onCopy(copy, label))) return;
    if (timer.current) clearTimeout(timer.current);
    setCopied(true);
    timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
  };
  const title = `${label} kopiëren${hotkey && hotkey.length > 0 ? ` (${hotkey.join('+')})` : ''}`;
  return (
    <button
      type="button"
      title={title}
      onClick={() => void click()}
      data-field-row
      className={`group flex min-w-0 flex-col items-start rounded-md border border-line bg-surface px-2 text-left hover:border-accent hover:bg-accent-soft ${
        compact ? 'py-0.5' : 'py-1.5'
      } ${wide ? 'col-span-2' : ''}`}
    >
      <span className="flex w-full items-center gap-1 text-[11px] text-fg-subtle">
        {label}
        {copied ? <Check className="ml-auto h-3.5 w-3.5 text-green-600" aria-label="Gekopieerd" /> : null}
      </span>
      <span className="flex w-full min-w-0 items-center gap-1.5">
        {/* A value on a whole line (a name, a description) wraps; a short one beside another is cut, whole on hover. */}
        <span className={`min-w-0 font-mono text-sm text-fg ${wide ? 'break-words' : 'truncate'}`}>
          {shown === '' ? '–' : shown}
        </span>
        {marks.map((m, i) => (
          <MarkView key={i} mark={m} />
        ))}
      </span>
    </button>
  );
}

function Badge({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <span title={title} className="shrink-0 rounded bg-surface-3 px-1 text-[10px] font-medium text-fg-muted">
      {children}
    </span>
  );
}

function MarkView({ mark }: { mark: Mark }) {
  switch (mark.kind) {
    case 'badge':
      return <Badge title={mark.title}>{mark.text}</Badge>;
    case 'ok':
      return (
        <span title={mark.title} aria-label={mark.label ?? mark.title} className="shrink-0">
          <CircleCheck className="h-3.5 w-3.5 text-green-600" aria-hidden />
        </span>
      );
    case 'warn':
      return (
        <span title={mark.title} aria-label={mark.label ?? mark.title} className="shrink-0">
          <TriangleAlert className="h-3.5 w-3.5 text-amber-500" aria-hidden />
        </span>
      );
    case 'vatNumber':
      return <VatNumberMark number={mark.number} />;
  }
}

export function VatNumberMark({ number }: { number: string }) {
  const compact = number.replace(/[\s.]/g, '').toUpperCase();
  const country = compact.slice(0, 2);
  const status = vatNumberStatus(compact);
  const name = country === 'NL' ? 'Nederlands' : countryName(country);
  return (
    <>
      {country !== 'NL' ? <Badge>{countryName(country)}</Badge> : null}
      {status === 'geldig' ? (
        <span
          className="shrink-0"
          title={`Controlegetal klopt (${name} btw-nummer, offline gecontroleerd; niet of het nummer bij VIES actief is)`}
          aria-label="Controlegetal klopt"
        >
          <CircleCheck className="h-3.5 w-3.5 text-green-600" aria-hidden />
        </span>
      ) : status === 'ongeldig' ? (
        <span
          className="shrink-0"
          title="Het controlegetal van dit btw-nummer klopt niet: waarschijnlijk een typ- of leesfout. Controleer het nummer."
          aria-label="Controlegetal klopt niet"
        >
          <TriangleAlert className="h-3.5 w-3.5 text-amber-500" aria-hidden />
        </span>
      ) : null}
    </>
  );
}
