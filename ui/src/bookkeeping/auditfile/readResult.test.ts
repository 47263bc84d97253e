// The whole read result of every real auditfile and of a file that uses every kind of line field,
// held against a stored expectation: the reader's inner workings may change, what the viewer is given
// may not. The expectation keeps counts and totals in the open and a digest of everything else, so a
// change shows where it lies. Rewrite it only for an intended change: npx vitest run -u <this file>.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { decodeAuditfileText } from './decode';
import { linesAt, transactionsAt } from './lineStore';
import type { Auditfile } from './model';
import { handleAuditfileRequest } from './protocol';
import { AuditfileStreamRead, BytesNeeded, readAuditfile, readAuditfileBytes } from './read';
import { writeXaf40 } from './writeXaf40';

const dir = new URL('../../../../tests/bookkeeping/fixtures/auditfiles/', import.meta.url);
const realFiles = readdirSync(dir)
  .filter((f) => /\.(xaf|xml)$/i.test(f))
  .sort();

/** JSON with sorted keys, typed arrays as lists: the same model always gives the same text. */
function canonical(value: unknown): string {
  if (ArrayBuffer.isView(value)) return canonical(Array.from(value as unknown as ArrayLike<number>));
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value && typeof value === 'object') {
    const record = value as Record<string, unknown>;
    const keys = Object.keys(record)
      .filter((k) => record[k] !== undefined)
      .sort();
    return `{${keys.map((k) => `${JSON.stringify(k)}:${canonical(record[k])}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'undefined';
}

const digest = (value: unknown) => createHash('sha256').update(canonical(value)).digest('hex').slice(0, 16);

/** Small files keep their lines and transactions in the open too. */
function summary(af: Auditfile | null, full = false) {
  if (!af) return null;
  const lines = linesAt(af.lines);
  const { lines: _lines, transactions: _transactions, ...rest } = af;
  return {
    version: af.version,
    versionNote: af.versionNote,
    transactions: af.transactions.count,
    lines: af.lines.count,
    debit: lines.reduce((s, l) => s + Math.max(0, l.amount), 0),
    credit: lines.reduce((s, l) => s + Math.min(0, l.amount), 0),
    declared: af.declared,
    unknownElements: af.unknownElements,
    negativeCredits: af.negativeCredits,
    digests: {
      model: digest(rest),
      transactions: digest(transactionsAt(af.transactions)),
      lines: digest(lines),
    },
    ...(full ? { transactionList: transactionsAt(af.transactions), lineList: lines } : {}),
  };
}

const NS32 = 'http://www.auditfiles.nl/XAF/3.2';

/**
 * Transactions with every kind of line field: VAT typed and untyped, both currency forms, extra fields,
 * debit and credit fields, entities and CDATA, repeated and empty children, an element inside a line's
 * field, a line outside any transaction, subledgers and an opening balance with negative credits.
 */
