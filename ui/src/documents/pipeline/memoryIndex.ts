// The recognised data of this window's readings, kept in memory so the data columns, the totals and
// the sorting use them at once. The content index of the search replaces it when it is provided.
import { createStore } from '../../common/store';
import type { FileEntry } from '../../model/fileEntry';
import type { ContentIndexView, DataKey, IndexedFields } from '../../model/contentIndex';
import { findAmounts } from '../../model/amountSyntax';
import { findIbans } from '../../model/iban';
import type { DocumentFields } from '../../model/documentFields';
import { figureProblem } from '../../model/figureCheck';

const MAX_AMOUNTS = 300;

/** The display form of a reading: its fields, plus the amounts and IBANs of its text. */
export function indexedFieldsOf(fields: DocumentFields | null, text: string | null): IndexedFields {
  const amounts = [...new Set(findAmounts(text ?? '').map(Math.abs))].slice(0, MAX_AMOUNTS);
  const ibans = [...new Set([...(fields?.iban ? [fields.iban] : []), ...findIbans(text ?? '')])];
  const out: IndexedFields = { currency: fields?.currency ?? 'EUR', ibans, amounts };
  if (!fields) {
    if (!text?.trim()) out.empty = true;
    return out;
  }
  if (fields.counterparty !== undefined) out.counterparty = fields.counterparty;
  if (fields.invoiceNumber !== undefined) out.invoiceNumber = fields.invoiceNumber;
  if (fields.documentDate !== undefined) out.date = fields.documentDate;
  if (fields.totalAmount !== undefined) out.total = fields.totalAmount;
  if (fields.payableAmount !== undefined) out.payable = fields.payableAmount;
  if (fields.amountExclVat !== undefined) out.excl = fields.amountExclVat;
  if (fields.vatAmount !== undefined) out.vat = fields.vatAmount;
  if (fields.amountsConsistent !== undefined) out.consistent = fields.amountsConsistent;
  if (fields.totalGuessed !== undefined) out.totalGuessed = fields.totalGuessed;
  const problem = figureProblem(fields);
  if (problem) out.figures = problem;
  const notInvoice = fields.isStatement ? 'Bankafschrift' : fields.notInvoice;
  if (notInvoice !== undefined) out.notInvoice = notInvoice;
  return out;
}

const dataKeys: Record<DataKey, keyof IndexedFields> = {
  relatie: 'counterparty',
  factuurdatum: 'date',
  factuurnummer: 'invoiceNumber',
  totaal: 'total',
  btw: 'vat',
};

export function memoryContentIndex(): ContentIndexView {
  // By path and modification time: a changed file is not read yet.
  const records = new Map<string, IndexedFields>();
  const version = createStore<number>({ initial: () => 0 });
  const keyOf = (entry: FileEntry) => `${entry.path}|${entry.modifiedAt}`;
  const lookup = (entry: FileEntry) => (entry.path ? records.get(keyOf(entry)) : undefined);
  return {
    dataValue(entry, key) {
      const value = lookup(entry)?.[dataKeys[key]];
      return typeof value === 'string' || typeof value === 'number' ? value : undefined;
    },
    indexedFields: lookup,
    load() {},
    version: version.get,
    subscribe: version.subscribe,
    moveIndexRecord(oldPath, newPath) {
      for (const [key, record] of [...records]) {
        if (!key.startsWith(`${oldPath}|`)) continue;
        records.delete(key);
        records.set(newPath + key.slice(oldPath.length), record);
      }
      version.set((v) => v + 1);
    },
    indexDocumentFields(entry, fields, text) {
      // A reading that found nothing counts as read too.
      if (!entry.path) return;
      records.set(keyOf(entry), indexedFieldsOf(fields, text));
      version.set((v) => v + 1);
    },
  };
}
