import { describe, expect, it } from 'vitest';
import { findIbans, formatIban, ibanMod97, isValidIban, looksLikeIban, makeIban, normalizeIban } from './iban';

const VALID = [
  'NL91ABNA0417164300',
  'BE68539007547034',
  'NO9386011117947',
  'DE89370400440532013000',
  'GB29NWBK60161331926819',
];

/** Every variant of the IBAN with one digit of its national part changed. */
function oneDigitMutations(iban: string): string[] {
  const out: string[] = [];
  for (let i = 4; i < iban.length; i++) {
    const c = iban[i];
    if (c < '0' || c > '9') continue;
    out.push(iban.slice(0, i) + String((Number(c) + 1) % 10) + iban.slice(i + 1));
  }
  return out;
}

describe('IBAN check', () => {
  it.each(VALID)('%s is valid, found, and every one-digit change is not', (iban) => {
    expect(isValidIban(iban)).toBe(true);
    expect(findIbans(`IBAN ${formatIban(iban)} t.n.v. Bakker`)).toEqual([iban]);
    for (const wrong of oneDigitMutations(iban)) {
      expect(isValidIban(wrong)).toBe(false);
      expect(findIbans(`IBAN ${formatIban(wrong)}`)).toEqual([]);
    }
  });

  it('carries the remainder digit by digit instead of converting a 30-digit number', () => {
    // GB82 WEST 1234 5698 7654 32, rearranged and with its letters as numbers.
    expect(ibanMod97('3214282912345698765432161182')).toBe(1);
    expect(ibanMod97('12a')).toBe(-1);
  });

  it.each([
    ['NL91 ABNA 0417 1643 00', 'NL91ABNA0417164300'],
    ['nl91abna0417164300', 'NL91ABNA0417164300'],
  ])('normalises %j', (text, expected) => {
    expect(normalizeIban(text)).toBe(expected);
    expect(isValidIban(text)).toBe(true);
  });

  it.each([
    ['NL91', false],
    ['NL91A', true],
    ['NL91ABNA0417164300', true],
    ['1234567890', false],
    ['', false],
  ])('looksLikeIban(%j)', (text, expected) => {
    expect(looksLikeIban(text)).toBe(expected);
  });

  it('formats in groups of four', () => {
    expect(formatIban('nl91abna0417164300')).toBe('NL91 ABNA 0417 1643 00');
    expect(formatIban('BE68539007547034')).toBe('BE68 5390 0754 7034');
  });

  it('makes an IBAN with its check digits', () => {
    expect(makeIban('NL', 'ABNA0417164300')).toBe('NL91ABNA0417164300');
    expect(isValidIban(makeIban('DE', '370400440532013000'))).toBe(true);
  });

  it('rejects shapes that pass the check by chance', () => {
    expect(isValidIban('NL91ABNA04')).toBe(false);
    expect(isValidIban(`NL91${'A'.repeat(31)}`)).toBe(false);
  });
});

describe('findIbans', () => {
  it.each([
    // The optional trailing group swallows the next short word after an IBAN that ends on a full group.
    ['BE68 5390 0754 7034 BIC GEBABEBB', ['BE68539007547034']],
    ['BE68539007547034 BIC', ['BE68539007547034']],
    ['BE68 5390 0754 7034 EUR 12,00', ['BE68539007547034']],
    ['BE68539007547034BIC GEBABEBB', ['BE68539007547034']],
    ['NL91ABNA0417164300 EUR', ['NL91ABNA0417164300']],
    ['NO93 8601 1117 947 kr 100', ['NO9386011117947']],
    ['BE68 5390 0754 7034 NL91 ABNA 0417 1643 00', ['BE68539007547034', 'NL91ABNA0417164300']],
    ['NL91ABNA0417164300 en nogmaals NL91 ABNA 0417 1643 00', ['NL91ABNA0417164300']],
    ['XNL91ABNA0417164300', []],
    // Groups as banks print them, not only in fours.
    ['IBAN FR76 3000 6000 0112 3456 7890 189', ['FR7630006000011234567890189']],
    ['IBAN FR76 30006 00001 12345678901 89', ['FR7630006000011234567890189']],
    ['IBAN\tDE89\t3704\t0044\t0532\t0130\t00', ['DE89370400440532013000']],
    ['IBAN: DE89  3704  0044  0532  0130  00', ['DE89370400440532013000']],
    ['', []],
  ])('%j gives %j', (text, expected) => {
    expect(findIbans(text)).toEqual(expected);
  });
});