const linesOfEveryKind =
  `<?xml version="1.0" encoding="UTF-8"?>\n<auditfile xmlns="${NS32}"><header><fiscalYear>2023</fiscalYear>` +
  '<curCode>EUR</curCode></header><company><companyName>Alle Velden BV</companyName>' +
  '<generalLedger><ledgerAccount><accID>1000</accID><accDesc>Kas</accDesc></ledgerAccount></generalLedger>' +
  '<openingBalance><opBalDate>2023-01-01</opBalDate><totalCredit>-5.00</totalCredit>' +
  '<obLine><nr>1</nr><accID>1000</accID><amnt>-5.00</amnt><amntTp>C</amntTp></obLine>' +
  '<obLine><nr>2</nr><accID>1100</accID><amnt>5</amnt><amntTp>D</amntTp></obLine>' +
  '<obSubledgers><obSubledger><sbType>C</sbType><obSbLine><nr>1</nr><amnt>-2</amnt><amntTp>C</amntTp>' +
  '<custSupID>R1</custSupID><extraVeld>x</extraVeld></obSbLine></obSubledger></obSubledgers></openingBalance>' +
  '<trLine><accID>9999</accID><amnt>1</amnt></trLine>' +
  '<transactions><linesCount>9</linesCount><totalDebit>1.234,5</totalDebit>' +
  '<journal><jrnID>V</jrnID><desc>Verkoop</desc><jrnTp>S</jrnTp>' +
  '<transaction><nr>1</nr><desc>  Factuur &amp; co &#x20AC; </desc><periodNumber>1</periodNumber><trDt>2023-01-05</trDt>' +
  '<amnt>121.00</amnt><amntTp>D</amntTp><sourceID>S</sourceID><userID>U</userID>' +
  '<trLine><nr>1</nr><accID>1300</accID><docRef>F1</docRef><effDate>2023-01-05</effDate><desc><![CDATA[A & <b>]]></desc>' +
  '<custSupID>R1</custSupID><invRef>F1</invRef><amnt>121.00</amnt><amntTp>D</amntTp><projID>P1</projID><costID></costID>' +
  '<projID>P2</projID></trLine>' +
  '<trLine><nr>2</nr><accID></accID><accountID>8000</accountID><desc></desc><description>Omzet</description>' +
  '<amnt>100</amnt><amntTp>c</amntTp>' +
  '<vat><vatID>H</vatID><vatPerc>21.000</vatPerc><vatAmnt>21</vatAmnt><vatAmntTp>C</vatAmntTp></vat>' +
  '<vat><vatCode>L</vatCode><vatPercentage>9</vatPercentage><vatAmount>0.005</vatAmount></vat>' +
  '<currency><curCode>USD</curCode><curAmnt>110.5</curAmnt></currency></trLine>' +
  '<trLine><nr>3</nr><accID>1500</accID><amnt>21</amnt><amntTp>C</amntTp><note>a<b>b</b></note>' +
  '<currency><currencyCode>GBP</currencyCode><currencyDebitAmount>1</currencyDebitAmount>' +
  '<currencyCreditAmount>19.99</currencyCreditAmount></currency></trLine>' +
  '</transaction>' +
  '<transaction><nr>2</nr><trDt>2023-02-01</trDt>' +
  '<trLine><nr>1</nr><accID>1000</accID><debitAmount>10.005</debitAmount></trLine>' +
  '<trLine><nr>2</nr><accID>1100</accID><creditAmount>-10.01</creditAmount><debitAmount/></trLine>' +
  '<trLine/>' +
  '<trLine><nr>4</nr><accID>1100</accID><amnt>abc</amnt><unknown><deep>1</deep></unknown></trLine>' +
  '<trLine><nr> </nr><recordID>5</recordID><accountID>1200</accountID><accID>1300</accID><desc>a<b>x</b>c</desc>' +
  '<amnt>3</amnt><amntTp> c </amntTp><vat>leeg</vat><vat><vatID>H<x/></vatID><vatAmnt>1</vatAmnt></vat>' +
  '<currency>EUR</currency><currency><curCode>USD</curCode></currency><veld>v1</veld><veld>v2</veld><leeg> </leeg></trLine>' +
  '</transaction></journal>' +
  '<journal><journalID>M</journalID><type>G</type><transaction><transactionID>3</transactionID>' +
  '<line><recordID>1</recordID><accountID>1000</accountID><debitAmount>5</debitAmount><documentID>D</documentID>' +
  '<effectiveDate>2023-03-01</effectiveDate></line>' +
  '<line><recordID>2</recordID><accountID>1100</accountID><creditAmount>5</creditAmount></line>' +
  '</transaction></journal></transactions>' +
  '<subledgers><subledger><sbType>S</sbType><sbDesc>Debiteuren</sbDesc><linesCount>1</linesCount>' +
  '<sbLine><nr>1</nr><jrnID>V</jrnID><trNr>1</trNr><trLineNr>1</trLineNr><amnt>121</amnt><amntTp>D</amntTp>' +
  '<custSupID>R1</custSupID><invRef>F1</invRef><invDt>2023-01-05</invDt><mutTp>I</mutTp><vat><vatID>H</vatID></vat>' +
  '<eigen>y</eigen></sbLine></subledger></subledgers></company></auditfile>\n';

