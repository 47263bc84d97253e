// What one data column shows for a document, from its recognised data.
import type { DataColumnId } from '../../model/displayPrefs';
import { formatDate, formatMoney } from '../../model/format';
import type { IndexedFields } from '../../model/contentIndex';

export interface CellView {
  text: string;
  title?: string;
  tone?: 'muted' | 'amber' | 'mono';
}

export const NOT_READ_TITLE = 'Nog niet gelezen';
export const STATEMENT_TITLE = 'Bankafschrift of betaaloverzicht (creditcard, PayPal, SumUp): geen factuur of bon';
export const INCONSISTENT_TITLE = 'Excl. btw + btw is niet gelijk aan het totaal; controleer de bedragen';
export const EMPTY_TITLE = 'Gelezen: geen tekst of gegevens gevonden';
export const GUESSED_TITLE = 'Geen totaalregel gevonden: het grootste bedrag';

export function dataCellView(column: DataColumnId, fields: IndexedFields | undefined, readable: boolean): CellView {
  if (!fields) return readable ? { text: '·', title: NOT_READ_TITLE, tone: 'muted' } : { text: '' };
  if (fields.empty) return { text: '', title: EMPTY_TITLE };
  if (fields.notInvoice === 'Bankafschrift') {
    return { text: column === 'relatie' ? 'Afschrift' : '', title: STATEMENT_TITLE, tone: 'muted' };
  }
  switch (column) {
    case 'relatie':
      return { text: fields.counterparty ?? '', title: fields.counterparty };
    case 'factuurdatum':
      return { text: fields.date ? formatDate(fields.date) : '' };
    case 'factuurnummer':
      return { text: fields.invoiceNumber ?? '', title: fields.invoiceNumber, tone: 'mono' };
    case 'totaal': {
      if (fields.total === undefined) return { text: '' };
      const text = formatMoney(fields.total, fields.currency);
      if (fields.notInvoice) return { text, title: `${fields.notInvoice}: telt niet mee in totalen`, tone: 'muted' };
      if (fields.figures !== undefined)
        return { text, title: `${fields.figures}; controleer de bedragen`, tone: 'amber' };
      if (fields.consistent === false) return { text, title: INCONSISTENT_TITLE, tone: 'amber' };
      if (fields.totalGuessed) return { text, title: GUESSED_TITLE, tone: 'muted' };
      return { text };
    }
    case 'btw':
      return fields.vat !== undefined && !fields.notInvoice
        ? { text: formatMoney(fields.vat, fields.currency) }
        : { text: '' };
  }
}
