// Where the content index persists: the page's IndexedDB, database "orvalde", store "zoekindex".
import type { ContentIndexRecord } from './indexRecord';

export interface IndexStorage {
  getAll(): Promise<ContentIndexRecord[]>;
  put(record: ContentIndexRecord): Promise<void>;
  /** Deletes the record stored under `storedPath` and puts `record`, in one transaction. */
  move(storedPath: string, record: ContentIndexRecord): Promise<void>;
  remove(storedPaths: readonly string[]): Promise<void>;
}

const DB_NAME = 'orvalde';
const STORE = 'zoekindex';

function result<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function finished(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
  });
}

function wrap(db: IDBDatabase): IndexStorage {
  const write = (work: (store: IDBObjectStore) => void): Promise<void> => {
    const tx = db.transaction(STORE, 'readwrite');
    work(tx.objectStore(STORE));
    return finished(tx);
  };
  return {
    getAll: () =>
      result(db.transaction(STORE, 'readonly').objectStore(STORE).getAll() as IDBRequest<ContentIndexRecord[]>),
    put: (record) => write((s) => s.put(record)),
    move: (storedPath, record) =>
      write((s) => {
        s.delete(storedPath);
        s.put(record);
      }),
    remove: (storedPaths) => write((s) => storedPaths.forEach((p) => s.delete(p))),
  };
}

/** The database, or null when the web view refuses or lacks IndexedDB: the index then lives in memory. */
/** Null where the browser gives no database: the index then lives in memory. */
export function openIndexStorage(factory: IDBFactory | undefined = globalThis.indexedDB): Promise<IndexStorage | null> {
  return new Promise((resolve) => {
    try {
      if (!factory) return resolve(null);
      const req = factory.open(DB_NAME, 1);
      req.onupgradeneeded = () => {
        if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE, { keyPath: 'path' });
      };
      req.onsuccess = () => resolve(wrap(req.result));
      req.onerror = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
}
