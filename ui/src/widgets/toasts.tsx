import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { CircleCheck, Info, TriangleAlert } from 'lucide-react';
import { DEFAULT_TOAST_DURATION, pushToast, type Toast, type ToastInput } from './toastList';

export type ShowToast = (input: ToastInput) => void;

const ToastContext = createContext<ShowToast>(() => {});

/** Outside a provider this does nothing. */
export function useToast(): ShowToast {
  return useContext(ToastContext);
}

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const nextId = useRef(1);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);

  const show = useCallback<ShowToast>((input) => {
    const id = nextId.current++;
    setToasts((list) => pushToast(list, id, input));
    // Each toast removes only itself; one pushed out earlier finds nothing to remove.
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((list) => list.filter((t) => t.id !== id));
    }, input.duration ?? DEFAULT_TOAST_DURATION);
    timers.current.add(timer);
  }, []);

  return (
    <ToastContext.Provider value={show}>
      {children}
      <ToastStack toasts={toasts} />
    </ToastContext.Provider>
  );
}

const toneIcon = {
  success: <CircleCheck aria-hidden className="size-4 shrink-0 text-emerald-600 dark:text-emerald-400" />,
  info: <Info aria-hidden className="size-4 shrink-0 text-accent" />,
  error: <TriangleAlert aria-hidden className="size-4 shrink-0 text-red-600 dark:text-red-400" />,
};

export function ToastStack({ toasts }: { toasts: readonly Toast[] }) {
  // Above every dialog layer: a toast answering an action inside a dialog must be seen; clicks pass through it.
  return (
    <div
      aria-live="polite"
      className="pointer-events-none fixed inset-x-0 bottom-12 z-[1200] flex flex-col items-center gap-2 px-4"
    >
      {toasts.map((t) => (
        <div
          key={t.id}
          role="status"
          data-tone={t.tone}
          className="glass pointer-events-none flex w-max max-w-md animate-toast-in items-start gap-2.5 rounded-xl border border-line px-3.5 py-2.5 shadow-floating"
        >
          <span className="mt-px">{toneIcon[t.tone]}</span>
          <div className="min-w-0">
            <div className="font-medium">{t.message}</div>
            {t.detail ? <div className="truncate font-mono text-2xs text-fg-muted">{t.detail}</div> : null}
          </div>
        </div>
      ))}
    </div>
  );
}
