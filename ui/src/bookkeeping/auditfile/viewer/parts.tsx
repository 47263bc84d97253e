// Small building blocks shared by the auditfile views.
import type { ReactNode } from 'react';
import { CircleAlert, CircleCheck, Info, TriangleAlert } from 'lucide-react';
import type { AuditCheck } from '../checks';
import { formatNumber } from '../labels';
import { Tab, TabStrip } from '../../../widgets/Tabs';

export type CopyValue = (text: string, label: string) => Promise<boolean> | void;

export function Section({ title, children, aside }: { title: string; children: ReactNode; aside?: ReactNode }) {
  return (
    <section aria-label={title} className="border-b border-line px-3 py-3 last:border-b-0">
      <h3 className="mb-2 flex items-baseline justify-between text-xs font-semibold uppercase tracking-wide text-fg-muted">
        <span>{title}</span>
        {aside ? <span className="font-normal normal-case tracking-normal">{aside}</span> : null}
      </h3>
      {children}
    </section>
  );
}

/** A label and a value that copies on click. */
export function CopyField({
  label,
  value,
  copy,
  shown,
}: {
  label: string;
  value: string;
  copy: CopyValue;
  shown?: string;
}) {
  return (
    <div className="flex min-w-0 items-baseline gap-2 py-0.5 text-sm">
      {/* Labels share one column; a longer label takes the room it needs, up to nearly half the line. */}
      <span className="min-w-36 max-w-[45%] shrink-0 break-words text-fg-subtle">{label}</span>
      <button
        type="button"
        title={`${label} kopiëren`}
        onClick={() => void copy(value, label)}
        className="min-w-0 break-words rounded px-1 text-left text-fg hover:bg-surface-3"
      >
        {shown ?? value}
      </button>
    </div>
  );
}

const CHECK_ICONS = {
  ok: <CircleCheck className="h-4 w-4 text-emerald-600" aria-label="in orde" />,
  info: <Info className="h-4 w-4 text-sky-600" aria-label="ter informatie" />,
  warning: <TriangleAlert className="h-4 w-4 text-amber-500" aria-label="waarschuwing" />,
  error: <CircleAlert className="h-4 w-4 text-red-600" aria-label="fout" />,
};

export function CheckRow({ check }: { check: AuditCheck }) {
  return (
    <li className="flex gap-2 py-1 text-sm" data-level={check.level}>
      <span className="mt-0.5 shrink-0">{CHECK_ICONS[check.level]}</span>
      <span className="min-w-0">
        <span className="text-fg">{check.title}</span>
        {check.detail ? <span className="block break-words text-xs text-fg-subtle">{check.detail}</span> : null}
      </span>
    </li>
  );
}

export interface ViewTab<T extends string> {
  id: T;
  label: string;
  tip?: string;
  /** The number of errors, shown in red when above zero. */
  badge?: number;
}

/** A report viewer's row of views; the arrow keys move between them. */
export function ViewTabs<T extends string>({
  label,
  views,
  view,
  onChange,
}: {
  label: string;
  views: ViewTab<T>[];
  view: T;
  onChange: (view: T) => void;
}) {
  return (
    <TabStrip label={label} value={view} onChange={onChange} className="mt-2 flex gap-1">
      {views.map((v) => (
        <Tab key={v.id} value={v.id} title={v.tip} look="view">
          {v.label}
          {v.badge ? (
            <span
              className="rounded-full bg-red-600 px-1.5 text-xs font-semibold text-white"
              aria-label={`${formatNumber(v.badge)} ${v.badge === 1 ? 'fout' : 'fouten'}`}
            >
              {formatNumber(v.badge)}
            </span>
          ) : null}
        </Tab>
      ))}
    </TabStrip>
  );
}
