// Any auditfile's text to the one record, or null when it is no auditfile.
import { readAdf } from './adf';
import {
  AuditfileTextDecoder,
  auditfileEncoding,
  checkUtf8,
  withoutCutTail,
  auditfileTextPieces,
  decodeAuditfileText,
  detectAuditfile,
  NotUtf8,
  type AuditfileEncoding,
} from './decode';
import type { Auditfile } from './model';
import {
  readXafXml,
  readXafXmlPieces,
  xafXmlBytesReader,
  xafXmlReader,
  type XafXmlBytesRead,
  type XafXmlRead,
} from './readXml';
import { AuditLinesBuilder, AuditTransactionsBuilder } from './lineStore';

export function readAuditfile(text: string, lines?: AuditLinesBuilder): Auditfile | null {
  const kind = detectAuditfile(text.slice(0, 4096));
  if (kind === 'adf') return ownStrings(readAdf(text, lines));
  if (kind === 'xml') return ownStrings(readXafXml(text, lines));
  return null;
}

/**
 * An auditfile's bytes to the one record, or null when they are no auditfile. An XML file is decoded and
 * read a piece at a time: a file of hundreds of megabytes never stands in memory as one text beside its
 * bytes. The result is the one `readAuditfile` gives for the whole decoded text.
 */
export function readAuditfileBytes(bytes: Uint8Array, pieceBytes?: number): Auditfile | null {
  let encoding = auditfileEncoding(bytes);
  if (encoding === 'utf-16le' || encoding === 'utf-16be') return readPieces(bytes, encoding, pieceBytes);
  if (encoding === 'utf-8')
    try {
      checkUtf8(bytes, 0, true);
    } catch (e) {
      // Not UTF-8 somewhere: the whole file is Windows-1252, as when it is decoded at once.
      if (!(e instanceof NotUtf8)) throw e;
      encoding = 'windows-1252';
    }
  const head = headText(bytes, encoding);
  const kind = detectAuditfile(head.slice(0, 4096));
  if (kind === 'adf') return ownStrings(readAdf(decodeAuditfileText(bytes)));
  if (kind !== 'xml') return null;
  const columns = new SampledColumns(bytes.length);
  const read = xafXmlBytesReader(head, encoding, markupStart(bytes, encoding), columns.lines, columns.transactions);
  if (columns.sample < bytes.length) {
    read.scan(bytes.subarray(0, columns.sample), false);
    columns.scanned(columns.sample);
  }
  read.scan(bytes, true);
  return ownModel(read.end());
}

/**
 * Columns that start small and, once a sample of the file is read, take room for the lines and
 * transactions the rest of it will hold at the sample's rate (and a little more): they neither grow by
 * copying nor end with much room to spare, which a copy of exact size would then stand beside.
 */
class SampledColumns {
  readonly lines = new AuditLinesBuilder(1 << 12);
  readonly transactions = new AuditTransactionsBuilder(1 << 11);
  /** The bytes read before the columns are sized. */
  readonly sample: number;
  private sized = false;

  constructor(private readonly size: number) {
    this.sample = Math.min(size, Math.max(1 << 22, size >> 4));
  }

  /** The first `bytes` bytes are read. */
  scanned(bytes: number): void {
    if (this.sized || bytes < this.sample || bytes >= this.size) return;
    this.sized = true;
    const scale = (this.size / bytes) * 1.1;
    const room = (n: number) => Math.ceil(n * scale) + 1024;
    this.lines.reserve(room(this.lines.length), room(this.lines.vatLength));
    this.transactions.reserve(room(this.transactions.length));
  }
}

/** Enough of a file's first bytes for its head: 65536 characters, or all of a shorter file. */
const headBytes = (encoding: 'utf-8' | 'windows-1252') => (encoding === 'utf-8' ? 4 : 1) * 65536;

/** The text of a file's first bytes, decoded as the whole file is (in UTF-8, already known to be). */
function headText(bytes: Uint8Array, encoding: 'utf-8' | 'windows-1252'): string {
  const head = bytes.subarray(0, headBytes(encoding));
  if (encoding === 'windows-1252') return decodeAuditfileText(head, encoding);
  return decodeAuditfileText(head.length < bytes.length ? withoutCutTail(head) : head, encoding);
}

/**
 * Where the markup starts: a UTF-8 file's byte-order mark is dropped by the decoder, and the scan skips
 * one more, as it does in a decoded text.
 */
function markupStart(bytes: Uint8Array, encoding: 'utf-8' | 'windows-1252'): number {
  if (encoding !== 'utf-8') return 0;
  const bom = (at: number) => bytes[at] === 0xef && bytes[at + 1] === 0xbb && bytes[at + 2] === 0xbf;
  return bom(0) ? (bom(3) ? 6 : 3) : 0;
}

function readPieces(bytes: Uint8Array, encoding: AuditfileEncoding, pieceBytes?: number): Auditfile | null {
  const pieces = auditfileTextPieces(bytes, encoding, pieceBytes);
  // The head holds what detection and the comments look at, however small the pieces.
  let head = '';
  while (head.length < 65536) {
    const next = pieces.next();
    if (next.done) break;
    head += next.value;
  }
  const kind = detectAuditfile(head.slice(0, 4096));
  // Fixed-width ADF files are read as one text, lines across pieces being no concern there.
  if (kind === 'adf') return ownStrings(readAdf(decodeAuditfileText(bytes)));
  if (kind !== 'xml') return null;
  return ownModel(readXafXmlPieces(head, { [Symbol.iterator]: () => pieces }, ...sizedColumns(bytes.length)));
}

