// Events from the back end. The desktop transport calls window.__orvaldeDispatch; the loopback
// transport sends them over one server-sent event stream per page.
import { runningInShell, shellInfo } from './shell';

export type EventHandler<T> = (payload: T) => void;

const handlers = new Map<string, Set<EventHandler<unknown>>>();
let source: EventSource | null = null;

export function dispatchEvent(event: string, payload: unknown): void {
  for (const h of [...(handlers.get(event) ?? [])]) {
    try {
      h(payload);
    } catch (e) {
      console.error(`Fout in de afhandeling van ${event}`, e);
    }
  }
}

declare global {
  interface Window {
    __orvaldeDispatch?: (event: string, payload: unknown) => void;
  }
}

function connect(): void {
  if (typeof window === 'undefined' || !runningInShell()) return;
  window.__orvaldeDispatch = dispatchEvent;
  if (shellInfo()?.transport === 'loopback' && !source && typeof EventSource !== 'undefined') {
    source = new EventSource('/events');
    source.onmessage = (m: MessageEvent<string>) => {
      try {
        const data = JSON.parse(m.data) as { event: string; payload: unknown };
        dispatchEvent(data.event, data.payload);
      } catch {
        // A malformed message is dropped; the stream goes on.
      }
    };
  }
}

export async function listen<T>(event: string, handler: EventHandler<T>): Promise<() => void> {
  connect();
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(handler as EventHandler<unknown>);
  return () => {
    set?.delete(handler as EventHandler<unknown>);
  };
}

/** `listen` inside the desktop shell; in a plain browser no event comes, and stopping does nothing. */
export function listenInShell<T>(event: string, handler: EventHandler<T>): Promise<() => void> {
  return runningInShell() ? listen<T>(event, handler) : Promise.resolve(() => {});
}
