// Any auditfile's text to the one record, or null when it is no auditfile.
import { joinBytes } from '../../common/joinBytes';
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
  const read = xafXmlBytesReader(head, encoding, columns.lines, columns.transactions);
  let at = markupStart(bytes, encoding);
  if (columns.sample < bytes.length) {
    at = read.scan(bytes.subarray(0, columns.sample), 0, at, false);
    columns.scanned(columns.sample);
  }
  read.scan(bytes, 0, at, true);
  return ownModel(read.end());
}

/**
 * Columns that start small and, once a sample of the file is read, take room for the lines and
 * transactions the rest of it will hold at the sample's rate (and a little more): they neither grow by
 * copying nor end with much room to spare, which a copy of exact size would then stand beside.
 */
class SampledColumns {
  // Small at first, so that they first grow in the file's first lines, before the engine optimises the
  // code that adds to them: growth first met in optimised code threw that code away.
  readonly lines = new AuditLinesBuilder(64);
  readonly transactions = new AuditTransactionsBuilder(32);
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

/** The bytes of a stream read's first scan. */
const FIRST_SCAN = 4096;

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
 * Thrown by a read in chunks that let go of the bytes it had read and then could not go on (a file that
 * turns out not to be UTF-8, a failure): the file is to be read again, whole.
 */
export class BytesNeeded extends Error {}

/**
 * An auditfile read while its bytes arrive: `add` each chunk as it comes, then `end` gives what
 * `readAuditfileBytes` gives for all the bytes. An XML file is read as far as its bytes allow, in the same
 * pieces, and only the bytes the read still needs are kept: a copy of all of them took a large file more
 * time to land in fresh memory than to be read. A fixed-width file, or no auditfile, shows in the first
 * bytes: then all are kept and read at the end. An XML file that turns out not to be UTF-8 further on is
 * read on as Windows-1252 where all before was ASCII; else, or when the read fails there, its bytes are
 * gone: `end` throws `BytesNeeded`.
 */
export class AuditfileStreamRead {
  /** The chunks as they came, until the read has started. */
  private chunks: Uint8Array[] | undefined = [];
  private received = 0;
  /** The bytes from `window.base` on that the read still needs, followed by the chunk that came last. */
  private readonly window = new ByteWindow();
  private encoding: AuditfileEncoding | undefined;
  // A UTF-16 file is decoded in pieces and read as text.
  private decoder: AuditfileTextDecoder | undefined;
  private head = '';
  private xml: XafXmlRead | undefined;
  // Any other is read from its bytes: how far they are known to be UTF-8, and the read.
  private checked = 0;
  private readonly checkedSeen = { nonAscii: false };
  private bytesRead: XafXmlBytesRead | undefined;
  /** Where the read of the bytes goes on. */
  private scanned = 0;
  private columns: SampledColumns | undefined;
  /** Reading early has stopped: all is read at the end. */
  private atEnd = false;

  /** `size`: the bytes announced (a file that grew meanwhile is taken whole). */
  constructor(
    private readonly size: number,
    private readonly pieceBytes?: number,
  ) {}

  /** The next chunk; it may be kept, so it must not change afterwards. */
  add(chunk: Uint8Array): void {
    this.chunks?.push(chunk);
    this.received += chunk.length;
    if (this.atEnd) return;
    try {
      // What the last chunk left unread is joined with this one's bytes up to its first ">" only, where that
      // ends the markup or text it was cut in: the rest is read where it lies, instead of being copied.
      if (this.bytesRead && this.window.base + this.window.bytes().length > this.needed()) {
        const gt = chunk.indexOf(0x3e) + 1;
        if (gt > 0 && gt < chunk.length) {
          this.window.append(chunk.subarray(0, gt), this.needed());
          this.readOn(false);
          chunk = chunk.subarray(gt);
        }
      }
      this.window.append(chunk, this.needed());
      this.readOn(false);
      if (this.xml || this.bytesRead) this.chunks = undefined;
    } catch {
      // Read again from all the bytes, where the same failure gives the same answer.
      this.stopEarlyRead();
    }
  }

  end(): Auditfile | null {
    if (!this.atEnd) {
      try {
        this.readOn(true);
        if (this.xml) return ownModel(this.xml.end());
        if (this.bytesRead) return ownModel(this.bytesRead.end());
      } catch {
        // As below.
      }
    }
    if (!this.chunks) throw new BytesNeeded();
    return readAuditfileBytes(joinBytes(this.chunks), this.pieceBytes);
  }

  private stopEarlyRead(): void {
    this.atEnd = true;
    this.xml = undefined;
    this.bytesRead = undefined;
    this.window.clear();
  }

