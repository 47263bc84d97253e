// Finding and checking IBANs (ISO 13616, check digits ISO 7064 MOD 97-10).

export function normalizeIban(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase();
}

export function formatIban(text: string): string {
  return normalizeIban(text).replace(/(.{4})(?=.)/g, '$1 ');
}

export function looksLikeIban(text: string): boolean {
  return /^[A-Z]{2}\d{2}[A-Z0-9]/.test(normalizeIban(text));
}

/** Remainder modulo 97, carried digit by digit: the whole number exceeds 2^53. -1 for a character that is no digit or capital. */
export function ibanMod97(text: string): number {
  let r = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) r = (r * 10 + (c - 48)) % 97;
    else if (c >= 65 && c <= 90) r = (r * 100 + (c - 55)) % 97;
    else return -1;
  }
  return r;
}

export function isValidIban(text: string): boolean {
  const iban = normalizeIban(text);
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$/.test(iban)) return false;
  return ibanMod97(iban.slice(4) + iban.slice(0, 4)) === 1;
}

export function makeIban(country: string, national: string): string {
  const c = country.toUpperCase();
  const n = normalizeIban(national);
  const check = 98 - ibanMod97(`${n}${c}00`);
  return `${c}${String(check).padStart(2, '0')}${n}`;
}

const IBAN_RE = /\b([A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){2,7})(\s?[A-Z0-9]{1,4})?\b/g;

/**
 * The valid IBANs of a text, distinct, in order. A candidate that fails its
 * check is retried shorter: the pattern also swallows a following short word
 * ("BE68 5390 0754 7034 BIC ...") or the start of a second IBAN.
 */
export function findIbans(text: string): string[] {
  const upper = text.toUpperCase();
  const found: string[] = [];
  IBAN_RE.lastIndex = 0;
  for (let m = IBAN_RE.exec(upper); m; m = IBAN_RE.exec(upper)) {
    const accepted = acceptedPrefix(m[0], m[1]);
    if (accepted === undefined) continue;
    const iban = normalizeIban(accepted);
    if (!found.includes(iban)) found.push(iban);
    // Read what followed the accepted part again.
    IBAN_RE.lastIndex = m.index + accepted.length;
  }
  return found;
}

function acceptedPrefix(whole: string, withoutTail: string): string | undefined {
  if (isValidIban(whole)) return whole;
  // Drop blank-separated pieces from the end, longest first.
  let cut = whole;
  for (let blank = cut.search(/\s\S*$/); blank > 0; blank = cut.search(/\s\S*$/)) {
    cut = cut.slice(0, blank);
    if (isValidIban(cut)) return cut;
  }
  return isValidIban(withoutTail) ? withoutTail : undefined;
}
