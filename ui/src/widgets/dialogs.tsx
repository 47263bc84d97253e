// The window's one open dialog. Each part of the window gives its dialogs at start-up under a key;
// anything opens one by its key with a request, and the window's host draws the one that is open.
import { Suspense, useSyncExternalStore, type ComponentType } from 'react';
import { createStore } from '../common/store';

export interface DialogProps<R> {
  request: R;
  /** Closes the dialog; the host then gives the keyboard back to the window. */
  onClose: () => void;
}

/** A dialog's name; the type says what request it takes. */
export interface DialogKey<R> {
  readonly name: string;
  /** Never set: it carries the request's type. */
  readonly request?: R;
}

export const dialogKey = <R = void,>(name: string): DialogKey<R> => ({ name });

type Drawn = ComponentType<DialogProps<unknown>>;

const components = new Map<string, Drawn>();
const open = createStore<{ name: string; request: unknown } | null>({ initial: () => null });

export function registerDialog<R>(key: DialogKey<R>, component: ComponentType<DialogProps<R>>): void {
  components.set(key.name, component as Drawn);
}

/** Opens the dialog, closing any other. */
export function openDialog<R>(key: DialogKey<R>, request: R): void {
  open.set({ name: key.name, request });
}

export function closeDialog(): void {
  open.set(null);
}

/** The request of the dialog when it is the open one, else null. */
export function useDialogRequest<R>(key: DialogKey<R>): R | null {
  const current = useSyncExternalStore(open.subscribe, open.get, open.get);
  return current?.name === key.name ? (current.request as R) : null;
}

export function useDialogOpen(): boolean {
  return useSyncExternalStore(open.subscribe, open.get, open.get) !== null;
}

/** Draws the open dialog. */
export function DialogHost() {
  const current = useSyncExternalStore(open.subscribe, open.get, open.get);
  const Dialog = current ? components.get(current.name) : undefined;
  if (!current || !Dialog) return null;
  // A dialog that closes after another opened leaves the other open.
  const close = () => {
    if (open.get() === current) closeDialog();
  };
  return (
    <Suspense fallback={null}>
      <Dialog key={current.name} request={current.request} onClose={close} />
    </Suspense>
  );
}

/** Forgets the open dialog and the given ones. For tests. */
export function resetDialogsForTests(): void {
  open.reset();
  components.clear();
}