// Cut inside a line: what was read before stands.
const cutShort = linesOfEveryKind.slice(0, linesOfEveryKind.indexOf('<trLine><nr>2</nr><accID>1100') + 20);

// A package that writes its credits as negative numbers in the credit fields.
const negativeCredits =
  `<auditfile xmlns="${NS32}"><transactions><totalCredit>-7.50</totalCredit><journal><jrnID>M</jrnID><transaction>` +
  '<nr>1</nr><trLine><accID>1</accID><debitAmount>7.5</debitAmount></trLine><trLine><accID>2</accID>' +
  '<creditAmount>-2.50</creditAmount></trLine><trLine><accID>3</accID><amnt>-5</amnt><amntTp>C</amntTp></trLine>' +
  '</transaction></journal></transactions></auditfile>';

/** The bytes of a text in UTF-16 little-endian, with its byte-order mark. */
function utf16(text: string): Uint8Array {
  const bytes = new Uint8Array(2 + text.length * 2);
  bytes.set([0xff, 0xfe]);
  for (let i = 0; i < text.length; i++) new DataView(bytes.buffer).setUint16(2 + 2 * i, text.charCodeAt(i), true);
  return bytes;
}

/** UTF-8 bytes with one Latin-1 byte late in the file: the whole file is then Windows-1252. */
function notUtf8AfterAll(text: string): Uint8Array {
  const at = text.lastIndexOf('Debiteuren');
  const head = new TextEncoder().encode(text.slice(0, at));
  const tail = new TextEncoder().encode(text.slice(at + 1));
  return new Uint8Array([...head, 0xc9, ...tail]);
}

/**
 * Read as the worker reads a file being fetched: its bytes given in chunks of `chunkBytes` as they come,
 * and given again whole where the read asks for them.
 */
function readInChunks(bytes: Uint8Array, chunkBytes: number, pieceBytes?: number) {
  const cuts = Array.from({ length: Math.ceil(bytes.length / chunkBytes) - 1 }, (_, k) => (k + 1) * chunkBytes);
  return readCut(bytes, cuts, pieceBytes);
}

/** As `readInChunks`, the chunks ending at the offsets `cuts`. */
function readCut(bytes: Uint8Array, cuts: number[], pieceBytes?: number) {
  const read = new AuditfileStreamRead(bytes.length, pieceBytes);
  [0, ...cuts].forEach((at, k) => read.add(bytes.slice(at, cuts[k] ?? bytes.length)));
  try {
    return read.end();
  } catch (e) {
    if (!(e instanceof BytesNeeded)) throw e;
    return readAuditfileBytes(bytes, pieceBytes);
  }
}

const chunkings: [pieceBytes: number | undefined, chunkBytes: number][] = [
  [7, 1],
  [4093, 1000],
  [undefined, 65537],
];

