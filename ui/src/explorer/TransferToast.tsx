// The progress of a running copy or move, shown once it has run for 400 ms without a break.
import { useEffect, useRef, useState } from 'react';
import { Copy, FolderInput } from 'lucide-react';
import type { TransferProgress } from '../platform/hostEvents';
import { useHostEvent, type Subscribe } from '../platform/useHostEvent';

export const TRANSFER_TOAST_DELAY = 400;

/** Whole percent of the work done, at most 100; null while the total is unknown. */
export function transferPercent(p: Pick<TransferProgress, 'done' | 'total'>): number | null {
  if (p.total <= 0) return null;
  return Math.min(100, Math.round((p.done / p.total) * 100));
}

/**
 * Follows the progress events: the latest active one, shown after the delay; an inactive one clears.
 * `subscribe` gives the events to the callback and answers how to stop.
 */
export function TransferToast({ subscribe }: { subscribe: Subscribe<TransferProgress> }) {
  const [progress, setProgress] = useState<TransferProgress | null>(null);
  const [visible, setVisible] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clear = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };

  useHostEvent(subscribe, (p) => {
    if (!p.active) {
      clear();
      setProgress(null);
      setVisible(false);
      return;
    }
    setProgress(p);
    if (!timer.current) timer.current = setTimeout(() => setVisible(true), TRANSFER_TOAST_DELAY);
  });
  useEffect(() => clear, [subscribe]);

  if (!visible || !progress) return null;
  const percent = transferPercent(progress);
  const name = progress.moving ? 'Verplaatsen' : 'Kopiëren';
  const Icon = progress.moving ? FolderInput : Copy;
  return (
    <div
      role="progressbar"
      aria-label={name}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent ?? undefined}
      className="glass pointer-events-none fixed bottom-12 left-1/2 z-[1001] w-72 -translate-x-1/2 rounded-xl border border-line px-3.5 py-2.5 shadow-floating"
    >
      <div className="flex items-center gap-2 text-sm">
        <Icon aria-hidden className="size-4 shrink-0 text-accent" />
        <span className="flex-1 font-medium">{name}...</span>
        {percent !== null ? <span className="tabular-nums text-fg-muted">{percent}%</span> : null}
      </div>
      <div className="mt-2 h-1 overflow-hidden rounded-full bg-surface-3">
        {percent !== null ? (
          <div
            className="h-full rounded-full bg-accent transition-[width] duration-150"
            style={{ width: `${percent}%` }}
          />
        ) : (
          <div className="h-full w-1/3 animate-indeterminate rounded-full bg-accent" />
        )}
      </div>
    </div>
  );
}
