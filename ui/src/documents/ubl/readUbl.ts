// Reading e-invoices from disk: a short head first, so a folder of ordinary XML files costs little,
// and the whole text only for a file that names a UBL namespace (or a SEF envelope) there.
import { FifoPromiseCache } from '../../common/fifoPromiseCache';
import type { FileEntry } from '../../model/fileEntry';
import { readFileText } from '../../model/fileContents';
import { isPossibleUbl, UBL_SIZE_LIMIT } from '../../model/readableDocument';
import { fileKey } from '../pipeline/fieldsPipeline';
import { isUblText, mayBeUblHead, parseUbl, type UblInvoice } from './ublInvoice';

const HEAD_CHARS = 4000;
// Enough bytes for 4,000 characters in UTF-16.
const HEAD_BYTES = 8192;

export type ReadText = (file: FileEntry, limit: number) => Promise<string>;

export function createUblReader(read: ReadText = (file, limit) => readFileText(file, limit)) {
  const cache = new FifoPromiseCache<UblInvoice | null>(12, { evictOnReject: true });
  return async function readUbl(file: FileEntry): Promise<UblInvoice | null> {
    if (!isPossibleUbl(file) || !file.path) return null;
    return cache.get(fileKey(file), async () => {
      const head = (await read(file, HEAD_BYTES)).slice(0, HEAD_CHARS);
      if (!mayBeUblHead(head)) return null;
      const text = await read(file, UBL_SIZE_LIMIT);
      return isUblText(text) ? parseUbl(text) : null;
    });
  };
}

export const readUbl = createUblReader();
