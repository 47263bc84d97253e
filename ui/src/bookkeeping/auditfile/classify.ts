// Which selected files are auditfiles, and which of them are XAF 4.0 already, judged from their first
// bytes: this decides whether the conversion to XAF 4.0 is offered, by content rather than by name.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { auditfileRootNamespace, decodeAuditfileHead, detectAuditfile } from './decode';
import { hostAuditfileSource } from './hostSource';
import { isAuditfileCandidate, type AuditfileSource } from './load';
import { otherAuditfileText } from './version';

export type AuditfileClass = 'XAF' | 'XAF40';
type ReadHead = AuditfileSource['readHead'];

const MAX_EXAMINED = 500;
const HEAD = 4096;
const PARALLEL = 6;
const REMEMBERED = 2000;

/** "XAF40" or "XAF" for the first bytes of an auditfile, else null. */
export function classifyHead(head: Uint8Array): AuditfileClass | null {
  // Decoded as the whole file would be, so a byte-order mark or UTF-16 does not hide an auditfile.
  const text = decodeAuditfileHead(head);
  if (!detectAuditfile(text) || otherAuditfileText(auditfileRootNamespace(text))) return null;
  return /XmlauditfileXAF_4\.0|\/xaf\/4\.0/i.test(text) ? 'XAF40' : 'XAF';
}

const keyOf = (file: FileEntry) => `${file.path}\n${file.modifiedAt}`;

/** The files that are looked at: the first 500 with a path and an auditfile's extension. */
export const classifiable = (files: readonly FileEntry[]) => files.filter(isAuditfileCandidate).slice(0, MAX_EXAMINED);

/**
 * File id to class for the auditfiles among the files; a file that cannot be read or is none gets no
 * entry. `known` keeps earlier answers by path and modification time.
 */
export async function classifyAuditfiles(
  files: readonly FileEntry[],
  readHead: ReadHead,
  known: Map<string, AuditfileClass | null> = new Map(),
): Promise<Map<string, AuditfileClass>> {
  const todo = classifiable(files);
  const result = new Map<string, AuditfileClass>();
  let next = 0;
  const worker = async () => {
    while (next < todo.length) {
      const file = todo[next++];
      const key = keyOf(file);
      let cls = known.get(key);
      if (cls === undefined) {
        try {
          cls = classifyHead(await readHead(file, HEAD));
          remember(known, key, cls);
        } catch {
          cls = null; // unreadable now; asked again next time
        }
      }
      if (cls) result.set(file.id, cls);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL, todo.length) }, worker));
  return result;
}

function remember(known: Map<string, AuditfileClass | null>, key: string, cls: AuditfileClass | null) {
  if (known.size >= REMEMBERED) known.delete(known.keys().next().value!);
  known.set(key, cls);
}

const sharedKnown = new Map<string, AuditfileClass | null>();
const NONE = new Map<string, AuditfileClass>();

/**
 * The classes of the selected auditfiles, recomputed when the selection or a file's modification time
 * changes; an answer for an earlier selection is dropped.
 */
export function useAuditfileKinds(
  files: readonly FileEntry[],
  readHead: ReadHead = hostAuditfileSource.readHead,
): ReadonlyMap<string, AuditfileClass> {
  const [state, setState] = useState<{ key: string; kinds: Map<string, AuditfileClass> }>({ key: '', kinds: NONE });
  const candidates = classifiable(files);
  const key = candidates.map(keyOf).join('\n');

  useEffect(() => {
    if (!key) return;
    let current = true;
    classifyAuditfiles(candidates, readHead, sharedKnown).then((kinds) => current && setState({ key, kinds }));
    return () => {
      current = false;
    };
    // The candidates are identified by their key: a new array of the same files reads nothing again.
  }, [key, readHead]);

  if (state.key === key) return state.kinds;
  // Until the new answer arrives, what is known already of these files.
  const cached = new Map<string, AuditfileClass>();
  for (const f of candidates) {
    const cls = sharedKnown.get(keyOf(f));
    if (cls) cached.set(f.id, cls);
  }
  return cached.size ? cached : NONE;
}
