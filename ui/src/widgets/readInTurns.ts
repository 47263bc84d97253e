// Reads a list with a few loops sharing one position; a stop lets the running reads finish and
// starts no new ones.
export interface ReadRun {
  stop(): void;
  done: Promise<void>;
}

export function readInTurns<T>(
  items: readonly T[],
  read: (item: T) => Promise<unknown>,
  onFinished: (count: number) => void,
  loops = 3,
): ReadRun {
  let next = 0;
  let finished = 0;
  let stopped = false;
  const loop = async () => {
    while (!stopped && next < items.length) {
      const item = items[next++];
      try {
        await read(item);
      } catch {
        // One unreadable document does not stop the others.
      }
      onFinished(++finished);
    }
  };
  const done = Promise.all(Array.from({ length: loops }, loop)).then(() => {});
  return { stop: () => (stopped = true), done };
}
