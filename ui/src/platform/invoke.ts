// Calls a back-end command by its name in the command table (`commandTable.ts`, made from the back end's own),
// with the arguments the table gives it. Arguments go as a JSON object; raw bytes go as the body with their
// parameters in request headers. A failure rejects with a `CommandError` whose message is the back end's
// (Dutch) text.
import type { CommandArgs, CommandName, RawBody } from './commandTable';
import { errorText } from '../common/errors';
import { readItems, type AfterBatch, type ConvertItems } from './jsonStream';

export type { CommandArgs, CommandName, RawBody } from './commandTable';

/**
 * What each command answers. The subsystem that calls a command declares its answer beside the type it reads
 * it into: `declare module '../platform/invoke' { interface CommandAnswers { archive_info: ArchiveInfo } }`.
 */
export interface CommandAnswers {
  'plugin:app|version': string;
  'plugin:app|name': string;
  'plugin:app|identifier': string;
  'plugin:app|installer_type': string;
}

/** Fails the type check while a command of the table has no declared answer; the error names it. */
type AnswerForEvery<Missing extends never> = Missing;
export type EveryCommandAnswered = AnswerForEvery<Exclude<CommandName, keyof CommandAnswers>>;

export type AnswerOf<C extends CommandName> = C extends keyof CommandAnswers ? CommandAnswers[C] : never;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** A command's arguments, left out when it takes none (or only ones that may be missing). */
export type ArgsOf<C extends CommandName> =
  Record<string, never> extends CommandArgs[C] ? [args?: CommandArgs[C]] : [args: CommandArgs[C]];

/** A command layer as the adapters take it: the host's `invoke`, or a fake in tests. */
export type Invoke = <C extends CommandName>(command: C, ...args: ArgsOf<C>) => Promise<AnswerOf<C>>;

/** A rejected command. `message` is the back end's text: a Dutch sentence, or a token such as "wachtwoord:nodig". */
export class CommandError extends Error {
  readonly command: string;

  constructor(command: string, message: string) {
    super(message);
    this.name = 'CommandError';
    this.command = command;
  }
}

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

/** A command the page's first script sent before this code loaded (`early-listing.js`). */
interface EarlyAnswer {
  command: string;
  body: string;
  answer: Promise<Response>;
}

/**
 * The early answer when the first call of its command has exactly its body. That first call ends it either
 * way: taken later, after the user went elsewhere, it would show the folder as it was at start-up.
 */
function takeEarlyAnswer(command: string, body: BodyInit): Promise<Response> | null {
  const holder = globalThis as { odEarlyAnswer?: EarlyAnswer };
  const early = holder.odEarlyAnswer;
  if (!early || early.command !== command) return null;
  delete holder.odEarlyAnswer;
  if (early.body === body) return early.answer;
  // Dropped unread, so the back end stops reading that folder for nobody.
  early.answer.then((r) => r.body?.cancel()).catch(() => {});
  return null;
}

function isBytes(a: unknown): a is RawBody {
  return a instanceof ArrayBuffer || a instanceof Uint8Array;
}

/** Sends the command; resolves with the answer when the back end accepted it, else rejects with its text. */
async function post(command: string, args?: object, options?: InvokeOptions): Promise<Response> {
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
    response = await (takeEarlyAnswer(command, body) ??
      fetchImpl(`/ipc/${encodeURIComponent(command)}`, { method: 'POST', headers, body }));
  } catch (e) {
    throw new CommandError(command, `Geen verbinding met Orvalde (${errorText(e)})`);
  }
  if (response.ok) return response;
  const type = response.headers.get('content-type') ?? '';
  if (type.startsWith('application/json')) {
    const text: unknown = await response.json().catch(() => null);
    if (typeof text === 'string') throw new CommandError(command, text);
  }
  throw new CommandError(command, `Opdracht ${command} mislukt (${response.status})`);
}

export function invoke<C extends CommandName>(command: C, ...args: ArgsOf<C>): Promise<AnswerOf<C>>;
/** With request headers: the parameters of a raw body. */
export function invoke<C extends CommandName>(
  command: C,
  args: CommandArgs[C],
  options: InvokeOptions | undefined,
): Promise<AnswerOf<C>>;
export async function invoke<C extends CommandName>(
  command: C,
  args?: CommandArgs[C],
  options?: InvokeOptions,
): Promise<AnswerOf<C>> {
  const response = await post(command, args, options);
  const type = response.headers.get('content-type') ?? '';
  if (type.startsWith('application/octet-stream')) return (await response.arrayBuffer()) as AnswerOf<C>;
  return (await response.json()) as AnswerOf<C>;
}

/** The commands whose answer holds one long array: listings and search hits. */
export type ItemsCommand = 'list_dir' | 'search_files';

/** `invokeItems` as the adapters take it, or a fake in tests. */
export type InvokeItems = <T extends object, C extends ItemsCommand = ItemsCommand>(
  command: C,
  args: CommandArgs[C],
  key: string,
  convert: ConvertItems<T>,
  afterBatch?: AfterBatch,
) => Promise<T>;

/**
 * For an answer object with one long array under `key`: the array's items are parsed and converted in
 * batches while the answer arrives, so little is left to do after its last byte.
 */
export async function invokeItems<T extends object, C extends ItemsCommand = ItemsCommand>(
  command: C,
  args: CommandArgs[C],
  key: string,
  convert: ConvertItems<T>,
  afterBatch?: AfterBatch,
): Promise<T> {
  const response = await post(command, args);
  if (response.body) return readItems<T>(response.body, key, convert, afterBatch);
  const whole = (await response.json()) as Record<string, unknown>;
  if (Array.isArray(whole[key])) whole[key] = convert(whole[key], whole as Partial<T>);
  return whole as T;
}
