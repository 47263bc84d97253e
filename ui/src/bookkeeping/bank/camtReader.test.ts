// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { DOCTYPE_TEXT } from './camtReader';
import { parseStatementText } from './statement';
import { readStatementText } from './statementReading';

const parseCamt053Text = (xml: string) => parseStatementText(xml)!;

const NS = 'urn:iso:std:iso:20022:tech:xsd:camt.053.001.02';

function camt(statementBody: string): string {
  return `<?xml version='1.0' encoding='UTF-8'?><Document xmlns="${NS}"><BkToCstmrStmt><Stmt>${statementBody}</Stmt></BkToCstmrStmt></Document>`;
}

const bal = (code: string, amount: string, ind = 'CRDT', date = '2024-01-01') =>
  `<Bal><Tp><CdOrPrtry><Cd>${code}</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">${amount}</Amt><CdtDbtInd>${ind}</CdtDbtInd><Dt><Dt>${date}</Dt></Dt></Bal>`;

const entry = (ind: string, reversal: string, details = '', extra = '') =>
  `<Ntry><Amt Ccy="EUR">10.00</Amt><CdtDbtInd>${ind}</CdtDbtInd><RvslInd>${reversal}</RvslInd>${extra}` +
  `<BookgDt><DtTm>2024-01-05T10:00:00</DtTm></BookgDt><AcctSvcrRef>SVC1</AcctSvcrRef>` +
  `<AddtlNtryInf>Extra info</AddtlNtryInf>${details}</Ntry>`;

const parties =
  '<RltdPties><Dbtr><Nm>Betaler BV</Nm></Dbtr><DbtrAcct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></DbtrAcct>' +
  '<Cdtr><Pty><Nm>Ontvanger NV</Nm></Pty></Cdtr><CdtrAcct><Id><IBAN>NL04RABO0200112244</IBAN></Id></CdtrAcct></RltdPties>';

