export type ToastTone = 'success' | 'info' | 'error';

export interface ToastInput {
  message: string;
  detail?: string;
  tone?: ToastTone;
  duration?: number;
}

export interface Toast {
  id: number;
  message: string;
  detail?: string;
  tone: ToastTone;
  duration: number;
}

export const DEFAULT_TOAST_DURATION = 2600;

/** The newest toast and the two before it. */
export function pushToast(list: readonly Toast[], id: number, input: ToastInput): Toast[] {
  const toast: Toast = {
    id,
    message: input.message,
    detail: input.detail,
    tone: input.tone ?? 'success',
    duration: input.duration ?? DEFAULT_TOAST_DURATION,
  };
  return [...list.slice(-2), toast];
}
