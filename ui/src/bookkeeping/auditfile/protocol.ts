// The auditfile worker's messages and what it does with one: read, convert or preview a conversion.
import { balanceRefusal } from './balance';
import type { Auditfile } from './model';
import { AuditfileStreamRead, BytesNeeded, readAuditfileBytes } from './read';

export interface XafConvertOptions {
  /** "Orvalde" and the program's version. */
  generator: string;
  /** The date of the conversion, YYYY-MM-DD. */
  today: string;
  sourceName: string;
}

/** A whole file: to read, or to convert. */
export type AuditfileWholeRequest = ArrayBuffer | { buffer: ArrayBuffer; convert: XafConvertOptions; preview?: true };

/** A whole file, or a read whose bytes follow in chunks: `stream`, `chunk`s, `end`. */
export type AuditfileWorkerRequest =
  AuditfileWholeRequest | { stream: number } | { chunk: ArrayBuffer } | { end: true };

export type AuditfileWorkerReply =
  | { ok: true; auditfile: Auditfile | null }
  /** A read in chunks that needs the whole file after all: send it again, whole. */
  | { ok: true; again: true }
  | { ok: true; bytes: ArrayBuffer; notes: string[]; from: string }
  | { ok: false; error: string };

/** The XAF 4.0 writer: the file's text and the notes on what did not fit. */
export type XafWriter = (auditfile: Auditfile, options: XafConvertOptions) => { xml: Uint8Array; notes: string[] };

export const NOT_AN_AUDITFILE = 'Dit is geen auditfile';
export const ALREADY_XAF40 = 'Deze auditfile is al XAF 4.0';
export const READ_FAILED = 'De auditfile kon niet worden gelezen';

/**
 * A worker's messages in turn: the reply to each, or none while a read's bytes are still coming. A read
 * whose bytes come in chunks is read as they arrive.
 */
export function auditfileWorkerHandler(write: XafWriter) {
  let stream: AuditfileStreamRead | undefined;
  return (request: AuditfileWorkerRequest): AuditfileWorkerReply | undefined => {
    if (request instanceof ArrayBuffer || 'buffer' in request) return handleAuditfileRequest(request, write);
    if ('stream' in request) stream = new AuditfileStreamRead(request.stream);
    else if ('chunk' in request) stream?.add(new Uint8Array(request.chunk));
    else
      try {
        return { ok: true, auditfile: stream ? stream.end() : null };
      } catch (e) {
        if (e instanceof BytesNeeded) return { ok: true, again: true };
        return { ok: false, error: e instanceof Error && e.message ? e.message : READ_FAILED };
      }
    return undefined;
  };
}

export function handleAuditfileRequest(request: AuditfileWholeRequest, write: XafWriter): AuditfileWorkerReply {
  try {
    if (request instanceof ArrayBuffer) return { ok: true, auditfile: readAuditfileBytes(new Uint8Array(request)) };
    const source = readAuditfileBytes(new Uint8Array(request.buffer));
    if (!source) return { ok: false, error: NOT_AN_AUDITFILE };
    if (source.version === '4.0' && !request.preview) return { ok: false, error: ALREADY_XAF40 };
    // An XAF 4.0 that does not balance is never written: it would look right and be wrong.
    const refusal = balanceRefusal(source);
    if (refusal) return { ok: false, error: refusal };
    const { xml, notes } = write(source, request.convert);
    if (request.preview) return { ok: true, auditfile: readAuditfileBytes(xml) };
    const bytes =
      xml.byteOffset === 0 && xml.byteLength === xml.buffer.byteLength
        ? (xml.buffer as ArrayBuffer)
        : xml.slice().buffer;
    return { ok: true, bytes, notes, from: source.version };
  } catch (e) {
    return { ok: false, error: e instanceof Error && e.message ? e.message : READ_FAILED };
  }
}
