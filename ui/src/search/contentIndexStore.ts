// The content index: one record per document read, in memory for the page and in IndexedDB across
// starts. A record counts only while the file's modification time is the one it was read at.
import type { FileEntry } from '../model/fileEntry';
import type { ContentIndexView, DataKey, IndexedFields } from '../model/contentIndex';
import { demoDocumentFields, type DemoExtracted, type DocumentFields } from '../model/documentFields';
import { buildIndexRecord, fieldsOfRecord, INDEX_VERSION, type ContentIndexRecord } from './indexRecord';
import type { IndexStorage } from './indexStorage';

export interface IndexDeps {
  openStorage: () => Promise<IndexStorage | null>;
  /** Windows paths ignore letter case; POSIX paths are distinct names ("Factuur.pdf", "factuur.pdf"). */
  caseInsensitive: () => boolean;
  separator: () => string;
}

const DATA_FIELDS: Record<DataKey, keyof IndexedFields> = {
  relatie: 'counterparty',
  factuurdatum: 'date',
  factuurnummer: 'invoiceNumber',
  totaal: 'total',
  btw: 'vat',
};

/** The record the demo's generated data gives a demo file; none for other files. */
export function demoRecord(entry: FileEntry): ContentIndexRecord | undefined {
  if (entry.path || entry.extracted == null || typeof entry.extracted !== 'object') return undefined;
  const extracted = entry.extracted as DemoExtracted;
  const fields = demoDocumentFields(entry, extracted);
  const record = buildIndexRecord({ path: entry.id, modifiedAt: entry.modifiedAt }, fields, null);
  if (!fields.isStatement) {
    const lines = extracted.lines ?? [];
    // The amounts a reading would find on the paper: the totals, then each line's amount.
    const lineAmounts = lines.map((l) =>
      typeof l.quantity === 'number' && typeof l.unitPrice === 'number'
        ? Math.round(l.quantity * l.unitPrice * 100) / 100
        : undefined,
    );
    record.amounts = [fields.totalAmount, fields.amountExclVat, fields.vatAmount, ...lineAmounts].filter(
      (v): v is number => typeof v === 'number',
    );
    record.text = [extracted.counterparty, extracted.invoiceNumber, ...lines.map((l) => l.description)]
      .filter(Boolean)
      .join(' ')
      .toLowerCase();
  }
  return record;
}

export class ContentIndex implements ContentIndexView {
  private map = new Map<string, ContentIndexRecord>();
  private loading: Promise<Map<string, ContentIndexRecord>> | null = null;
  private loaded = false;
  private storage: Promise<IndexStorage | null> | null = null;
  private counter = 0;
  private listeners = new Set<() => void>();

  constructor(private deps: IndexDeps) {}

  private key(path: string): string {
    return this.deps.caseInsensitive() ? path.toLowerCase() : path;
  }

  private store(): Promise<IndexStorage | null> {
    // Without storage the index lives in memory: documents are read again in the next session.
    this.storage ??= this.deps.openStorage().catch(() => null);
    return this.storage;
  }

  /** A failed write leaves the index in memory; the page works on without it. */
  private persist(work: (s: IndexStorage) => Promise<void>): void {
    void this.store()
      .then((s) => s && work(s))
      .catch(() => {});
  }

  private changed(): void {
    this.counter++;
    for (const l of [...this.listeners]) l();
  }

  loadIndex = (): Promise<Map<string, ContentIndexRecord>> => {
    this.loading ??= (async () => {
      const stored = await this.store()
        .then((s) => (s ? s.getAll() : []))
        .catch(() => [] as ContentIndexRecord[]);
      for (const r of stored) {
        // Written meanwhile beats what was stored.
        const k = this.key(r.path);
        if (!this.map.has(k)) this.map.set(k, r);
      }
      this.loaded = true;
      this.changed();
      return this.map;
    })();
    return this.loading;
  };

  load = (): void => void this.loadIndex();
  version = (): number => this.counter;
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  recordFor = (entry: Pick<FileEntry, 'path' | 'modifiedAt'>): ContentIndexRecord | undefined => {
    if (!entry.path) return undefined;
    const r = this.map.get(this.key(entry.path));
    return r && r.version === INDEX_VERSION && r.modifiedAt === entry.modifiedAt ? r : undefined;
  };

  /** A reading that found nothing is kept too: the file counts as read until it changes. */
  writeIndexRecord = (entry: FileEntry, fields: DocumentFields | null, text: string | null): void => {
    if (!entry.path) return;
    const record = buildIndexRecord({ path: entry.path, modifiedAt: entry.modifiedAt }, fields, text);
    const k = this.key(record.path);
    if (this.loaded) {
      this.map.set(k, record);
      this.changed();
    } else {
      void this.loadIndex().then(() => {
        this.map.set(k, record);
        this.changed();
      });
    }
    this.persist((s) => s.put(record));
  };

  indexDocumentFields = (entry: FileEntry, fields: DocumentFields | null, text: string | null): void =>
    this.writeIndexRecord(entry, fields, text);

  /** After a rename or move; the records of files below a moved folder move with it. */
  moveIndexRecord = (oldPath: string, newPath: string): void => {
    void this.loadIndex().then(() => {
      const sep = this.deps.separator();
      const oldKey = this.key(oldPath);
      const below = this.key(oldPath.endsWith(sep) ? oldPath : oldPath + sep);
      const moved: [ContentIndexRecord, ContentIndexRecord][] = [];
      for (const [k, r] of this.map) {
        if (k === oldKey) moved.push([r, { ...r, path: newPath }]);
        else if (k.startsWith(below)) moved.push([r, { ...r, path: newPath + r.path.slice(oldPath.length) }]);
      }
      if (moved.length === 0) return;
      for (const [from, to] of moved) {
        this.map.delete(this.key(from.path));
        this.map.set(this.key(to.path), to);
        this.persist((s) => s.move(from.path, to));
      }
      this.changed();
    });
  };

  /** After a delete: a removed file's amounts, IBANs and text do not stay behind. */
  removeIndexRecords = (paths: readonly string[]): void => {
    void this.loadIndex().then(() => {
      const sep = this.deps.separator();
      const gone: string[] = [];
      for (const path of paths) {
        const exact = this.key(path);
        const below = this.key(path.endsWith(sep) ? path : path + sep);
        for (const [k, r] of this.map) {
          if (k === exact || k.startsWith(below)) {
            this.map.delete(k);
            gone.push(r.path);
          }
        }
      }
      if (gone.length === 0) return;
      this.persist((s) => s.remove(gone));
      this.changed();
    });
  };

  indexedFields = (entry: FileEntry): IndexedFields | undefined => {
    const r = entry.path ? this.recordFor(entry) : demoRecord(entry);
    return r && fieldsOfRecord(r);
  };

  dataValue = (entry: FileEntry, key: DataKey): string | number | null | undefined => {
    const value = this.indexedFields(entry)?.[DATA_FIELDS[key]];
    return typeof value === 'string' || typeof value === 'number' ? value : undefined;
  };
}