describe('CAMT.053', () => {
  test('OPBD is the opening balance before PRCD, as the conversion takes it; account, owner and number', () => {
    const file = parseCamt053Text(
      camt(
        '<Id>S1</Id><ElctrncSeqNb>7</ElctrncSeqNb><Acct><Id><Othr><Id>123456789</Id></Othr></Id><Ownr><Nm>Bakker</Nm></Ownr></Acct>' +
          bal('PRCD', '5.00', 'DBIT', '2023-12-31') +
          bal('OPBD', '9.00') +
          bal('CLBD', '15.00', 'CRDT', '2024-01-31'),
      ),
    );
    expect(file.statements[0]).toMatchObject({
      account: '123456789',
      owner: 'Bakker',
      number: '7',
      currency: 'EUR',
      opening: { date: '2024-01-01', amount: 9, currency: 'EUR' },
      closing: { date: '2024-01-31', amount: 15 },
    });
  });

  test.each([
    ['CRDT', 'false', 'Betaler BV', 'NL91ABNA0417164300', 10],
    ['CRDT', 'true', 'Ontvanger NV', 'NL04RABO0200112244', 10],
    ['DBIT', 'false', 'Ontvanger NV', 'NL04RABO0200112244', -10],
    ['DBIT', 'true', 'Betaler BV', 'NL91ABNA0417164300', -10],
    // An XML boolean: "1" is "true".
    ['CRDT', '1', 'Ontvanger NV', 'NL04RABO0200112244', 10],
  ])('%s reversal %s reads the other party as %s', (ind, reversal, name, iban, amount) => {
    const [tx] = parseCamt053Text(camt(entry(ind, reversal, `<NtryDtls><TxDtls>${parties}</TxDtls></NtryDtls>`)))
      .statements[0].transactions;
    expect(tx).toMatchObject({ id: '0-0-0', counterparty: name, counterIban: iban, amount, bookingDate: '2024-01-05' });
    // One detail without an amount of its own takes the entry's; no texts: the entry's information.
    expect(tx).toMatchObject({ description: 'Extra info', reference: 'SVC1' });
    expect(tx.valueDate).toBe('2024-01-05');
  });

  test('a pending entry without details, bank codes and several details with their own texts', () => {
    const several =
      '<NtryDtls><TxDtls><Refs><EndToEndId>E2E-1</EndToEndId></Refs><AmtDtls><TxAmt><Amt Ccy="EUR">4.00</Amt></TxAmt></AmtDtls>' +
      '<RmtInf><Ustrd> factuur </Ustrd><Ustrd>2024-0012</Ustrd></RmtInf></TxDtls>' +
      '<TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs><Amt Ccy="EUR">6.00</Amt><RmtInf><Strd><CdtrRefInf><Ref>3123456787031001</Ref></CdtrRefInf></Strd></RmtInf></TxDtls>' +
      '</NtryDtls>';
    const file = parseCamt053Text(
      camt(
        entry(
          'DBIT',
          'false',
          '',
          '<Sts>PDNG</Sts><BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn></BkTxCd>',
        ) + entry('DBIT', 'false', several),
      ),
    );
    const [pending, first, second] = file.statements[0].transactions;
    expect(pending).toMatchObject({
      id: '0-0',
      pending: true,
      amount: -10,
      code: 'PMNT/RCDT/ESCT',
      description: 'Extra info',
      reference: 'SVC1',
    });
    expect(first).toMatchObject({ id: '0-1-0', amount: -4, description: 'factuur 2024-0012', reference: 'E2E-1' });
    // Each detail shows its own amount where they add up to the entry's.
    expect(second).toMatchObject({
      id: '0-1-1',
      amount: -6,
      paymentReference: '3123456787031001',
      description: 'Betalingskenmerk 3123456787031001',
      reference: 'SVC1',
    });
  });

  test('a proprietary status is read as the code is, and a page balance coded with sub-type INTM is intermediate', () => {
    const page = (balance: string) => balance.replace('</Tp>', '<SubTp><Cd>INTM</Cd></SubTp></Tp>');
    const reading = readStatementText(
      camt(
        bal('OPBD', '20.00') +
          entry('DBIT', 'false', '', '<Sts><Prtry>PDNG</Prtry></Sts>') +
          entry('DBIT', 'false', '', '<Sts><Prtry>BOOK</Prtry></Sts>') +
          page(bal('CLBD', '10.00')),
      ),
    )!;
    const [s] = reading.statements;
    expect(s.entries.map((e) => e.pending)).toEqual([true, false]);
    expect([s.opening?.intermediate, s.closing?.intermediate]).toEqual([false, true]);
  });

  const detail = (amount: string) => `<TxDtls>${amount}<RmtInf><Ustrd>post</Ustrd></RmtInf></TxDtls>`;
  test.each([
    ['a detail without an amount', detail('<Amt Ccy="EUR">4.00</Amt>') + detail('')],
    ['a detail in another currency', detail('<Amt Ccy="EUR">4.00</Amt>') + detail('<Amt Ccy="USD">6.00</Amt>')],
    ['amounts that do not add up', detail('<Amt Ccy="EUR">4.00</Amt>') + detail('<Amt Ccy="EUR">5.00</Amt>')],
    [
      'parts that add up only without their directions',
      detail('<Amt Ccy="EUR">6.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>') +
        detail('<Amt Ccy="EUR">4.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>'),
    ],
  ])('a batch with %s is shown whole, and the view says so', (_, details) => {
    const file = parseCamt053Text(
      camt(
        bal('OPBD', '20.00') +
          entry('DBIT', 'false', `<NtryDtls>${details}</NtryDtls>`, '<Sts>BOOK</Sts>') +
          bal('CLBD', '10.00'),
      ),
    );
    expect(file.statements[0].transactions.map((t) => [t.id, t.amount])).toEqual([['0-0', -10]]);
    expect(file.statements[0].check).toEqual({ state: 'klopt' });
    expect(file.warnings).toEqual([
      'Bij 1 verzamelboeking tellen de bedragen van de posten niet op tot het bedrag van de boeking; die boeking staat als één transactie in de lijst',
    ]);
  });

  test('a batch whose parts add up with their own directions shows each part with its sign', () => {
    const parts =
      detail('<Amt Ccy="EUR">12.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>') +
      detail('<Amt Ccy="EUR">2.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>');
    const file = parseCamt053Text(
      camt(bal('OPBD', '20.00') + entry('DBIT', 'false', `<NtryDtls>${parts}</NtryDtls>`) + bal('CLBD', '10.00')),
    );
    expect(file.statements[0].transactions.map((t) => [t.id, t.amount])).toEqual([
      ['0-0-0', -12],
      ['0-0-1', 2],
    ]);
    expect(file.warnings).toEqual([]);
  });

  test.each([
    ['in another currency', '<AmtDtls><TxAmt><Amt Ccy="SEK">0</Amt></TxAmt></AmtDtls>'],
    // What was instructed before the bank's charges; the account moved by the entry's amount.
    ['that differs from the entry', '<AmtDtls><TxAmt><Amt Ccy="EUR">12.00</Amt></TxAmt></AmtDtls>'],
    ['against the entry', '<Amt Ccy="EUR">10.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>'],
  ])('a single detail with an amount %s shows the entry', (_, amount) => {
    const [tx] = parseCamt053Text(camt(entry('CRDT', 'false', `<NtryDtls>${detail(amount)}</NtryDtls>`))).statements[0]
      .transactions;
    expect([tx.amount, tx.currency]).toEqual([10, 'EUR']);
  });

  test('entries in another currency than the balances are not checked against them', () => {
    const body =
      bal('OPBD', '1.00') + entry('CRDT', 'false', '', '<Sts>BOOK</Sts>').replace('EUR', 'USD') + bal('CLBD', '11.00');
    expect(parseCamt053Text(camt(body)).statements[0].check).toEqual({
      state: 'onbekend',
      reason: 'er zijn boekingen in USD bij een saldo in EUR',
    });
  });

  const usd = (b: string) => b.replace('EUR', 'USD');
  test.each([
    [
      'each currency with both balances',
      bal('OPBD', '1.00') +
        usd(bal('OPBD', '5.00')) +
        entry('CRDT', 'false') +
        usd(entry('DBIT', 'false')) +
        bal('CLBD', '11.00') +
        usd(bal('CLBD', '5.00', 'DBIT')),
      [
        ['EUR', 1, 11, [10], { state: 'klopt' }],
        ['USD', 5, -5, [-10], { state: 'klopt' }],
      ],
    ],
    [
      'an opening balance in one currency and a closing balance in another',
      bal('OPBD', '1.00') + entry('CRDT', 'false') + usd(bal('CLBD', '2.00')),
      [
        ['EUR', 1, undefined, [10], { state: 'onbekend', reason: 'het eindsaldo ontbreekt' }],
        ['USD', undefined, 2, [], { state: 'onbekend', reason: 'het beginsaldo ontbreekt' }],
      ],
    ],
  ])('a statement of an account in several currencies: %s', (_, body, expected) => {
    const file = parseCamt053Text(camt(`<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></Acct>${body}`));
    expect(
      file.statements.map((s) => [
        s.currency,
        s.opening?.amount,
        s.closing?.amount,
        s.transactions.map((t) => t.amount),
        s.check,
      ]),
    ).toEqual(expected);
    expect(file.statements.every((s) => s.transactions.every((t) => t.currency === s.currency))).toBe(true);
  });

  const undated = '<Ntry><Amt Ccy="EUR">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd></Ntry>';
  const period = (from: string, to: string) =>
    `<FrToDt><FrDtTm>${from}T00:00:00</FrDtTm><ToDtTm>${to}T23:59:59</ToDtTm></FrToDt>`;
  test.each([
    [
      'one day by its balances',
      bal('OPBD', '1.00', 'CRDT', '2024-03-07') + bal('CLBD', '2.00', 'CRDT', '2024-03-07'),
      '2024-03-07',
    ],
    [
      'one day by its period',
      period('2024-03-08', '2024-03-08') + bal('OPBD', '1.00') + bal('CLBD', '2.00', 'CRDT', '2024-01-02'),
      '2024-03-08',
    ],
    ['days by its period', period('2024-03-07', '2024-03-08') + bal('OPBD', '1.00') + bal('CLBD', '2.00'), undefined],
    [
      'days by its balances',
      bal('OPBD', '1.00', 'CRDT', '2024-03-06') + bal('CLBD', '2.00', 'CRDT', '2024-03-07'),
      undefined,
    ],
  ])('an entry without a date in a statement of %s', (_, balances, day) => {
    // The balances may follow the entries.
    const file = parseCamt053Text(camt(undated + balances));
    const transactions = file.statements[0].transactions;
    if (day === undefined) {
      expect(transactions).toEqual([]);
      expect(file.warnings).toEqual(['1 boeking zonder datum overgeslagen']);
      return;
    }
    expect(transactions.map((t) => [t.bookingDate, t.valueDate, t.amount])).toEqual([[day, day, 1]]);
    expect(file.warnings).toEqual(['Bij 1 boeking stond geen datum; de dag van het afschrift is gebruikt']);
  });

  test.each([
    // As a Lithuanian bank's day statements write them: no CdtDbtInd. A zero balance has no sign to miss.
    ['', '801.55', 801.55, ['Bij 1 saldo stond niet of het credit of debet is; als credit (positief) gelezen']],
    [
      '<CdtDbtInd>CR</CdtDbtInd>',
      '801.55',
      801.55,
      ['Bij 1 saldo stond niet of het credit of debet is; als credit (positief) gelezen'],
    ],
    ['<CdtDbtInd>DBIT</CdtDbtInd>', '801.55', -801.55, []],
    ['', '0', 0, []],
    // Every way XML Schema writes a decimal reads as that number; what is no decimal reads as none.
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '+200.50', 200.5, []],
    ['<CdtDbtInd>DBIT</CdtDbtInd>', '+200.50', -200.5, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '007.10', 7.1, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '200.', 200, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '.5', 0.5, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '+.5', 0.5, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '+', undefined, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '.', undefined, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '++1.00', undefined, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '+-1.00', undefined, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '+ 1.00', undefined, []],
    ['<CdtDbtInd>CRDT</CdtDbtInd>', '1.2.3', undefined, []],
  ])('a balance with %j: read as %s, with warnings %j', (indicator, amount, closing, warnings) => {
    const file = parseCamt053Text(
      camt(
        `<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">${amount}</Amt>${indicator}<Dt><Dt>2024-01-02</Dt></Dt></Bal>`,
      ),
    );
    expect(file.statements[0].closing?.amount).toBe(closing);
    expect(file.warnings).toEqual(warnings);
  });

  test.each([
    ['+10.00', [10], []],
    ['.5', [0.5], []],
    ['-10.00', [], ['1 boeking zonder leesbaar bedrag overgeslagen']],
  ])('an entry of %s is read as %j', (amount, amounts, warnings) => {
    const file = parseCamt053Text(camt(entry('CRDT', 'false').replace('10.00', amount)));
    expect(file.statements[0].transactions.map((t) => t.amount)).toEqual(amounts);
    expect(file.warnings).toEqual(warnings);
  });

  test('an entry without a status is booked: a statement reports booked entries', () => {
    const [tx] = parseCamt053Text(camt(entry('CRDT', 'false'))).statements[0].transactions;
    expect(tx.pending).toBeUndefined();
  });

  test('what the conversion leaves out, the view leaves out; entries without an amount, a direction or a date are counted', () => {
    const noCurrency =
      '<Ntry><Amt>1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><ValDt><Dt>2024-01-02</Dt></ValDt></Ntry>';
    const noDate = '<Ntry><Amt Ccy="EUR">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts></Ntry>';
    // Read as a debit before, with nothing said: the amount could be either way.
    const direction = (ind: string) =>
      `<Ntry><Amt Ccy="EUR">1.00</Amt>${ind}<Sts>BOOK</Sts><ValDt><Dt>2024-01-02</Dt></ValDt></Ntry>`;
    const noDirection = direction('') + direction('<CdtDbtInd>credit</CdtDbtInd>');
    const file = parseCamt053Text(camt(noCurrency + noDirection + noDate + bal('ITBD', '1.00') + bal('CLBD', '1,00')));
    expect(file.statements[0].transactions).toEqual([]);
    expect(file.statements[0].opening).toBeUndefined();
    expect(file.statements[0].closing).toBeUndefined();
    expect(file.warnings).toEqual([
      '1 boeking zonder leesbaar bedrag overgeslagen',
      '2 boekingen zonder richting (bij of af) overgeslagen',
      '1 boeking zonder datum overgeslagen',
    ]);
  });

  test.each([
    ['<Document><BkToCstmrStmt><Stmt></Document>', 'Ongeldige XML'],
    // A DOCTYPE is refused before it is parsed, with the back end's words.
    [
      '<?xml version="1.0"?><!DOCTYPE Document [<!ENTITY n "Jansen">]><Document><BkToCstmrStmt/></Document>',
      DOCTYPE_TEXT,
    ],
    ['<!DOCTYPE Document><Document><BkToCstmrStmt/></Document>', DOCTYPE_TEXT],
    ['<Document><BkToCstmrStmt/></Document>', 'Het CAMT.053-bestand bevat geen afschriften'],
    [
      '<Document><BkToCstmrAcctRpt/><!-- BkToCstmrStmt --></Document>',
      'Dit is een CAMT.052- of CAMT.054-bestand, geen CAMT.053-afschrift',
    ],
  ])('%s is refused', (xml, error) => expect(() => parseCamt053Text(xml)).toThrow(error));
});
