// Inputs that try to break the reader or make a pattern backtrack without end.

import { render } from './makeInvoice';
import { TRUTHS } from './truths';

const invoice = render(TRUTHS[0]);
const MB = 1_000_000;

export const ADVERSARIAL: readonly [string, string][] = [
  ['empty', ''],
  ['only blanks', ' \n\t\n  '.repeat(1000)],
  ['10 MB of invoice lines', invoice.repeat(Math.ceil((10 * MB) / invoice.length)).slice(0, 10 * MB)],
  [
    '10 MB on one line',
    invoice
      .replace(/\n/g, ' ')
      .repeat(Math.ceil((10 * MB) / invoice.length))
      .slice(0, 10 * MB),
  ],
  [
    'control characters',
    Array.from(
      { length: 200_000 },
      (_, i) => String.fromCharCode((i * 7919) % 32) + (i % 5 ? '' : 'Totaal 12,50'),
    ).join(''),
  ],
  [
    'numbers of 40 digits',
    `Totaal ${'1'.repeat(40)},00\nBTW 21% ${'9'.repeat(40)},00 ${'8'.repeat(40)},00\nIBAN NL${'1'.repeat(40)}`,
  ],
  ['a run of digits', '1'.repeat(200_000)],
  ['digits and points', '1.'.repeat(100_000)],
  ['digits and commas', '1,'.repeat(100_000)],
  ['digit groups', '1.234'.repeat(40_000)],
  ['digits and blanks', '1 '.repeat(100_000)],
  ['digits and dashes', '01-'.repeat(70_000)],
  ['digits and slashes', '1/'.repeat(100_000)],
  ['mixed separators', "12,34.56'78 ".repeat(20_000)],
  ['dates in a row', '01-01-2020 '.repeat(20_000)],
  ['a VAT line with many amounts', `BTW 21% ${'1,00 '.repeat(20_000)}`],
  ['blanks after incl. btw', `Totaal incl. btw${' '.repeat(100_000)}x`],
  ['blanks after a credit word', `Creditnota voor${' '.repeat(100_000)}x`],
  ['repeated label words', 'btw totaal bruto kosten af '.repeat(20_000)],
  ['repeated currency marks', '$€£kr E'.repeat(30_000)],
  ['repeated country prefixes', 'BTW NL DE BE '.repeat(20_000)],
  ['lines of totals', 'Totaal 1,00\nPIN 2,00\n'.repeat(20_000)],
];
