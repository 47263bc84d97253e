// Converting an auditfile on disk to XAF 4.0: read, convert in the worker, written beside the source
// under a free name.
import { invoke } from '../../platform';
import { readFileBytes, writeNewFile } from '../../model/fileContents';
import { newFileEntry, type FileEntry } from '../../model/fileEntry';
import { AUDITFILE_SIZE_LIMIT } from '../services';
import type { AuditfileConverter } from '../../documents/services';
import { auditfileClient, type AuditfileClient } from './client';
import { VERSION_LABELS } from './labels';
import type { AuditfileVersion } from './model';

export interface AuditfileConversionDeps {
  read: (file: FileEntry) => Promise<Uint8Array>;
  write: (path: string, bytes: Uint8Array) => Promise<string>;
  client: AuditfileClient;
  /** The program's version; null or a failure leaves the product name alone. */
  version: () => Promise<string | null>;
  today: () => Date;
}

const isoDay = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

/** "{folder}{name without its extension} (XAF 4.0).xaf" beside the source. */
export function xaf40TargetPath(path: string, name: string): string {
  const folder = path.slice(0, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  const dot = name.lastIndexOf('.');
  return `${folder}${dot > 0 ? name.slice(0, dot) : name} (XAF 4.0).xaf`;
}

export function auditfileConversion(deps: AuditfileConversionDeps): AuditfileConverter {
  return {
    async convertAuditfileToXaf40(file) {
      if (!file.path) throw new Error('Alleen voor bestanden op schijf');
      if (file.size > AUDITFILE_SIZE_LIMIT)
        throw new Error('Deze auditfile is te groot om om te zetten (meer dan 500 MB).');
      const bytes = await deps.read(file);
      // The version only names the generator in the file; without it the file is as good.
      const version = await deps.version().catch(() => null);
      const result = await deps.client.convert(bytes, {
        generator: version ? `Orvalde ${version}` : 'Orvalde',
        today: isoDay(deps.today()),
        sourceName: file.name,
      });
      const written = await deps.write(xaf40TargetPath(file.path, file.name), result.bytes);
      const label = VERSION_LABELS[result.from as AuditfileVersion] ?? result.from;
      const n = result.notes.length;
      const message =
        n === 0
          ? `Omgezet uit ${label}; alles had een plek in XAF 4.0.`
          : `Omgezet uit ${label}, met ${n} ${n === 1 ? 'opmerking' : 'opmerkingen'}: die staan in het Overzicht van het nieuwe bestand.`;
      return {
        created: newFileEntry(written, file.location, result.bytes.length),
        warnings: [message, ...result.notes],
      };
    },
  };
}

export const hostAuditfileConverter: AuditfileConverter = auditfileConversion({
  read: (file) => readFileBytes(file),
  write: writeNewFile,
  client: auditfileClient(),
  version: () => invoke('plugin:app|version'),
  today: () => new Date(),
});
