// Calls a back-end command. Arguments go as a JSON object; raw bytes go as the body with their
// parameters in request headers. A failure rejects with the back end's (Dutch) error text.
import { readItems, type ConvertItems } from './jsonStream';

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** A command layer as the adapters take it: `invoke` with JSON arguments, or a fake in tests. */
export type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

type Fetch = typeof fetch;
let fetchImpl: Fetch = (...args) => fetch(...args);

/** Tests replace the transport. */
export function setFetchForTests(f: Fetch): void {
  fetchImpl = f;
}

/** The transport's fetch, shared with file reads so tests replace both at once. */
export function hostFetch(input: string, init?: RequestInit): Promise<Response> {
  return fetchImpl(input, init);
}

function isBytes(a: InvokeArgs | undefined): a is ArrayBuffer | Uint8Array {
  return a instanceof ArrayBuffer || a instanceof Uint8Array;
}

/** Sends the command; resolves with the answer when the back end accepted it, else rejects with its text. */
async function post(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<Response> {
  const headers: Record<string, string> = { ...(options?.headers ?? {}) };
  let body: BodyInit;
  if (isBytes(args)) {
    headers['content-type'] = 'application/octet-stream';
    body = args instanceof Uint8Array ? new Uint8Array(args) : args;
  } else {
    headers['content-type'] = 'application/json';
    body = JSON.stringify(args ?? {});
  }
  let response: Response;
  try {
    response = await fetchImpl(`/ipc/${encodeURIComponent(command)}`, { method: 'POST', headers, body });
  } catch (e) {
    throw `Geen verbinding met Orvalde (${e instanceof Error ? e.message : String(e)})`;
  }
  if (response.ok) return response;
  const type = response.headers.get('content-type') ?? '';
  if (type.startsWith('application/json')) {
    const text: unknown = await response.json().catch(() => null);
    if (typeof text === 'string') throw text;
  }
  throw `Opdracht ${command} mislukt (${response.status})`;
}

export async function invoke<T = unknown>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const response = await post(command, args, options);
  const type = response.headers.get('content-type') ?? '';
  if (type.startsWith('application/octet-stream')) return (await response.arrayBuffer()) as T;
  return (await response.json()) as T;
}

/**
 * For an answer object with one long array under `key`: the array's items are parsed and converted in
 * batches while the answer arrives, so little is left to do after its last byte.
 */
export async function invokeItems<T extends object>(
  command: string,
  args: Record<string, unknown>,
  key: string,
  convert: ConvertItems<T>,
): Promise<T> {
  const response = await post(command, args);
  if (response.body) return readItems<T>(response.body, key, convert);
  const whole = (await response.json()) as Record<string, unknown>;
  if (Array.isArray(whole[key])) whole[key] = convert(whole[key], whole as Partial<T>);
  return whole as T;
}
