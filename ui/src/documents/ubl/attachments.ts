// Attachments embedded in an e-invoice, saved next to it. The name comes from the XML (outside
// input), so it is made a plain, safe file name before it reaches the folder.
import { sanitizeFileName } from '../../common/fileName';
import type { FileEntry } from '../../model/fileEntry';
import { announceFilesChanged, writeNewFile } from '../../model/fileContents';
import { joinPath, parentLocation } from '../../model/location';
import type { UblAttachment } from './ublInvoice';

function stem(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The name the view shows and saves under. */
export function attachmentName(attachment: UblAttachment, invoiceName: string): string {
  if (attachment.filename) return attachment.filename;
  return `${stem(invoiceName)} - bijlage${attachment.mimeType === 'application/pdf' ? '.pdf' : ''}`;
}

export function decodeBase64(data: string): Uint8Array {
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export interface SaveDeps {
  write(path: string, bytes: Uint8Array): Promise<string>;
  changed(): void;
  folderOf(file: FileEntry): string;
  join(folder: string, name: string): string;
}

const windowDeps: SaveDeps = {
  write: writeNewFile,
  changed: announceFilesChanged,
  // The file's own folder: a search lists files from many.
  folderOf: (file) => parentLocation(file.path!) ?? file.location,
  join: (folder, name) => joinPath(folder, name),
};

/** Writes the attachment next to the invoice under a free name; answers the written file's name. */
export async function saveUblAttachment(
  invoice: FileEntry,
  attachment: UblAttachment,
  deps: SaveDeps = windowDeps,
): Promise<string> {
  if (!invoice.path || !attachment.data) throw new Error('Deze bijlage heeft geen inhoud om op te slaan');
  let bytes: Uint8Array;
  try {
    bytes = decodeBase64(attachment.data);
  } catch {
    throw new Error('De bijlage is geen geldige Base64-tekst');
  }
  // Leading dots would hide the saved file here (and ".." names the folder above).
  const name = sanitizeFileName(attachmentName(attachment, invoice.name).replace(/^[.\s]+/, ''));
  const written = await deps.write(deps.join(deps.folderOf(invoice), name), bytes);
  deps.changed();
  return written;
}
