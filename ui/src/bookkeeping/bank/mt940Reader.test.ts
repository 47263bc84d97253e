// The MT940 reading as the bank view shows it. The reader itself is checked against the back end's, file
// by file, in the end-to-end differential test; these are the view's own readings of the fields.
import { describe, expect, test } from 'vitest';
import { joinDescriptionLines } from './field86Reader';
import { parseMt940 } from './mt940Reader';
import type { BankTransaction, ParsedStatementFile } from './model';
import { parseStatementText } from './statement';
import { StatementError } from './statementModel';

const statement = (...fields: string[]) =>
  [':20:A', ':25:NL91ABNA0417164300EUR', ':60F:C240101EUR0,', ...fields, ':62F:C240131EUR0,', '-'].join('\r\n');

function read(text: string): ParsedStatementFile {
  const file = parseStatementText(text);
  if (!file) throw new Error('no statement');
  return file;
}

const only = (...fields: string[]): BankTransaction => read(statement(...fields)).statements[0].transactions[0];

describe('field 61', () => {
  test.each([
    [
      '2401150115CR123,45NTRFREF1//BANK1',
      { bookingDate: '2024-01-15', valueDate: '2024-01-15', amount: 123.45, code: 'TRF', reference: 'REF1' },
    ],
    ['240115RD10,00NTRFX', { amount: 10, reference: 'X' }],
    ['240115RC10,00NTRFX', { amount: -10, reference: 'X' }],
    ['991231D5,00NMSCNONREF//B', { bookingDate: '1999-12-31', amount: -5, reference: 'B', code: 'MSC' }],
    // Penta (on Solaris) writes no type, only "NONREF": no type "NONR" and no reference "EF".
    ['2009020902D20,00NONREF', { amount: -20, reference: undefined }],
    [
      '240115C1,NTRF1234567890123456',
      { amount: 1, paymentReference: '1234567890123456', reference: '1234567890123456' },
    ],
    // The entry date is the booking date; the value date stays beside it.
    [
      '1105210523D107,N426NONREF',
      { bookingDate: '2011-05-23', valueDate: '2011-05-21', amount: -107, code: '426', reference: undefined },
    ],
    ['240115C1,00NTRFEREF', { amount: 1, reference: undefined }],
    // Blanks where the entry date stands, as some banks write it.
    ['200101    D65,00NTRFNONREF', { bookingDate: '2020-01-01', amount: -65, reference: undefined }],
    // 30 February is the month's last day: never shown as a date that does not exist.
    ['2002300230D1,00NTRFNONREF', { bookingDate: '2020-02-29', valueDate: '2020-02-29', reference: undefined }],
    // Older Rabobank: the counter account where the reference stands, the name after it.
    ['110527D1213,28N0440121470966      W.P. Jansen', { reference: '0121470966', extra: 'W.P. Jansen' }],
    // Commerzbank: a blank before the type, and the label of an empty customer reference.
    ['2001150115D12,35 NRTIKREF+//2016021783252833', { amount: -12.35, code: 'RTI', reference: '2016021783252833' }],
  ])('%s', (line, { reference, ...expected }: Partial<BankTransaction>) => {
    const tx = only(`:61:${line}`);
    expect(tx).toMatchObject({ currency: 'EUR', ...expected });
    expect(tx.reference).toBe(reference);
  });

  test.each([
    // Knab's second statement of 29-07-2014: its balances do not close, so 500 may be meant otherwise.
    [':60F:C140729EUR3058,98', ':62F:C140730EUR798,98', [undefined, true]],
    // The one amount without its comma that closes the balances is what the bank meant.
    [':60F:C140729EUR3058,98', ':62F:D140730EUR3701,02', [undefined, undefined]],
  ])('an amount without its decimal comma, between %s and %s', (opening, closing, unsure) => {
    const text = statement(':61:1407290729D7260,NTRFNONREF', ':61:1407290729C500NTRF29-07-2014 10:05//B4G')
      .replace(':60F:C240101EUR0,', opening)
      .replace(':62F:C240131EUR0,', closing);
    const file = read(text);
    const transactions = file.statements[0].transactions;
    expect(transactions.map((t) => t.amount)).toEqual([-7260, 500]);
    expect(transactions.map((t) => t.unsureAmount !== undefined || undefined)).toEqual(unsure);
    expect(file.warnings.some((w) => w.includes('zonder decimaalkomma'))).toBe(unsure.includes(true));
  });

  test('the IBAN of the later lines, and a line that is no entry refuses the file with its text', () => {
    expect(only(':61:240115C5,00NTRFNONREF\r\nNL91ABNA\r\n0417164300').counterIban).toBeUndefined();
    expect(only(':61:240115C5,00NTRFNONREF\r\nNL91ABNA0417164300', ':86:x').counterIban).toBe('NL91ABNA0417164300');
    expect(() => read(statement(':61:GEEN BOEKING'))).toThrow(
      new StatementError('Ongeldige boekingsregel: :61:GEEN BOEKING'),
    );
  });
});