  /** The first byte the read still needs. */
  private needed(): number {
    if (this.decoder) return this.decoder.at;
    if (!this.bytesRead) return 0;
    return this.encoding === 'utf-8' ? Math.min(this.checked, this.scanned) : this.scanned;
  }

  /** Reads on in the bytes that have come (all of them when `final`). */
  private readOn(final: boolean): void {
    const window = this.window;
    const bytes = window.bytes();
    const base = window.base;
    if (!this.encoding) {
      // The encoding shows in the first 200 bytes.
      if (bytes.length < 200 && !final) return;
      this.encoding = auditfileEncoding(bytes);
    }
    const encoding = this.encoding;
    if (encoding === 'utf-16le' || encoding === 'utf-16be') return this.readTextOn(bytes, base, encoding, final);
    if (encoding === 'utf-8')
      try {
        this.checked = base + checkUtf8(bytes, this.checked - base, final, this.checkedSeen);
      } catch (e) {
        // Not UTF-8 after all, so the whole file is Windows-1252. Where every byte before was ASCII, which
        // both read alike, the read goes on in Windows-1252 instead of reading the file again.
        if (!(e instanceof NotUtf8) || !this.bytesRead || this.checkedSeen.nonAscii) throw e;
        this.encoding = 'windows-1252';
        this.bytesRead.asWindows1252();
      }
    if (!this.bytesRead) {
      // As `readAuditfileBytes`: the head holds what detection and the comments look at. Until then the
      // window holds every byte from the first.
      if (!final && bytes.length <= headBytes(encoding)) return;
      const head = headText(bytes, encoding);
      if (detectAuditfile(head.slice(0, 4096)) !== 'xml') {
        this.stopEarlyRead();
        return;
      }
      this.columns = new SampledColumns(this.size);
      const { lines, transactions } = this.columns;
      this.bytesRead = xafXmlBytesReader(head, encoding, lines, transactions);
      this.scanned = markupStart(bytes, encoding);
      // The first few kilobytes on their own: the scan's first lines then run a second time before the
      // engine optimises the scan, which it does within the first long scan. Run only once, before,
      // they had told the engine nothing, and the optimised scan was thrown away at its next call.
      const first = bytes.subarray(0, Math.min(bytes.length, FIRST_SCAN));
      this.scanned = this.bytesRead.scan(first, base, this.scanned, false);
    }
    this.scanned = this.bytesRead.scan(bytes, base, this.scanned, final);
    this.columns?.scanned(base + bytes.length);
  }

  /** Decodes and reads the whole pieces in `bytes`, the file's from `base` (all of them when `final`). */
  private readTextOn(bytes: Uint8Array, base: number, encoding: AuditfileEncoding, final: boolean): void {
    this.decoder ??= new AuditfileTextDecoder(encoding, this.pieceBytes);
    for (
      let piece = this.decoder.next(bytes, final, base);
      piece !== undefined;
      piece = this.decoder.next(bytes, final, base)
    ) {
      if (this.xml) {
        this.xml.add(piece);
        continue;
      }
      // As `readPieces`: the head holds what detection and the comments look at.
      this.head += piece;
      if (this.head.length < 65536) continue;
      if (detectAuditfile(this.head.slice(0, 4096)) !== 'xml') {
        this.stopEarlyRead();
        return;
      }
      this.xml = xafXmlReader(this.head, ...sizedColumns(this.size));
    }
  }
}

/**
 * A file's bytes from `base` on: the last chunk itself when the read needs none of the bytes before it,
 * else those bytes and the chunk joined in a buffer that is reused from chunk to chunk.
 */
class ByteWindow {
  private buffer = new Uint8Array(0);
  private held: Uint8Array = this.buffer;
  /** The file's offset of the first byte held. */
  base = 0;

  bytes(): Uint8Array {
    return this.held;
  }

  /** Lets go of the bytes before the file's offset `from` and adds `chunk` after the rest. */
  append(chunk: Uint8Array, from: number): void {
    const rest = this.held.subarray(from - this.base);
    this.base = from;
    if (rest.length === 0) {
      this.held = chunk;
      return;
    }
    const length = rest.length + chunk.length;
    if (length > this.buffer.length) {
      const grown = new Uint8Array(Math.max(2 * this.buffer.length, length));
      grown.set(rest);
      this.buffer = grown;
    } else if (rest.buffer !== this.buffer.buffer) this.buffer.set(rest);
    else if (rest.byteOffset > 0) this.buffer.copyWithin(0, rest.byteOffset, rest.byteOffset + rest.length);
    this.buffer.set(chunk, rest.length);
    this.held = this.buffer.subarray(0, length);
  }

  clear(): void {
    this.buffer = new Uint8Array(0);
    this.held = this.buffer;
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
