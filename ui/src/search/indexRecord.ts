// One document's recognised data as the content search keeps it: the fields the reading gave, and
// the amounts, IBANs, VAT numbers and words of its text, so a search never reads the file again.
import type { FileEntry } from '../model/fileEntry';
import type { IndexedFields } from '../model/contentIndex';
import { findAmounts } from '../model/amountSyntax';
import { findIbans } from '../model/iban';
import { findVatNumbers } from '../documents/recognition/vatNumbers';
import type { DocumentFields } from '../model/documentFields';
import { figureProblem } from '../model/figureCheck';

export const INDEX_VERSION = 5;
const MAX_AMOUNTS = 300;
const MAX_TEXT = 12_000;

export interface ContentIndexRecord {
  version: number;
  /** The display path in its own letter case. */
  path: string;
  modifiedAt: string;
  invoiceNumber?: string;
  counterparty?: string;
  currency?: string;
  date?: string;
  total?: number;
  excl?: number;
  vat?: number;
  payable?: number;
  amounts: number[];
  ibans: string[];
  vatIds: string[];
  reverseCharge?: true;
  intraCommunity?: true;
  totalGuessed?: true;
  consistent?: boolean;
  notInvoice?: string;
  /** The reading ended without fields or text. */
  empty?: true;
  /** Why the figures cannot all be right. */
  figures?: string;
  text: string;
}

const distinct = <T>(values: Iterable<T>): T[] => [...new Set(values)];

export function buildIndexRecord(
  entry: Pick<FileEntry, 'modifiedAt'> & { path: string },
  fields: DocumentFields | null,
  text: string | null,
): ContentIndexRecord {
  const f: Partial<DocumentFields> = fields ?? {};
  const body = text ?? '';
  const record: ContentIndexRecord = {
    version: INDEX_VERSION,
    path: entry.path,
    modifiedAt: entry.modifiedAt,
    amounts: distinct(findAmounts(body).map(Math.abs)).slice(0, MAX_AMOUNTS),
    ibans: distinct([...(f.iban ? [f.iban] : []), ...findIbans(body)]),
    vatIds: distinct([
      ...[f.vatNumber, f.customerVatNumber].filter((v): v is string => !!v),
      ...findVatNumbers(body.split('\n')).map((v) => v.id),
    ]),
    text: body.replace(/\s+/g, ' ').toLowerCase().slice(0, MAX_TEXT),
  };
  if (f.invoiceNumber !== undefined) record.invoiceNumber = f.invoiceNumber;
  if (f.counterparty !== undefined) record.counterparty = f.counterparty;
  if (f.currency !== undefined) record.currency = f.currency;
  if (f.documentDate !== undefined) record.date = f.documentDate;
  if (f.totalAmount !== undefined) record.total = f.totalAmount;
  if (f.amountExclVat !== undefined) record.excl = f.amountExclVat;
  if (f.vatAmount !== undefined) record.vat = f.vatAmount;
  if (f.payableAmount !== undefined) record.payable = f.payableAmount;
  if (f.reverseCharge === true) record.reverseCharge = true;
  if (f.intraCommunity === true) record.intraCommunity = true;
  if (f.totalGuessed === true) record.totalGuessed = true;
  if (f.amountsConsistent !== undefined) record.consistent = f.amountsConsistent;
  const notInvoice = f.isStatement ? 'Bankafschrift' : f.notInvoice;
  if (notInvoice !== undefined) record.notInvoice = notInvoice;
  if (!fields && !body.trim()) record.empty = true;
  const problem = fields ? figureProblem(fields) : null;
  if (problem) record.figures = problem;
  return record;
}

/** What the data columns and sorting show of a record. */
export function fieldsOfRecord(r: ContentIndexRecord): IndexedFields {
  const out: IndexedFields = { currency: r.currency ?? 'EUR', ibans: r.ibans, amounts: r.amounts };
  if (r.counterparty !== undefined) out.counterparty = r.counterparty;
  if (r.invoiceNumber !== undefined) out.invoiceNumber = r.invoiceNumber;
  if (r.date !== undefined) out.date = r.date;
  if (r.total !== undefined) out.total = r.total;
  if (r.payable !== undefined) out.payable = r.payable;
  if (r.excl !== undefined) out.excl = r.excl;
  if (r.vat !== undefined) out.vat = r.vat;
  if (r.consistent !== undefined) out.consistent = r.consistent;
  if (r.totalGuessed) out.totalGuessed = true;
  if (r.notInvoice !== undefined) out.notInvoice = r.notInvoice;
  if (r.empty) out.empty = true;
  if (r.figures !== undefined) out.figures = r.figures;
  return out;
}
