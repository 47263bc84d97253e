// File names that are valid on every system the files travel to (the Windows rules are the strictest).

const RESERVED_STEM = /^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$/i;
const FORBIDDEN = new Set(['"', '*', '/', ':', '<', '>', '?', '\\', '|']);

/**
 * The name with forbidden and control characters as "_", no trailing dots or blanks (so never "." or
 * ".."; nothing left gives "_"), and "_" before a reserved device stem. A safe name comes back as it is.
 */
export function sanitizeFileName(name: string): string {
  let safe = '';
  for (const ch of name) safe += FORBIDDEN.has(ch) || ch.charCodeAt(0) < 32 ? '_' : ch;
  safe = safe.replace(/[. ]+$/, '');
  if (safe === '') return '_';
  return RESERVED_STEM.test(safe.split('.')[0]) ? `_${safe}` : safe;
}
