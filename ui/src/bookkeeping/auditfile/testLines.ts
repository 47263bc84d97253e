// For the tests of this folder: change an auditfile's lines as plain records, then store them again.
import { AuditLinesBuilder, linesAt, linesFrom } from './lineStore';
import type { Auditfile, AuditLine } from './model';

export function editLines(af: Auditfile, edit: (lines: AuditLine[]) => void): void {
  const lines = linesAt(af.lines);
  edit(lines);
  af.lines = linesFrom(lines);
}

/** Keeps every line as the reader made it, besides storing it. */
export class RecordingLines extends AuditLinesBuilder {
  readonly plain: AuditLine[] = [];
  override add(line: AuditLine): void {
    this.plain.push(line);
    super.add(line);
  }
}
