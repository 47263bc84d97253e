// The supplier's and the customer's blocks: the lines under a party label
// ("Factuuradres", "Bill to", "Rechnungsempfänger", "Lieferant", "From"),
// limited to the label's column when blocks stand side by side.

import { type Cell, cellsOf } from './layout';

export type Party = 'customer' | 'supplier';

const CUSTOMER_LABEL_RE =
  /^(?:(factuuradres|afleveradres|leveradres|bill(?:ed)?\s*to|invoice\s*to|ship\s*to|sold\s*to|deliver\s*to|klant(?:gegevens)?|debiteur|aan|t\.?\s?a\.?\s?v\.?|ter attentie van|customer|client|uw\s+gegevens|verzekeringnemer|guest|gast|polishouder|factuur\s+aan|rechnungsempf[äa]nger|rechnungsadresse|lieferadresse|lieferanschrift|warenempf[äa]nger|empf[äa]nger|k[äa]ufer|kunde|auftraggeber|buyer|recipient|purchaser|destinataire|adresse\s+de\s+(?:facturation|livraison)|factur[ée]\s+[àa]|livr[ée]\s+[àa]|acheteur|nabywca|odbiorca|kupuj[ąa]cy|p[łl]atnik|k[öo]pare)\b\s*:?|naam\s*:?\s|to\s*(?::|$))/i;
// "Van", "From" and the English role words also open sentences or item lines: as labels they
// stand alone or take a colon.
const SUPPLIER_LABEL_RE =
  /^(?:(?:leverancier|verkoper|afzender|seller|supplier|vendor|leistungserbringer|dienstleister|prestataire|sold\s+by|verkauft\s+von|vendu\s+par|verkocht\s+door|lieferant|verk[äa]ufer|rechnungssteller|rechnungsersteller|absender|fournisseur|vendeur|[ée]metteur|sprzedawca|wystawca|s[äa]ljare|leverant[øo]r)\b\s*:?|(?:van|from|freelancer|contractor|(?:service\s+)?provider)\s*(?::|$))/i;
