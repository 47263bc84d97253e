import { describe, expect, it } from 'vitest';
import { lineTotalsDoubt, resultDoubt, unreadOpeningLines, vatCodeDoubts } from './doubts';
import { readXafXml } from './readXml';
import { buildViewModel } from './viewModel';

const line = (nr: number, account: string, amount: string, type: string, vat = '') =>
  `<trLine><nr>${nr}</nr><accID>${account}</accID><docRef>1</docRef><effDate>2023-01-31</effDate>` +
  `<amnt>${amount}</amnt><amntTp>${type}</amntTp>${vat}</trLine>`;
const vat = (amount: string, type: string, code: string) =>
  `<vat><vatID>${code}</vatID><vatPerc>21.000</vatPerc><vatAmnt>${amount}</vatAmnt><vatAmntTp>${type}</vatAmntTp></vat>`;
const transaction = (lines: string) =>
  `<transaction><nr>7</nr><periodNumber>1</periodNumber><trDt>2023-01-31</trDt>${lines}</transaction>`;

/** A sale of 100.00 with its VAT, and what `extra` puts beside it in the file. */
function file({
  sale = line(2, '8000', '100.00', 'C', vat('21.00', 'C', '2')),
  lines = '',
  opening = '',
  stray = '',
} = {}) {
  return (
    '<?xml version="1.0" encoding="UTF-8"?><auditfile xmlns="http://www.auditfiles.nl/XAF/3.2">' +
    '<header><fiscalYear>2023</fiscalYear><startDate>2023-01-01</startDate><endDate>2023-12-31</endDate>' +
    '<curCode>EUR</curCode></header><company><companyName>Test BV</companyName>' +
    '<taxRegistrationCountry>NL</taxRegistrationCountry><taxRegIdent>NL001234567B01</taxRegIdent>' +
    '<generalLedger><ledgerAccount><accID>8000</accID><accDesc>Omzet</accDesc><accTp>P</accTp></ledgerAccount>' +
    '<ledgerAccount><accID>1300</accID><accDesc>Debiteuren</accDesc><accTp>B</accTp></ledgerAccount></generalLedger>' +
    '<vatCodes><vatCode><vatID>2</vatID><vatDesc>Hoog</vatDesc></vatCode></vatCodes>' +
    (opening ? `<openingBalance><opBalDate>2023-01-01</opBalDate>${opening}</openingBalance>` : '') +
    '<transactions><journal><jrnID>V</jrnID><desc>Verkoop</desc>' +
    transaction(line(1, '1300', '121.00', 'D') + sale + lines) +
    stray +
    '</journal></transactions></company></auditfile>'
  );
}
const obLine = (account: string, amount: string) =>
  `<obLine><nr>1</nr><accID>${account}</accID><amnt>${amount}</amnt><amntTp>C</amntTp></obLine>`;

describe('what the overview marks as in doubt', () => {
  it.each([
    ['a file read in full', file(), undefined, undefined, 0, []],
    // An amount read as 0 leaves the totals and the result short by an amount nobody knows.
    [
      'a line amount that cannot be read',
      file({ lines: line(3, '8000', '12,5', 'D') }),
      'onzeker: 1 bedrag niet te lezen',
      'onzeker: 1 bedrag niet te lezen',
      0,
      [['8000', 1]],
    ],
    [
      'lines outside a transaction',
      file({ stray: line(9, '8000', '5.00', 'C') + line(10, '1300', '5.00', 'D') }),
      'onzeker: 2 regels buiten een boeking',
      'onzeker: 2 regels buiten een boeking',
      0,
      [],
    ],
    // An unread opening balance moves the result only when it stands on a profit-and-loss account.
    [
      'an opening amount on a profit-and-loss account',
      file({ opening: obLine('8000', 'x') + obLine('1300', '10.00') }),
      undefined,
      'onzeker: 1 beginsaldo niet te lezen',
      1,
      [],
    ],
    ['an opening amount on a balance account', file({ opening: obLine('1300', 'x') }), undefined, undefined, 1, []],
    // The result leaves out an account it cannot place, which may be one of profit and loss.
    [
      'a booking on an account that the ledger lacks',
      file({ lines: line(3, '4000', '5.00', 'D') + line(4, '1300', '5.00', 'C') }),
      undefined,
      'onzeker: 1 rekening met een saldo waarvan de soort onbekend is',
      0,
      [],
    ],
    [
      'a booking on an account typed neither "P" nor balance sheet, beside a line read as 0',
      file({ lines: line(3, '1300', '5.00', 'C') + line(4, '1300', 'x', 'D') }).replace(
        '<accTp>B</accTp>',
        '<accTp>M</accTp>',
      ),
      'onzeker: 1 bedrag niet te lezen',
      'onzeker: 1 bedrag niet te lezen, 1 rekening met een saldo waarvan de soort onbekend is',
      0,
      [['1300', 1]],
    ],
  ])('%s', (_, text, totals, result, opening, accounts) => {
    const af = readXafXml(text);
    expect(lineTotalsDoubt(af)).toBe(totals);
    expect(resultDoubt(af, buildViewModel(af).balances)).toBe(result);
    expect(unreadOpeningLines(af)).toBe(opening);
    // The trial balance marks the accounts whose lines hold an amount read as 0.
    expect(
      buildViewModel(af)
        .balances.filter((b) => b.unread)
        .map((b) => [b.code, b.unread]),
    ).toEqual(accounts);
  });

  it('marks each VAT code whose VAT holds an amount on a side in doubt, with how much could move', () => {
    // Two returns whose VAT is written with a minus beside its side, and nothing booked on a VAT account
    // to settle them: code 2 (listed) and code 9 (not in the list) are in doubt; code 2's sale is not.
    const af = readXafXml(
      file({
        lines:
          line(3, '8000', '10.00', 'D', vat('-2.10', 'D', '2')) + line(4, '8000', '5.00', 'D', vat('-1.05', 'D', '9')),
      }),
    );
    expect(vatCodeDoubts(af)).toEqual([
      {
        code: '2',
        text: 'Btw onzeker: 1 bedrag staat met een min naast zijn kant; anders gelezen is de btw van deze code 4,20 meer debet.',
      },
      {
        code: '9',
        text: 'Btw onzeker: 1 bedrag staat met een min naast zijn kant; anders gelezen is de btw van deze code 2,10 meer debet.',
      },
    ]);
    expect(vatCodeDoubts(readXafXml(file()))).toEqual([]);
  });
});