describe('the envelope trailer "-XXX" of ING and Van Lanschot ends the message', () => {
  // It was read as part of the last field: after the closing balance it refused the file ("Ongeldig
  // eindsaldo"), after field 64 it lost the available balance, after field 86 it joined its text.
  const head = '0000 01INGBNL2AXXXX00001\n940 00\n:20:P1\n:25:NL77INGB0574908765EUR\n:60F:C140119EUR1,00\n';
  test.each([
    [':62F:C140120EUR1,00\n-XXX\n', false, undefined],
    [':62F:C140120EUR1,00\n:64:C140120EUR1,00\n-XXX\n', true, undefined],
    [':62F:C140120EUR1,00\n:86:/SUM/0/0/0,00/0,00/\n -XXX \n', false, '/SUM/0/0/0,00/0,00/'],
  ])('after %j', (tail, available, info) => {
    const [s] = parseMt940(head + tail);
    expect(s.closing?.amount).toBe('100000');
    expect(s.closingAvailable !== undefined).toBe(available);
    expect(s.additionalInfo).toBe(info);
  });
});

describe('a statement without its balances', () => {
  // The statements of a file often share one reference (SNS's "0000000000"): the number tells which one it is.
  test.each([
    [':60F:C171229EUR1,', 'Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)'],
    [':62F:C171229EUR1,', 'Afschrift 0000000000 (nummer 363/1) mist een beginsaldo (:60F:)'],
    ['', 'Afschrift 0000000000 (nummer 363/1) mist een begin- en eindsaldo (:60F: en :62F:)'],
  ])('with %j refuses the file: %s', (balance, error) => {
    const text = [':20:0000000000', ':25:NL05SNSB0908244436', ':28C:363/1', balance, ':61:1712291229D35,00NINC', '-'];
    expect(() => parseMt940(text.filter((f) => f !== '').join('\n'))).toThrow(new StatementError(error));
  });

  // A statement without its closing balance is left out and named; the whole statements around it are read.
  const sns = (number: string, ...fields: string[]) =>
    [':20:0000000000', ':25:NL05SNSB0908244436', `:28C:${number}`, ...fields].join('\n') + '\n';
  const whole = sns('362/1', ':60F:C171228EUR10,', ':61:1712281228D3,00NINC', ':62F:C171228EUR7,');
  const cut = sns('363/1', ':60F:C171229EUR7,', ':61:1712291229D35,00NINC', ':61:1712291229C1,00NINC');
  const next = sns('364/1', ':60F:C171230EUR7,', ':61:1712301230C5,00NINC', ':62F:C171230EUR12,');
  const noBalances = sns('365/1', ':61:1712311231D35,00NINC');
  const cutText =
    'Afschrift 0000000000 (nummer 363/1, rekening NL05SNSB0908244436, beginsaldo per 29-12-2017) mist een eindsaldo (:62F:); dat afschrift is weggelaten (2 boekingen), de andere afschriften zijn gelezen';
  const noBalancesText =
    'Afschrift 0000000000 (nummer 365/1, rekening NL05SNSB0908244436, eerste boeking op 31-12-2017) mist een begin- en eindsaldo (:60F: en :62F:); dat afschrift is weggelaten (1 boeking), de andere afschriften zijn gelezen';
  test.each([
    ['cut off at the end of the file', whole + cut, [['362/1', 1, 7]], [cutText]],
    ['at the start', cut + whole, [['362/1', 1, 7]], [cutText]],
    [
      'between whole ones',
      whole + cut + next,
      [
        ['362/1', 1, 7],
        ['364/1', 1, 12],
      ],
      [cutText],
    ],
    [
      'two of them',
      whole + cut + noBalances + next,
      [
        ['362/1', 1, 7],
        ['364/1', 1, 12],
      ],
      [cutText, noBalancesText],
    ],
  ])('%s: left out and named, the others read', (_, text, statements, warnings) => {
    const file = read(text);
    expect(file.statements.map((s) => [s.number, s.transactions.length, s.closing?.amount])).toEqual(statements);
    expect(file.statements.map((s) => s.check.state)).toEqual(statements.map(() => 'klopt'));
    expect(file.warnings).toEqual(warnings);
  });
  test.each([
    ['alone', cut],
    ['with only others like it', cut + noBalances],
    ['after a statement that runs on', whole.replace(':62F:', ':62M:') + cut.replace(':60F:', ':60M:')],
    ['after a statement that runs on, between whole ones', whole + whole.replace(':62F:', ':62M:') + cut + next],
  ])('a statement without its closing balance %s still refuses the file', (_, text) => {
    expect(() => parseMt940(text)).toThrow(
      new StatementError('Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)'),
    );
  });
});

