// The applications a file can be opened with, asked once per extension (per name without one) for the
// life of the page. A failed request is forgotten, so the next opening asks again.
import type { FileEntry } from '../model/fileEntry';
import type { OpenWithApp } from '../explorer/fs/types';

export function openWithKey(file: Pick<FileEntry, 'name' | 'extension'>): string {
  return file.extension ? `.${file.extension.toLowerCase()}` : file.name.toLowerCase();
}

export function createOpenWithCache(ask: (file: FileEntry) => Promise<OpenWithApp[]>) {
  const answers = new Map<string, Promise<OpenWithApp[]>>();
  return {
    /** The answered order is kept (the default first); a failure answers no applications. */
    apps(file: FileEntry): Promise<OpenWithApp[]> {
      const key = openWithKey(file);
      let answer = answers.get(key);
      if (!answer) {
        answer = ask(file);
        answers.set(key, answer);
        answer.catch(() => answers.delete(key));
      }
      // The menu then offers only the chooser; the failed answer is asked again next time.
      return answer.catch(() => []);
    },
  };
}

export type OpenWithCache = ReturnType<typeof createOpenWithCache>;