// "t.a.v. J. Jansen" follows the company it is addressed to.
const ATTENTION_RE = /^(?:t\.?\s?a\.?\s?v\.?|attn\.?|attention|z\.\s?hd\.?|zu\s+h[äa]nden|[àa]\s+l['’]attention)\b/i;

interface Region {
  party: Party;
  from: number;
  to: number;
  colStart: number;
  colEnd: number;
}

export interface PartyBlocks {
  /** The party whose block holds the text at this line and column, if any. */
  partyAt(line: number, column: number): Party | undefined;
  /** The cells of the blocks of a party, in reading order; `label` is the length of the label a cell starts with. */
  cellsOf(party: Party): { line: number; cell: Cell; label: number }[];
}

const LINES_BELOW = 3;
const MORE_LINES = 5;
const ADDRESS_LIKE_RE =
  /\b\d{4}\s?[A-Z]{2}\b|\b\d{5}\b|\b\d{2}-\d{3}\b|straat|weg\b|laan\b|str\.|stra(?:ß|ss)e|street|road|avenue|\brue\b|chemin|\bquai\b|\bul\.|netherlands|nederland|deutschland|germany|france|belgi|united|polska|\b(?:vat|btw|ust|tva|nip|kvk|tel|fax|e-?mail)\b|@|postbus|p\.o\.\s?box/i;
const MAX_LABEL_CELL = 45;

function regionOf(
  lines: readonly string[],
  cellRows: readonly Cell[][],
  row: number,
  at: number,
  party: Party,
  labelLength: number,
  spaced: boolean,
): Region {
  const cells = cellRows[row];
  const cell = cells[at];
  const labelOnly = cell.text.length <= labelLength + 1;
  // "Klant:      Jansen BV": the next cell close by is the label's value, not another block.
  let next = at + 1;
  if (labelOnly && next < cells.length && cells[next].start - cell.end <= 12 && !labelAt(cells[next].text)) next++;
  const colStart = cells.length === 1 && cell.start <= 2 ? 0 : Math.max(0, cell.start - 2);
  const colEnd = next < cells.length ? cells[next].start - 1 : Infinity;
  const inColumn = (k: number): Cell | undefined => cellRows[k]?.find((c) => c.start >= colStart && c.start < colEnd);
  // OCR that sets a blank line under every line: those blank lines part no blocks.
  const gap = (k: number): boolean => spaced && k < lines.length && lines[k].trim() === '';
  // Three lines below the label; a blank line after the block's first line ends it sooner.
  let to = row;
  let filled = false;
  let counted = 0;
  for (let k = row + 1; k < lines.length && counted < LINES_BELOW; k++) {
    if (gap(k)) continue;
    counted++;
    const has = inColumn(k) !== undefined;
    if (!has && filled) break;
    filled ||= has;
    to = k;
  }
  // A block goes on past its third line while its lines read as address, contact or tax details.
  for (let more = 0; more < MORE_LINES; more++) {
    let next = to + 1;
    if (gap(next)) next++;
    const cell = next < lines.length ? inColumn(next) : undefined;
    if (!cell || !ADDRESS_LIKE_RE.test(cell.text)) break;
    to = next;
  }
  return { party, from: row, to, colStart, colEnd };
}

/** A text that opens with the customer's label ("Invoice to: Jansen BV, Keizersgracht 1"), however long. */
export const startsWithCustomerLabel = (text: string): boolean => CUSTOMER_LABEL_RE.test(text);

function labelAt(text: string): Party | undefined {
  if (text.length > MAX_LABEL_CELL) return undefined;
  if (CUSTOMER_LABEL_RE.test(text)) return 'customer';
  if (SUPPLIER_LABEL_RE.test(text)) return 'supplier';
  return undefined;
}

/** Most lines stand over a blank line, as Tesseract sets the lines of a scan. */
function doubleSpaced(lines: readonly string[]): boolean {
  const blank = lines.map((l) => l.trim() === '');
  const filled = blank.filter((b) => !b).length;
  const overBlank = blank.filter((b, i) => !b && blank[i + 1] === true).length;
  return filled >= 6 && overBlank >= 0.6 * filled;
}

export function partyBlocks(lines: readonly string[]): PartyBlocks {
  const cellRows = lines.map(cellsOf);
  const spaced = doubleSpaced(lines);
  const regions: Region[] = [];
  const labels = new Map<string, number>();
  cellRows.forEach((cells, row) => {
    cells.forEach((cell, at) => {
      const party = labelAt(cell.text);
      const m = party === 'customer' ? CUSTOMER_LABEL_RE.exec(cell.text) : SUPPLIER_LABEL_RE.exec(cell.text);
      if (!party || !m) return;
      // A long line that starts with "Aan" or "Van" is a sentence, not a label.
      if (cells.length === 1 && lines[row].trim().length >= 60) return;
      labels.set(`${row}:${cell.start}`, m[0].length);
      regions.push(regionOf(lines, cellRows, row, at, party, m[0].length, spaced));
      if (party === 'customer' && ATTENTION_RE.test(cell.text) && row > 0) {
        // The company line above "t.a.v." belongs to the same block.
        const above = cellRows[row - 1].find((c) => Math.abs(c.start - cell.start) <= 4);
        if (above) regions.push({ party, from: row - 1, to: row - 1, colStart: above.start, colEnd: above.end + 1 });
      }
    });
  });

  const partyAt = (line: number, column: number): Party | undefined => {
    let found: Party | undefined;
    for (const r of regions) {
      if (line < r.from || line > r.to || column < r.colStart || column >= r.colEnd) continue;
      // Blocks nest only by accident; the customer's wins, its data is the one to keep out.
      if (r.party === 'customer') return 'customer';
      found = r.party;
    }
    return found;
  };

  return {
    partyAt,
    cellsOf: (party) => {
      const out: { line: number; cell: Cell; label: number }[] = [];
      for (const r of regions) {
        if (r.party !== party) continue;
        for (let k = r.from; k <= r.to; k++) {
          for (const cell of cellRows[k]) {
            if (cell.start < r.colStart || cell.start >= r.colEnd) continue;
            out.push({ line: k, cell, label: labels.get(`${k}:${cell.start}`) ?? 0 });
          }
        }
      }
      return out;
    },
  };
}