describe('field 86', () => {
  test('the structured form', () => {
    const tx = only(
      ':61:240101C1,NTRF',
      ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/BIC/ABNANL2A/NAME/Jan/REMI/USTD//factuur 12/EREF/NOTPROVIDED',
    );
    expect(tx).toMatchObject({ counterparty: 'Jan', counterIban: 'NL91ABNA0417164300', description: 'factuur 12' });
    expect(tx.reference).toBeUndefined();
    expect(tx.code).toBe('SEPA OVERBOEKING');
  });

  test('a structured remittance, a counterparty account and the first of a repeated code', () => {
    const tx = only(
      ':61:240101D1,NTRF',
      ':86:/CNTP/NL04RABO0200112244/RABONL2U/Belastingdienst///REMI/STRD/CUR/3123456787031001/NAME/Later/',
    );
    expect(tx).toMatchObject({
      counterIban: 'NL04RABO0200112244',
      paymentReference: '3123456787031001',
      description: 'Betalingskenmerk 3123456787031001',
      counterparty: 'Later',
    });
    expect(only(':61:240101D1,NTRF', ':86:/NAME/Eerste/NAME/Tweede/').counterparty).toBe('Eerste');
    // Rabobank opens the remittance twice; the empty first one does not hide the text.
    expect(only(':61:240101D1,NTRF', ':86:/ORDP//NAME/SEPAY/REMI//REMI/AFREK. BETAALAUTOMAAT').description).toBe(
      'AFREK. BETAALAUTOMAAT',
    );
  });

  // German banks' "?NN" sub-fields, in the shapes of public statements of Kontist, Deutsche Bank and a
  // Bundesbank test file.
  test.each([
    [
      '166?20Rechnung-Nr.: INV-00002 v. 13.02.21?30MGLSDE33XXX?31DE32334400000003909884?32DM PUTZ + STUCK UG',
      {
        counterparty: 'DM PUTZ + STUCK UG',
        counterIban: 'DE32334400000003909884',
        description: 'Rechnung-Nr.: INV-00002 v. 13.02.21',
      },
    ],
    [
      '171?00SEPA-LASTSCHRIFT?109310?20EREF+D979899680037?21MREF+7458.6345?22CRED+DE38ZZZ00000123456?23SVWZ+Beitrag Mai?30GENODEM1MSS?31DE04400694620000233025?32PETER TESTER',
      {
        counterparty: 'PETER TESTER',
        description: 'Beitrag Mai',
        reference: 'D979899680037',
        code: 'SEPA-LASTSCHRIFT',
      },
    ],
    [
      // A full sub-field (27 characters) runs on into the next; a shorter one ended a word.
      '166?00GUTSCHRIFT?20SVWZ+TO13 TF20010 MINT 2001?210 2007-08.30?31DE40250100300325207300?32Richter Renate 70 Zeichen B?33eginn Fuellzeichen',
      {
        counterparty: 'Richter Renate 70 Zeichen Beginn Fuellzeichen',
        description: 'TO13 TF20010 MINT 20010 2007-08.30',
      },
    ],
    [
      // Deutsche Bank runs the keys on in one text; each after a blank starts its own.
      '109?00SEPA-LASTSCHR. RETOURE CORE?109075/629?20EREF+A1.200080779.400143254?21.4961336 KREF+SEPA-DA202006?2201221740-34972000-P1 MREF+2?230852HW2723821 CRED+DE41EON0?240000129793 OAMT+11,85 SVWZ+?25SONSTIGE GRUENDE ENDABRECHN?26UNG NR. 500106875 ZU VERTRA?27400143254, KUNDENNUM MER 2?2802227779?30CSDBDE71XXX?31DE50712345600200691329?32TESTER',
      {
        counterparty: 'TESTER',
        counterIban: 'DE50712345600200691329',
        description: 'SONSTIGE GRUENDE ENDABRECHNUNG NR. 500106875 ZU VERTRA400143254, KUNDENNUM MER 2 02227779',
        reference: 'A1.200080779.400143254.4961336',
        code: 'SEPA-LASTSCHR. RETOURE CORE',
      },
    ],
    [
      // An identifier ends with its sub-field when that was not full: the free text after it is the purpose, as
      // the bank wrote it (Commerzbank's "MTLG:"), whether after a customer or an end-to-end reference.
      '191?00SEPA-UEBERW?100399?20KREF+TFNr 01022 MSGID CTSc-?2101 EBB?22MTLG:SEPA-Ueberweisungsauft?23rag Datei mit 0000001 Zahlu?24ngen',
      { description: 'MTLG:SEPA-Ueberweisungsauftrag Datei mit 0000001 Zahlungen', code: 'SEPA-UEBERW' },
    ],
    [
      '159?00RETOURE?100399?20EREF+EndToEndId TFNR 06 004?21 00002?22KREF+EndToEndId TFNR 06 004?23 00002?24MTLG:Grund nicht spezifizie?25rt Reject aus SEPA-Ueberwei?26sungsauftrag?34914',
      {
        description: 'MTLG:Grund nicht spezifiziert Reject aus SEPA-Ueberweisungsauftrag',
        reference: 'EndToEndId TFNR 06 004 00002',
      },
    ],
    [
      '159?00RETOURE?100399?20EREF+TFNR 40001 00005?21MTLG:Grund nicht spezifizie?22rt Reject aus SEPA-Ueberwei?23sungsauftrag?34914',
      {
        description: 'MTLG:Grund nicht spezifiziert Reject aus SEPA-Ueberweisungsauftrag',
        reference: 'TFNR 40001 00005',
      },
    ],
    [
      '008?00DAUERAUFTRAG?20EREF+NOTPROVIDED?21SVWZ+Miete Dezember?3010020030?31234567?32MUELLER?34339',
      { counterparty: 'MUELLER', counterIban: '234567', description: 'Miete Dezember', code: 'DAUERAUFTRAG' },
    ],
  ])('the German sub-fields of %s', (text, expected) => {
    const tx = only(':61:240101D1,NTRF', `:86:${text}`);
    expect(tx).toMatchObject(expected);
    if (!('reference' in expected)) expect(tx.reference).toBeUndefined();
  });

  // Triodos Bank's ">NN" sub-fields, in the shapes of its two public exports: the other account >10 (zeros for
  // bank costs), a text cut into 27-character pieces, the own account >31, and in the SEPA export the other
  // party's BIC and IBAN as the first two pieces.
  const sepaText =
    '>22TENAAMSTELLING TEGENREKENIN>23G EN ADRES TEGENREKENING EN >24 PLAATS TEGENREKENING EN EE>25N LANGE OMSCHRIJVING VAN DE >26 TRANSACTIE 111122223333444>274\r\n>310666666666';
  test.each([
    [
      '000>100000000000\r\n>20ALGEMENE TUSSENREKENING KOS>21TEN VAN 01-10-2010 TOT EN M\r\n>22ET 31-12-2010>310390123456',
      {},
      'ALGEMENE TUSSENREKENING KOSTEN VAN 01-10-2010 TOT EN MET 31-12-2010',
    ],
    ['000>100133967858\r\n>20 HUUR>21 KANTOOR - FEB 2010', { accountOther: '0133967858' }, 'HUUR KANTOOR - FEB 2010'],
    [
      '000>100555555555\r\n>20TENAAMSTELLING TEGENREKENIN>21G 1111222233334444 >310666666666',
      { accountOther: '0555555555' },
      'TENAAMSTELLING TEGENREKENING 1111222233334444',
    ],
    // A line break that took the blank at the end of a full piece.
    [
      '000>100555555555\r\n>23N LANGE OMSCHRIJVING VAN DE\r\n>24 TRANSACTIE\r\n>310666666666',
      { accountOther: '0555555555' },
      'N LANGE OMSCHRIJVING VAN DE TRANSACTIE',
    ],
    // Check digits that do not add up: the account as the bank gave it, no IBAN.
    [
      `000>100000000000\r\n>20BBBBAA2U\r\n>21AA99BBBB0555555555\r\n${sepaText}`,
      { accountOther: 'AA99BBBB0555555555', bic: 'BBBBAA2U' },
      'TENAAMSTELLING TEGENREKENING EN ADRES TEGENREKENING EN PLAATS TEGENREKENING EN EEN LANGE OMSCHRIJVING VAN DE TRANSACTIE 1111222233334444',
    ],
    // A valid IBAN; a payment reference cut across two full pieces reads whole.
    [
      '000>100000000000\r\n>20ABNANL2A\r\n>21NL91ABNA0417164300\r\n>22BOL.COM P1234567890 1234567>23890123456 BOL.COM C0001H18T\r\n>24D\r\n>310338505768',
      { iban: 'NL91ABNA0417164300', bic: 'ABNANL2A' },
      'BOL.COM P1234567890 1234567890123456 BOL.COM C0001H18TD',
    ],
    // A reference cut where the piece was full reads whole.
    [
      '000>100133967858>20BETALING VOOR FACTUUR F2024>21-0012 HUUR>310390123456',
      { accountOther: '0133967858' },
      'BETALING VOOR FACTUUR F2024-0012 HUUR',
    ],
    // A word of BIC shape without an account after it is text; a sub-field of another number stays in it.
    ['000>100000000000>20PAYMENTS>21JANUARI>32ZIE BIJLAGE', {}, 'PAYMENTS JANUARI ZIE BIJLAGE'],
  ])('the Triodos sub-fields of %j', (text, counterparty, description) => {
    const [s] = parseMt940(statement(':61:240101D1,NTRF', `:86:${text}`));
    const [d] = s.entries[0].details;
    expect(d.counterparty).toEqual(counterparty);
    expect(d.remittanceLines).toEqual([description]);
  });

  test('ASN and SNS: the account and name of field 61 that open field 86 are the counterparty', () => {
    const blank = ' '.repeat(65);
    const asn = only(
      ':61:2001020102D2000,00NOVBNL29INGB0006475121',
      'j blom',
      `:86:NL29INGB0006475121 j blom\r\n${blank}\r\nSalaris december 2019`,
    );
    expect(asn).toMatchObject({
      counterparty: 'j blom',
      counterIban: 'NL29INGB0006475121',
      description: 'Salaris december 2019',
    });
    // Where the two fields do not agree, field 86 stays a text.
    const other = only(':61:1206070608D20,00NIOB0987654321', 'iemand', ':86:0987654321 marechal s dit is een test');
    expect(other.counterparty).toBeUndefined();
    expect(other.description).toBe('0987654321 marechal s dit is een test');
  });

  test('the label form keeps each value up to the next label', () => {
    const tx = only(':61:240101D1,NTRF', ':86:NAAM: X OMSCHRIJVING: Y BETALINGSKENMERK: 1234 5678 9012 3456');
    expect(tx).toMatchObject({ counterparty: 'X', description: 'Y', paymentReference: '1234 5678 9012 3456' });
    // "KENMERK:" at the end of "BETALINGSKENMERK:" is no label of its own: the payment reference is no
    // end-to-end reference, and one written after it is read.
    expect(tx.reference).toBeUndefined();
    expect(
      only(':61:240101D1,NTRF', ':86:OMSCHRIJVING: Y BETALINGSKENMERK: 1234 KENMERK: E2E-7 NAAM: X'),
    ).toMatchObject({
      counterparty: 'X',
      description: 'Y',
      paymentReference: '1234',
      reference: 'E2E-7',
    });
    expect(only(':61:240101D1,NTRF', ':86:SEPA BETALING Fa 12').description).toBe('SEPA BETALING Fa 12');
    // ABN AMRO's acceptgiro payment: "ID DEBITEUR:" ends the payment reference before it.
    const abn =
      ':86:SEPA ACCEPTGIROBETALING          IBAN: NL86INGB0002445588\r\nBIC: INGBNL2A                    NAAM: ' +
      'BELASTINGDIENST\r\nBETALINGSKENM.: 1234567890098876 ID DEBITEUR: 777777777';
    expect(only(':61:240101D1,NTRF', abn)).toMatchObject({
      counterparty: 'BELASTINGDIENST',
      counterIban: 'NL86INGB0002445588',
      paymentReference: '1234567890098876',
    });
    // Knab's label for the other account.
    expect(only(':61:240101C1,NTRF', ':86:REK: NL26ABNA0999999999/NAAM: BEDRIJF VOF')).toMatchObject({
      counterparty: 'BEDRIJF VOF',
      counterIban: 'NL26ABNA0999999999',
    });
  });

  test.each([
    {
      what: 'Knab lists its labels after commas: the payment reference ends at the next one, not at "REK:"',
      fields: [
        ':61:1410221022C50,NTRFNONREF//ABCDE777777777',
        ':86:AAAAA BDBDNDKDKASDF, BETALINGSKENMERK: 00111111111, REFERENTI',
        'BC0101111111, 22-10-2014 15:01',
        'REK: 90000014/NAAM: KNAB',
      ],
      expected: { counterparty: 'KNAB', paymentReference: '00111111111' },
    },
    {
      what: "ING's older form names the other party before its labels; the text there stays in the description",
      fields: [
        ':61:140122D50,00NIC MARF',
        ':86:Europese Incasso, doorlopend NL80RABO0123456789 RABONL2U BOB NL72',
        'BOB998877665544 SEPA BOB213654789387485940392049 1234567898765432',
        ' Kenmerk: 3333.1111.2222.3333 Omschrijving: 987654321 01-01-2012',
        '  3 MND 9878878787 Servicecontract',
      ],
      expected: {
        counterparty: 'BOB',
        counterIban: 'NL80RABO0123456789',
        reference: '3333.1111.2222.3333',
        description:
          'Europese Incasso, doorlopend NL80RABO0123456789 RABONL2U BOB NL72BOB998877665544 SEPA ' +
          'BOB213654789387485940392049 1234567898765432 987654321 01-01-2012 3 MND 9878878787 Servicecontract',
      },
    },
    {
      what: "without a BIC of the account's country after it, a word is no BIC: the name stays in the text only",
      fields: [':61:240101D1,NTRF', ':86:Europese Overboeking NL80RABO0123456789 JANSSENS Omschrijving: huur'],
      expected: { counterparty: undefined, description: 'Europese Overboeking NL80RABO0123456789 JANSSENS huur' },
    },
  ])('$what', ({ fields, expected }) => {
    // A field the reading leaves out counts as undefined.
    expect({ counterparty: undefined, counterIban: undefined, ...only(...fields) }).toMatchObject(expected);
  });

  // Knab wraps field 86 at every word, and the lines are glued back without blanks.
  const knab = [
    ':86:/TRTP/SEPA',
    'OVERBOEKING/BBAN/90000014/BIC/KNABNL2HXXX/NAME/KNAB',
    '/REMI/EERSTE',
    'OVERBOEKING,',
    'BETALINGSKENMERK:',
    '0050002417734462,',
    'REF',
    'ERENTIENUMMAB0255499590,',
  ].join('\r\n');
  test("the payee of ING's older structured form, and the code after a return reason", () => {
    const text = statement(
      ':61:120130D1,45N038MARF',
      ':86:/RTRN/MS03//BUSP/Europese Incasso/eenmalig//BENM/NL50INGB00012345',
      '67/INGBNL2A/ING Bank N.V. inzake WeB///CSID/NL32ZZZ999999991234//',
      'MARF/EV45451//EREF/EV45451REP170112T1106//REMI/USTD//EV45451REP17',
      '0112T1106/',
    );
    const [entry] = parseMt940(text)[0].entries;
    expect(entry.details[0]).toMatchObject({
      returnReason: 'MS03',
      counterparty: { iban: 'NL50INGB0001234567', bic: 'INGBNL2A', name: 'ING Bank N.V. inzake WeB' },
      remittanceLines: ['EV45451REP170112T1106'],
    });
    expect(only(':61:240101C1,NTRF', ':86:/ORDP//NAME/J JANSEN/REMI/x')).toMatchObject({ counterparty: 'J JANSEN' });
    expect(only(':61:240101C1,NTRF', ':86:/ORDP//NAME/J JANSEN/REMI/x').counterIban).toBeUndefined();
  });

  test("Knab's domestic counter account", () => {
    expect(only(':61:240101C100,N110NL66RABO01295689//B6I14PGAHT6R1BM1', knab).counterIban).toBe('90000014');
    expect(only(':61:240101C1,NTRF', ':86:/IBAN/NL91ABNA0417164300/BBAN/417164300/NAME/X').counterIban).toBe(
      'NL91ABNA0417164300',
    );
  });

  test.each([
    [knab, '0050002417734462'],
    [':86:/REMI/USTD//FACTUUR 12 BETALINGSKENM.: 1234 5678 9012 3456 DANK U', '1234567890123456'],
    [':86:/REMI/betalingskenmerk0050002417734462', '0050002417734462'],
    [':86:/REMI/BETALINGSKENMERK:005000241773446214-09-2016', undefined],
    [':86:/REMI/BETALINGSKENMERK:005000241773446', undefined],
    [':86:/REMI/BETALINGSKENMERK: 1234 5678 9012 3456 7890', undefined],
    [':86:/REMI/BETALINGSKENMERK: 12345 678 9012 3456', undefined],
    [':86:/REMI/BETALINGSKENMERK:1111222233334444,BETALINGSKENMERK:5555666677778888', undefined],
    [':86:/REMI/KENMERK:0050002417734462', undefined],
    [':86:/REMI/USTD//BETALINGSKENMERK:0050002417734462/CDTRREF/3123456787031001/', '3123456787031001'],
  ])('a payment reference glued into the remittance text, only where certain: %s', (field, reference) => {
    const tx = only(':61:240101C100,N110NL66RABO01295689//B6I14PGAHT6R1BM1', field);
    expect(tx.paymentReference).toBe(reference);
    expect(tx.description).toMatch(/kenm/i);
  });

  test('several fields 86 after one entry are its description; after the closing balance the statement its own', () => {
    const file = read(
      [
        ':20:X',
        ':25:1291.99.348EUR',
        ':60F:C110614EUR473,17',
        ':61:110527D1213,28N0440121470966      W.P. Jansen',
        ':86:Terugboeking',
        ':86:NIET AKKOORD MET AFSCHRIJVING',
        ':86:KOSTEN KINDEROPVANG JUNI',
        ':62F:D110615EUR740,11',
        ':86:D000004',
      ].join('\n'),
    );
    const [tx] = file.statements[0].transactions;
    expect(tx.description).toBe('Terugboeking NIET AKKOORD MET AFSCHRIJVING KOSTEN KINDEROPVANG JUNI');
    expect(tx).toMatchObject({ amount: -1213.28, code: '044', reference: '0121470966' });
  });

  test('every field 86 of the statement itself is kept, before the first entry and after the closing balance', () => {
    // As Danske Bank writes it: only the last was kept, and a field after the closing balance replaced them all.
    const [s] = parseMt940(
      [
        ':20:3996',
        ':25:DABADKKK/1111.11.11111',
        ':60F:C100311NOK10,00',
        ':86:For your inform. IBAN no.: NO1111111111111',
        ':86:DABADKKK      ',
        ':86:',
        ':86:DANSKE BANK',
        ':61:1003230323DK5,00NTRFOverforing//melding',
        ':86:Overforing med melding',
        ':62F:C100323NOK5,00',
        ':86:/SUM/1/0/5,00/0,/',
        '-',
      ].join('\n'),
    );
    expect(s.additionalInfo).toBe('For your inform. IBAN no.: NO1111111111111 DABADKKK DANSKE BANK /SUM/1/0/5,00/0,/');
    expect(s.entries[0].additionalInfo).toBe('Overforing med melding');
  });

  test("a line after an open sub-field is its text, though it looks like a bank's own field", () => {
    // Deutsche Bank cuts field 86 right after "?21"; ":KO:" was left out as a field, and the IBAN with it.
    const tx = only(
      ':61:2103310331C50,00 NTRFNONREF//2109025460313532',
      ':86:166?00SEPA-GUTSCHRIFT?109075/611?20EREF+NOTPROVIDED SVWZ+VERTR?21',
      ':KO:NR:401113172APRIL 2021?30DEUTDEDB237?31DE93230707000621787100',
      '?32XXXXXXA MXXXXXX',
    );
    expect(tx).toMatchObject({ counterparty: 'XXXXXXA MXXXXXX', counterIban: 'DE93230707000621787100' });
    expect(tx.description).toContain('401113172APRIL 2021');
  });

  test('a hyphen wrapped onto a line of its own is text while the statement goes on; before the next, it ends the message', () => {
    // As ING wraps a mandate "MND-KL07": the rest of the description (mandate, creditor, counterparty,
    // remittance) was left out after the hyphen.
    const [first, second] = parseMt940(
      [
        ':20:P140220000000001',
        ':25:NL77INGB0574908765EUR',
        ':28C:00000',
        ':60F:C140219EUR10,00',
        ':61:1402200220D1,14NDDTEREF//00000000001009',
        '/TRCD/01016/',
        ':86:/EREF/KL0712//MARF/MND',
        '-',
        'KL07//CSID/NL32ZZZ999999991234//CNTP/NL32INGB0000012345/INGBNL2A/Sportc',
        'lub De Ster///REMI/USTD//CONTRIBUTIE MAART/',
        ':62F:C140220EUR8,86',
        '-',
        'ABNANL2A',
        '940',
        'ABNANL2A',
        ':20:P140221000000001',
        ':25:NL77INGB0574908765EUR',
        ':60F:C140220EUR8,86',
        ':62F:C140221EUR8,86',
        '-',
      ].join('\r\n'),
    );
    expect(first.entries[0].details[0]).toMatchObject({
      mandateId: 'MND-KL07',
      creditorId: 'NL32ZZZ999999991234',
      counterparty: { name: 'Sportclub De Ster', iban: 'NL32INGB0000012345' },
      remittanceLines: ['CONTRIBUTIE MAART'],
    });
    expect(second.reference).toBe('P140221000000001');
    expect(first.additionalInfo).toBeUndefined();
  });

  test.each([
    // Lines the bank ended itself stay apart (ING).
    [
      ' RC AFREKENING BETALINGSVERKEER\r\nBETREFT REKENING 4715589  \r\nING Bank N.V.',
      'RC AFREKENING BETALINGSVERKEER BETREFT REKENING 4715589 ING Bank N.V.',
    ],
    // A full line of 65 characters was cut where the width ran out: the next one runs on.
    [`${'x'.repeat(65)}\nyz`, `${'x'.repeat(65)}yz`],
    [`${'x'.repeat(64)}\nyz`, `${'x'.repeat(64)} yz`],
    // A time cut at its colon; the coded forms wrap anywhere.
    ['Betaald om 16\n:26:37 uur', 'Betaald om 16:26:37 uur'],
    ['166?00GUTSCHRIFT?20EREF+Gehalt Oktob\ner?21Firma', '166?00GUTSCHRIFT?20EREF+Gehalt Oktober?21Firma'],
    [
      '/CNTP/NL91ABNA0417164300/ABNANL2A/J JANSE\nN/AMSTERDAM/',
      '/CNTP/NL91ABNA0417164300/ABNANL2A/J JANSEN/AMSTERDAM/',
    ],
  ])('lines %j join as %j', (lines, joined) => expect(joinDescriptionLines(lines)).toBe(joined));
});

