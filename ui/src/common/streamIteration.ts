// The desktop window's engine (WebKitGTK 2.50) has ReadableStream but cannot iterate it with `for await`;
// the PDF renderer reads a page's text that way, so without this every PDF's text failed to read there.
// Installed only where the engine lacks it, with the standard behaviour: leaving the loop early cancels
// the stream unless `preventCancel` is asked.

type StreamIterator<T> = AsyncIterableIterator<T> & { return(value?: unknown): Promise<IteratorResult<T>> };

function values<T>(this: ReadableStream<T>, options?: { preventCancel?: boolean }): StreamIterator<T> {
  const reader = this.getReader();
  const preventCancel = Boolean(options?.preventCancel);
  let finished = false;
  const iterator: StreamIterator<T> = {
    async next() {
      if (finished) return { done: true, value: undefined };
      try {
        const step = await reader.read();
        if (step.done) {
          finished = true;
          reader.releaseLock();
          return { done: true, value: undefined };
        }
        return { done: false, value: step.value };
      } catch (e) {
        finished = true;
        reader.releaseLock();
        throw e;
      }
    },
    async return(value?: unknown) {
      if (!finished) {
        finished = true;
        if (!preventCancel) {
          const cancelled = reader.cancel(value);
          reader.releaseLock();
          await cancelled;
        } else {
          reader.releaseLock();
        }
      }
      return { done: true, value: value as T };
    },
    [Symbol.asyncIterator]() {
      return this;
    },
  };
  return iterator;
}

/** Makes ReadableStream iterable where the engine lacks it; true when it had to. */
export function installStreamIteration(stream: { prototype: object } | undefined = globalThis.ReadableStream): boolean {
  if (!stream) return false;
  const proto = stream.prototype as Record<PropertyKey, unknown>;
  if (typeof proto[Symbol.asyncIterator] === 'function') return false;
  const define = (key: PropertyKey, value: unknown) =>
    Object.defineProperty(proto, key, { value, writable: true, configurable: true });
  if (typeof proto.values !== 'function') define('values', values);
  define(Symbol.asyncIterator, proto.values);
  return true;
}

installStreamIteration();
