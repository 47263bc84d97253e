// A statement text read into the neutral model as the back end reads it: the format by the back end's
// test, the statements by the port of its readers, and what the reading noted in the conversion's words.
import { decodeWindows1252 } from '../../model/fileContents';
import { readCamt053Document } from './camtReader';
import { emptyTally, parseMt940, type ReadingTally } from './mt940Reader';
import { StatementError, type StatementFormat, type StatementReading } from './statementModel';

/** One code point of UTF-8 at `pos`, as the back end walks it: an invalid byte is U+FFFD and one byte long. */
function nextCodePoint(b: Uint8Array, pos: number): [number, number] {
  const b0 = b[pos];
  if (b0 < 0x80) return [b0, 1];
  const [len, first, min] =
    (b0 & 0xe0) === 0xc0
      ? [2, b0 & 0x1f, 0x80]
      : (b0 & 0xf0) === 0xe0
        ? [3, b0 & 0x0f, 0x800]
        : [4, b0 & 0x07, 0x10000];
  if ((b0 & 0xf8) > 0xf0 || (b0 & 0xc0) === 0x80 || pos + len > b.length) return [0xfffd, 1];
  let cp = first;
  for (let i = 1; i < len; i++) {
    if ((b[pos + i] & 0xc0) !== 0x80) return [0xfffd, 1];
    cp = (cp << 6) | (b[pos + i] & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return [0xfffd, 1];
  return [cp, len];
}

function lossyUtf8(bytes: Uint8Array): string {
  const out: string[] = [];
  for (let pos = 0; pos < bytes.length;) {
    const [cp, len] = nextCodePoint(bytes, pos);
    out.push(String.fromCodePoint(cp));
    pos += len;
  }
  return out.join('');
}

/** Bytes to text: UTF-8 with BOM, UTF-16LE with BOM, plain UTF-8, else Windows-1252. */
export function decodeStatementText(bytes: Uint8Array): string {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return lossyUtf8(bytes.subarray(3));
  if (bytes[0] === 0xff && bytes[1] === 0xfe) {
    const units = Math.floor((bytes.length - 2) / 2);
    return new TextDecoder('utf-16le').decode(bytes.subarray(2, 2 + 2 * units));
  }
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return decodeWindows1252(bytes);
  }
}

export type BankFormat = StatementFormat | 'MT942';

export function detectBankFormat(text: string): BankFormat | null {
  if (text.includes('BkToCstmrStmt')) return 'CAMT.053';
  let has20 = false;
  let has25 = false;
  let has60 = false;
  let interim = false;
  for (let line of text.split('\n')) {
    while (line.startsWith('{4:')) line = line.slice(3);
    has20 ||= line.startsWith(':20:');
    has25 ||= line.startsWith(':25:');
    has60 ||= line.startsWith(':60F:') || line.startsWith(':60M:');
    // The floor limit and the moment of the report are the fields that mark an MT942.
    interim ||= line.startsWith(':34F:') || line.startsWith(':13D:');
    if (has20 && has25 && has60) return 'MT940';
  }
  return has20 && has25 && interim ? 'MT942' : null;
}

const countPhrase = (n: number, one: string, many: string) => (n === 1 ? one : `${n} ${many}`);

/** The conversion's warnings about the reading, in its order and words. */
export function readingWarnings(t: ReadingTally): string[] {
  const w: string[] = [];
  w.push(...t.leftOutStatements);
  if (t.entriesWithoutAmount > 0)
    w.push(`${countPhrase(t.entriesWithoutAmount, '1 boeking', 'boekingen')} zonder leesbaar bedrag overgeslagen`);
  if (t.entriesWithoutDirection > 0)
    w.push(
      `${countPhrase(t.entriesWithoutDirection, '1 boeking', 'boekingen')} zonder richting (bij of af) overgeslagen`,
    );
  if (t.entriesWithoutDate > 0)
    w.push(`${countPhrase(t.entriesWithoutDate, '1 boeking', 'boekingen')} zonder datum overgeslagen`);
  if (t.entriesDatedByStatement > 0)
    w.push(
      `Bij ${countPhrase(t.entriesDatedByStatement, '1 boeking', 'boekingen')} stond geen datum; de dag van het afschrift is gebruikt`,
    );
  if (t.balancesWithoutSign > 0)
    w.push(
      `Bij ${countPhrase(t.balancesWithoutSign, '1 saldo', 'saldi')} stond niet of het credit of debet is; als credit (positief) gelezen`,
    );
  if (t.unsureAmounts > 0)
    w.push(
      `Bij ${countPhrase(t.unsureAmounts, '1 boeking', 'boekingen')} stond het bedrag zonder decimaalkomma; als heel bedrag gelezen, maar niet zeker (het saldo bevestigt het niet)`,
    );
  if (t.valueDatesPastMonthEnd > 0)
    w.push(
      `Bij ${countPhrase(t.valueDatesPastMonthEnd, '1 boeking', 'boekingen')} lag de valutadatum na het einde van de maand (zoals 30 februari); de laatste dag van die maand is gebruikt`,
    );
  if (t.nonStandardFields > 0)
    w.push(
      `${countPhrase(t.nonStandardFields, '1 veld', 'velden')} buiten de MT940-standaard niet overgenomen (${t.nonStandardTags.join(', ')})`,
    );
  if (t.interimReports > 0)
    w.push(
      `${countPhrase(t.interimReports, '1 tussentijds rapport', 'tussentijdse rapporten')} (MT942) overgeslagen; alleen dagafschriften worden omgezet`,
    );
  return w;
}

/** The statements of a text, null when it is no MT940 or CAMT.053 statement; a StatementError when unreadable. */
export function readStatementText(written: string): StatementReading | null {
  // Volksbanken (over FinTS) write the whole file on one line with "@@" for every line break. "@" is outside
  // the SWIFT character set, so in a file with a field 25 after it, "@@" is nothing else.
  const text = written.includes('@@:25:') ? written.replaceAll('@@', '\r\n') : written;
  const format = detectBankFormat(text);
  if (format === null) return null;
  if (format === 'MT942') throw new StatementError('Dit is een MT942-tussentijds rapport, geen dagafschrift');
  const tally = emptyTally();
  const statements = format === 'MT940' ? parseMt940(text, tally) : readCamt053Document(text, tally);
  return { format, statements, warnings: readingWarnings(tally) };
}
