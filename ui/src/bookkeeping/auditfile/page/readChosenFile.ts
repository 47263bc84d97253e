// What the stand-alone page does with a chosen or dropped file: the size limit, unpacking a ".xfc",
// recognising the auditfile and reading it in the worker. Failures throw the page's Dutch text.
import { AUDITFILE_SIZE_LIMIT } from '../../services';
import type { AuditfileClient } from '../client';
import { decodeAuditfileHead, detectAuditfile } from '../decode';
import type { Auditfile } from '../model';
import { isZip, unpackAuditfile } from './xfc';

export const FILE_TOO_LARGE = 'Deze auditfile is groter dan 500 MB. Zulke bestanden opent Orvalde op je eigen pc.';
export const EXAMPLE_FAILED = 'Het voorbeeld kon niet worden gelezen.';
export const EXAMPLE_NAME = 'Auditfile_2025.xaf';

/** The part of a browser `File` the page uses. */
export interface ChosenFile {
  name: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface ReadyFile {
  name: string;
  size: number;
  auditfile: Auditfile;
}

export async function readChosenFile(file: ChosenFile, client: Pick<AuditfileClient, 'read'>): Promise<ReadyFile> {
  const { name, size } = file;
  if (size > AUDITFILE_SIZE_LIMIT) throw new Error(FILE_TOO_LARGE);
  let bytes: Uint8Array = new Uint8Array(await file.arrayBuffer());
  // A file that grew after it was chosen is held to the same limit.
  if (bytes.length > AUDITFILE_SIZE_LIMIT) throw new Error(FILE_TOO_LARGE);
  const zipped = isZip(bytes);
  if (zipped) bytes = await unpackAuditfile(bytes);
  // Decoded the way the whole file will be, so UTF-8 with a byte-order mark and UTF-16 are recognised.
  if (!detectAuditfile(decodeAuditfileHead(bytes.subarray(0, 4096)))) {
    if (!zipped && /\.xfc$/i.test(name))
      throw new Error(
        `${name} is versleuteld voor de Belastingdienst. Maak de auditfile opnieuw aan zonder versleuteling.`,
      );
    throw new Error(`${name} is geen auditfile. Kies een XAF-bestand (.xaf, .xfc of .xml) of een ADF-bestand (CLAIR).`);
  }
  const auditfile = await client.read(bytes);
  if (!auditfile) throw new Error(`${name} kon niet als auditfile worden gelezen.`);
  return { name, size, auditfile };
}

/** The example auditfile's text. */
export type ExampleSource = () => Promise<string>;

let exampleSource: ExampleSource | null = null;

/** The browser demo's generated auditfile becomes the page's example; without it there is no example button. */
export function provideAuditfileExample(source: ExampleSource | null): void {
  exampleSource = source;
}

export const auditfileExample = (): ExampleSource | null => exampleSource;

export async function readExample(source: ExampleSource, client: Pick<AuditfileClient, 'read'>): Promise<ReadyFile> {
  try {
    const bytes = new TextEncoder().encode(await source());
    const size = bytes.length; // before the read hands the buffer to the worker
    const auditfile = await client.read(bytes);
    if (!auditfile) throw new Error(EXAMPLE_FAILED);
    return { name: `Voorbeeld: ${EXAMPLE_NAME} (fictief)`, size, auditfile };
  } catch {
    throw new Error(EXAMPLE_FAILED);
  }
}
