import { describe, expect, it } from 'vitest';
import { patternAmount, xmlAmount } from './numbers';

describe('xmlAmount', () => {
  // The fast path reads by hand what the general reading reads by pattern; they must agree.
  it('reads every form as the general reading does', () => {
    const forms = [
      ...['0', '-0', '+0', '-0.001', '0.005', '0.0049', '12.345', '-12.345', '12.344', '.5', '5.', '.', '-', '+', ''],
      ...['007.10', '1,00', '1e3', '1.2.3', ' 5 ', '\u00a05\u00a0', '5\u2003', '0x10', '١٢', '--5', '+-5', '5-'],
      ...['123456789012345.678', '9999999999999999999.99', '1' + '0'.repeat(25), '12.3456789'],
    ];
    for (const raw of forms) expect([raw, xmlAmount(raw)]).toEqual([raw, patternAmount(raw)]);
    expect(xmlAmount(undefined)).toBeUndefined();
  });
});
