// The Dutch taxonomy's label tables: JSON files in ./nt (made by scripts/xbrl-labels.py from the published
// label linkbases), merged and loaded once on first use. None ship with the program; without them labels
// come from the report's own taxonomy or are made from the concept name.
import type { NtTables } from './model';

const TABLE_FILES = import.meta.glob<NtTables>('./nt/*.json', { import: 'default' });

let loaded: Promise<NtTables> | null = null;

export function loadNtTables(): Promise<NtTables> {
  loaded ??= (async () => {
    const tables: NtTables = {};
    for (const load of Object.values(TABLE_FILES)) Object.assign(tables, await load());
    return tables;
  })().catch(() => {
    // Labels then come from the concept names; the tables are tried again next time.
    loaded = null;
    return {};
  });
  return loaded;
}