/**
 * Columns with room for the lines a file of `size` bytes may hold: memory the system hands out untouched
 * and only takes up as lines arrive, so the columns do not grow by copying. A line takes 100 to 300 bytes
 * in the exports we know; a file of shorter lines only has its columns grow as before.
 */
const sizedColumns = (size: number): [AuditLinesBuilder, AuditTransactionsBuilder] => [
  new AuditLinesBuilder(Math.ceil(size / 96)),
  new AuditTransactionsBuilder(Math.ceil(size / 192)),
];

function ownModel(af: Auditfile): Auditfile {
  // The lines' and transactions' texts were made strings of their own as they were read.
  const { lines, transactions } = af;
  return Object.assign(ownStrings({ ...af, lines: undefined, transactions: undefined }), { lines, transactions });
}

/**
 * An auditfile read while its bytes arrive: `add` each chunk as it comes, then `end` gives what
 * `readAuditfileBytes` gives for all the bytes. An XML file is read as far as its bytes allow, in the same
 * pieces; what cannot be read early (a fixed-width file, a file that turns out not to be UTF-8, a failure)
 * is read from all the bytes at the end.
 */
export class AuditfileStreamRead {
  private bytes: Uint8Array;
  private received = 0;
  private encoding: AuditfileEncoding | undefined;
  // A UTF-16 file is decoded in pieces and read as text.
  private decoder: AuditfileTextDecoder | undefined;
  private head = '';
  private xml: XafXmlRead | undefined;
  // Any other is read from its bytes: how far they are known to be UTF-8, and the read.
  private checked = 0;
  private bytesRead: XafXmlBytesRead | undefined;
  private columns: SampledColumns | undefined;
  /** Reading early has stopped: all is read at the end. */
  private atEnd = false;

  /** `size`: the bytes announced (a file that grew meanwhile is taken whole). */
  constructor(
    private readonly size: number,
    private readonly pieceBytes?: number,
  ) {
    this.bytes = new Uint8Array(Math.max(size, 1));
  }

  add(chunk: Uint8Array): void {
    if (this.received + chunk.length > this.bytes.length) {
      const grown = new Uint8Array(Math.max(this.bytes.length * 2, this.received + chunk.length));
      grown.set(this.bytes.subarray(0, this.received));
      this.bytes = grown;
    }
    this.bytes.set(chunk, this.received);
    this.received += chunk.length;
    if (this.atEnd) return;
    try {
      this.readOn(this.bytes.subarray(0, this.received), false);
    } catch {
      // Read again from all the bytes, where the same failure gives the same answer.
      this.atEnd = true;
      this.xml = undefined;
      this.bytesRead = undefined;
    }
  }

  end(): Auditfile | null {
    const bytes = this.bytes.subarray(0, this.received);
    if (!this.atEnd) {
      try {
        this.readOn(bytes, true);
        if (this.xml) return ownModel(this.xml.end());
        if (this.bytesRead) return ownModel(this.bytesRead.end());
      } catch {
        // As below.
      }
    }
    return readAuditfileBytes(bytes, this.pieceBytes);
  }

  /** Reads on in `bytes`, the bytes that have come (all of them when `final`). */
  private readOn(bytes: Uint8Array, final: boolean): void {
    if (!this.encoding) {
      // The encoding shows in the first 200 bytes.
      if (bytes.length < 200 && !final) return;
      this.encoding = auditfileEncoding(bytes);
    }
    const encoding = this.encoding;
    if (encoding === 'utf-16le' || encoding === 'utf-16be') return this.readTextOn(bytes, encoding, final);
    if (encoding === 'utf-8') this.checked = checkUtf8(bytes, this.checked, final);
    if (!this.bytesRead) {
      // As `readAuditfileBytes`: the head holds what detection and the comments look at.
      if (!final && bytes.length <= headBytes(encoding)) return;
      const head = headText(bytes, encoding);
      if (detectAuditfile(head.slice(0, 4096)) !== 'xml') {
        this.atEnd = true;
        return;
      }
      this.columns = new SampledColumns(this.size);
      const { lines, transactions } = this.columns;
      this.bytesRead = xafXmlBytesReader(head, encoding, markupStart(bytes, encoding), lines, transactions);
    }
    this.bytesRead.scan(bytes, final);
    this.columns?.scanned(bytes.length);
  }

  /** Decodes and reads the whole pieces in `bytes` (all of them when `final`). */
  private readTextOn(bytes: Uint8Array, encoding: AuditfileEncoding, final: boolean): void {
    this.decoder ??= new AuditfileTextDecoder(encoding, this.pieceBytes);
    for (let piece = this.decoder.next(bytes, final); piece !== undefined; piece = this.decoder.next(bytes, final)) {
      if (this.xml) {
        this.xml.add(piece);
        continue;
      }
      // As `readPieces`: the head holds what detection and the comments look at.
      this.head += piece;
      if (this.head.length < 65536) continue;
      if (detectAuditfile(this.head.slice(0, 4096)) !== 'xml') {
        this.atEnd = true;
        return;
      }
      this.xml = xafXmlReader(this.head, ...sizedColumns(this.size));
    }
  }
}

/**
 * The model with copies of its longer strings. The engine keeps a substring of 13 or more characters
 * as a view on the text it was cut from, so a single kept description would keep the whole decoded
 * file alive as long as the model; with copies the text can go as soon as the read is done.
 */
function ownStrings<T>(value: T): T {
  if (typeof value === 'string') return (value.length >= 13 ? (' ' + value).slice(1) : value) as T;
  if (typeof value !== 'object' || value === null || ArrayBuffer.isView(value)) return value;
  const record = value as Record<string, unknown>;
  for (const key of Object.keys(record)) record[key] = ownStrings(record[key]);
  return value;
}