describe('whole files', () => {
  test('headers with nested blocks, the currency of the account, and statements without account or entries left out', () => {
    const text = [
      '{1:F01ABNANL2AAXXX0000000000}{2:I940ABNANL2AXXXXN}{3:{108:ABC}}{4:',
      ':20:REF',
      ':25:NL91ABNA0417164300EUR',
      ':28C:12/1',
      ':60F:C240101EUR100,00',
      ':61:2401020102D25,50NTRFNONREF//B1',
      ':86:/NAME/Winkel/REMI/USTD//bon/',
      ':61:2401030103C10,NTRFNONREF',
      ':62F:C240103EUR84,50',
      '-}',
      '{1:F01}{4:',
      ':20:LEEG',
      ':60F:C240101EUR0,00',
      ':62F:C240101EUR0,00',
      '-}',
    ].join('\r\n');
    const file = read(text);
    expect(file.format).toBe('MT940');
    expect(file.statements).toHaveLength(1);
    const [s] = file.statements;
    expect(s).toMatchObject({
      reference: 'REF',
      account: 'NL91ABNA0417164300',
      currency: 'EUR',
      number: '12/1',
      opening: { date: '2024-01-01', amount: 100, currency: 'EUR' },
      closing: { date: '2024-01-03', amount: 84.5 },
      check: { state: 'klopt' },
    });
    expect(s.transactions.map((t) => [t.id, t.amount, t.currency, t.description])).toEqual([
      ['0-0-0', -25.5, 'EUR', 'bon'],
      ['0-1', 10, 'EUR', 'TRF'],
    ]);
  });

  test('balances without currency take the account currency; a statement that does not add up is marked', () => {
    const s = read(
      [':20:A', ':25:NL91ABNA0417164300EUR', ':60F:C2401010,00', ':61:240102C5,NTRF', ':62F:C2401024,00'].join('\n'),
    ).statements[0];
    expect(s.opening).toEqual({ date: '2024-01-01', amount: 0, currency: 'EUR' });
    expect(s.check).toEqual({ state: 'verschil', movement: 5, difference: -1 });
  });
});