describe('the read result the viewer is given', () => {
  // Each real file also as XAF 4.0, written by the converter and read back as its preview shows it.
  it.each(realFiles)('%s, and its XAF 4.0 conversion', async (name) => {
    const bytes = new Uint8Array(readFileSync(new URL(name, dir)));
    const reply = handleAuditfileRequest(
      {
        buffer: bytes.slice().buffer,
        convert: { generator: 'Orvalde 1', today: '2024-01-01', sourceName: name },
        preview: true,
      },
      writeXaf40,
    );
    const converted = 'auditfile' in reply ? summary(reply.auditfile) : reply;
    const af = readAuditfile(decodeAuditfileText(bytes));
    await expect(JSON.stringify({ read: summary(af), converted }, null, 1)).toMatchFileSnapshot(
      `__expected__/${name}.json`,
    );
    // Read from the bytes a piece at a time, as the worker does, with pieces that end anywhere.
    for (const pieceBytes of [7, 4093, 1 << 20])
      expect(summary(readAuditfileBytes(bytes, pieceBytes))).toEqual(summary(af));
    // And while its bytes arrive in chunks of any size.
    for (const [pieceBytes, chunkBytes] of chunkings)
      expect(summary(readInChunks(bytes, chunkBytes, pieceBytes))).toEqual(summary(af));
  });

  // White space after the header puts the lines beyond the head, which is read whole (its first 256 KiB
  // when read from the bytes); characters of two, three and four bytes (a surrogate pair in UTF-16) may
  // be cut by a piece's or a chunk's end.
  const padded = linesOfEveryKind
    .replace('<company>', `<company>${' '.repeat(270000)}`)
    .replace('Omzet', 'Omzet café € 😀 ok &#x0000000020AC; &amp');
  it.each([
    ['UTF-8', new TextEncoder().encode(padded)],
    ['UTF-16', utf16(padded)],
    ['not UTF-8 after all', notUtf8AfterAll(padded)],
  ])('a file in %s reads the same from its bytes in pieces of any size', (_, bytes) => {
    const whole = summary(readAuditfile(decodeAuditfileText(bytes)), true);
    for (const pieceBytes of [3, 64, 1 << 20])
      expect(summary(readAuditfileBytes(bytes, pieceBytes), true)).toEqual(whole);
    for (const [pieceBytes, chunkBytes] of [
      [3, 1],
      [64, 1],
      [4093, 1000],
    ])
      expect(summary(readInChunks(bytes, chunkBytes, pieceBytes), true)).toEqual(whole);
  });

  // The bytes a chunk leaves unread are read on with the next one's up to its first ">", which may end no
  // markup (in CDATA, a comment or a quoted attribute value): then they are read on with the whole chunk.
  it('a file whose chunks start just before a ">" that ends no markup', () => {
    const text = padded.replace('<trLine><nr>2</nr>', '<!-- 1 > 0 --><trLine kind="a>b"><nr>2</nr>');
    const bytes = new TextEncoder().encode(text);
    const whole = summary(readAuditfile(decodeAuditfileText(bytes)), true);
    for (const inside of ['A & <b>', '1 > 0', 'a>b']) {
      const gt = new TextEncoder().encode(text.slice(0, text.indexOf(inside))).length + inside.indexOf('>');
      expect(summary(readCut(bytes, [gt - 2, gt + 5]), true)).toEqual(whole);
    }
  });

  // Beyond the sample the columns are sized by (4 MiB), lines of every kind repeated: what the sample
  // read stays, and the lines after it fill the room taken.
  it('a file larger than the sample its columns are sized by', () => {
    const start = linesOfEveryKind.indexOf('<journal>');
    const end = linesOfEveryKind.lastIndexOf('</journal>') + '</journal>'.length;
    const journals = linesOfEveryKind.slice(start, end).repeat(Math.ceil((5 << 20) / (end - start)));
    const bytes = new TextEncoder().encode(linesOfEveryKind.slice(0, start) + journals + linesOfEveryKind.slice(end));
    const whole = summary(readAuditfile(decodeAuditfileText(bytes)));
    expect(whole!.lines).toBeGreaterThan(20000);
    expect(summary(readAuditfileBytes(bytes))).toEqual(whole);
    expect(summary(readInChunks(bytes, 1 << 20))).toEqual(whole);
  });

  it.each([
    ['every kind of line field', linesOfEveryKind],
    ['a file cut off inside a line', cutShort],
    ['credits written negative', negativeCredits],
  ])('%s', async (name, text) => {
    await expect(JSON.stringify(summary(readAuditfile(text), true), null, 1)).toMatchFileSnapshot(
      `__expected__/${name.replaceAll(' ', '-')}.json`,
    );
  });
});
