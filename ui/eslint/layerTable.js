// The interface's layers: the folders of src/ and what each may import besides itself. As in the back end's
// check, a folder that is not in this table fails the lint until it is placed.

/** The subsystems: they import only the layers below them, and each other only where `subsystemImports` says why. */
export const subsystems = [
  'explorer',
  'documents',
  'archives',
  'bookkeeping',
  'vat',
  'rates',
  'search',
  'manual',
  'update',
];

const base = ['common', 'platform', 'model', 'widgets', 'commands'];

/** From the bottom up; `folders` share a rank, `may` lists what they may import. The entry modules sit in '.'. */
export const layers = [
  { folders: ['common'], may: [] },
  { folders: ['platform'], may: ['common'] },
  { folders: ['model'], may: ['common', 'platform'] },
  { folders: ['widgets'], may: ['common', 'platform', 'model'] },
  { folders: ['commands'], may: ['common', 'platform', 'model', 'widgets'] },
  { folders: subsystems, may: base },
  // The browser demo draws its administration with the readers and writers of the subsystems.
  { folders: ['demo'], may: [...base, 'bookkeeping', 'documents', 'explorer'] },
  // The window: the settings dialog gathers the subsystems' settings; the shell lays out and wires everything.
  { folders: ['settings'], may: [...base, ...subsystems] },
  { folders: ['shell'], may: [...base, ...subsystems, 'settings', 'demo'] },
  { folders: ['.'], may: [...base, ...subsystems, 'settings', 'demo', 'shell'] },
];

/** The imports between subsystems that stay, each with its reason. */
export const subsystemImports = [
  {
    from: 'bookkeeping',
    to: 'documents',
    reason:
      "the bank and auditfile views show their fields with the data panel's rows and check VAT numbers as the reader does; its previews and XAF converter take the documents' contracts",
  },
  {
    from: 'vat',
    to: 'documents',
    reason:
      'the VAT totals and the check form read documents through the field pipeline and show them in the preview frame',
  },
  { from: 'search', to: 'documents', reason: 'the index finds VAT numbers in a text as the document reader does' },
  {
    from: 'search',
    to: 'explorer',
    reason: "a test holds a search's sums beside the selection total's, so both count the same documents",
  },
  {
    from: 'documents',
    to: 'rates',
    reason: "the data panel shows amounts in euros at the day's rate, and the quick tools hold the currency converter",
  },
];

/** The table the lint and the figures read. */
export const layerTable = { layers, subsystems, subsystemImports };

/** The layer of a folder, or undefined for a folder that has no place yet. */
export function layerOf(table, folder) {
  const rank = table.layers.findIndex((l) => l.folders.includes(folder));
  return rank < 0 ? undefined : { rank, may: table.layers[rank].may };
}

/** Whether `from` may import `to`, and the reason when it is one of the listed subsystem imports. */
export function importAllowed(table, from, to) {
  if (from === to) return { allowed: true };
  if (layerOf(table, from)?.may.includes(to)) return { allowed: true };
  const listed = table.subsystemImports.find((p) => p.from === from && p.to === to);
  return listed ? { allowed: true, reason: listed.reason } : { allowed: false };
}
