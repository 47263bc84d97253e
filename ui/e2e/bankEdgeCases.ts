// Statement files made for the readers' tests: the faults and tolerances real banks' files show, one each.
const mt940 = (...fields: string[]) =>
  [':20:A', ':25:NL91ABNA0417164300EUR', ':60F:C200101EUR100,00', ...fields, ':62F:C200131EUR100,00', '-'].join('\r\n');
const camt = (body: string, ns = 'urn:iso:std:iso:20022:tech:xsd:camt.053.001.02') =>
  `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="${ns}"><BkToCstmrStmt><GrpHdr><MsgId>M</MsgId></GrpHdr>${body}</BkToCstmrStmt></Document>`;
const bal = (code: string, amount: string, date = '2024-01-01', attrs = ' Ccy="EUR"', ind = 'CRDT') =>
  `<Bal><Tp><CdOrPrtry><Cd>${code}</Cd></CdOrPrtry></Tp><Amt${attrs}>${amount}</Amt><CdtDbtInd>${ind}</CdtDbtInd><Dt><Dt>${date}</Dt></Dt></Bal>`;
const ntry = (inner: string, amount = '<Amt Ccy="EUR">12.50</Amt>') =>
  `<Ntry>${amount}<CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>${inner}</Ntry>`;
const utf16 = (text: string) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
const cp1252 = (text: string) => Buffer.from(text.replace('€', '\u0080'), 'latin1');

/** Generated statement files, each a fault or a tolerance every reader of statements must handle alike. */
export const bankEdgeCases: Record<string, string | Buffer> = {
  'vier-spaties.sta': mt940(':61:200115    D10,00NTRFNONREF', ':86:/NAME/Bakker/'),
  'saldo-zonder-valuta.sta': mt940(':61:200115C1,NTRF').replace(':60F:C200101EUR', ':60F:C200101'),
  'saldo-zonder-valuta-nergens.sta': mt940(':61:200115C1,NTRF').replace(/EUR/g, ''),
  '30-februari.sta': mt940(':61:2002300230D1,00NTRFNONREF', ':86:rente'),
  'jaargrens.sta': mt940(':61:2001011231D1,00NTRF', ':61:1912310101C1,00NTRF'),
  'rekeningen-en-valuta.sta': [
    ':20:E',
    ':25:NL91ABNA0417164300EUR',
    ':60F:C240101EUR10,00',
    ':61:240102D2,50NTRFNONREF',
    ':62F:C240102EUR7,50',
    '-',
    ':20:P',
    ':25:PL61109010140000071219812874PLN',
    ':60F:D240101PLN5,50',
    ':61:240102C1256,70NTRFNONREF',
    ':62F:C240102PLN1251,20',
    '-',
    ':20:D',
    ':25:DE89370400440532013000',
    ':60F:C010101DEM0,',
    ':61:010102C1,NMSC',
    ':62F:C010102DEM2,',
    '-',
  ].join('\n'),
  'rabobank-regels.sta': mt940(
    ':61:200527D1213,28N0440121470966      W.P. Jansen',
    ':86:Terugboeking',
    ':86:NIET AKKOORD MET AFSCHRIJVING',
    ':86:KOSTEN KINDEROPVANG JUNI',
  ),
  'omschrijving-65.sta': mt940(
    ':61:200115D1,NTRF',
    `:86:/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/NAME/J JANSEN/REMI/U\nSTD//Factuur 12/`,
    ':61:200115D1,NTRF',
    `:86:/REMI/USTD//${'x'.repeat(53)}\nvervolg/\n:26:37 uur`,
  ),
  // Fields 86 that run on up to the next statement and up to the end of the file.
  'omschrijving-tot-het-eind.sta': [1, 2]
    .map((n) =>
      [`:20:S${n}`, ':25:NL91ABNA0417164300', ':60F:C200101EUR1,', ':62F:C200101EUR0,', ':61:200101D1,NTRF']
        .concat(':86:/NAME/Bakker/', ':86:/REMI/brood/', `:86:regel ${n}`)
        .join('\n'),
    )
    .join('\n'),
  // A field with a number the format does not have, between an entry and its description and after a wrapped time.
  // Fields 86 of the statement itself, before the first entry (Danske Bank) and after the closing balance.
  'afschriftinformatie.sta': mt940(
    ':86:IBAN NO1111111111111',
    ':86:DABADKKK    ',
    ':86:',
    ':86:DANSKE BANK',
    ':61:200115D1,00NTRF',
    ':86:Overforing',
  ).replace(/-$/, ':86:/SUM/1/0/1,00/0,/\r\n-'),
  // A hyphen ING wrapped onto a line of its own inside field 86, and the message end before the next statement.
  'losse-streep.sta': `${mt940(
    ':61:200115D1,14NDDTEREF',
    ':86:/EREF/KL0712//MARF/MND',
    '-',
    'KL07//CNTP/NL32INGB0000012345/INGBNL2A/Sportclub De Ster///REMI/USTD//CONTRIBUTIE/',
  )}\r\nABNANL2A\r\n940\r\n${mt940()}`,
  // The envelope of ING's older exports and Van Lanschot's, whose trailer "-XXX" follows the closing balance.
  'ing-omslag.sta': `0000 01INGBNL2AXXXX00001\r\n940 00\r\n${mt940(':61:200115D1,00NTRF', ':86:/REMI/USTD//Test/').replace(/-$/, '-XXX')}`,
  // Knab wraps field 86 at every word: the payment reference comes glued to the words around it.
  'knab-kenmerk.sta': mt940(
    ':61:200115C100,N110NL66RABO01295689//B6I14PGAHT6R1BM1',
    ':86:/TRTP/SEPA\r\nOVERBOEKING/BIC/KNABNL2HXXX/NAME/KNAB\r\n/REMI/EERSTE\r\nOVERBOEKING,\r\nBETALINGSKENMERK:\r\n0050002417734462,\r\nREF',
    ':61:200115D100,N110NL66RABO01295689//B6I14PGAHT6R1BM2',
    ':86:/REMI/BETALINGSKENMERK:\r\n005000241773446214-09-2016',
  ),
  // Knab's whole amounts, once without the decimal comma: sure only where the balances confirm the amount.
  'knab-zonder-komma.sta': [
    ':20:B4E08MS9D00A0009',
    ':25:123456789',
    ':60F:C140507EUR0,',
    ':61:1405070507C500NTRFNONREF//B4E07XM00J000023',
    ':62F:C140508EUR500,',
    '-',
    ':20:B4G30MS9D00A003D',
    ':25:123456789',
    ':60F:C140729EUR3058,98',
    ':61:1407290729D7260,NTRFNONREF//B4G29PGCVO7Q06US',
    ':61:1407290729C500NTRF29-07-2014 10:05//B4G29PGDCK1QFV3E',
    ':86:/TRTP/SEPA OVERBOEKING/BBAN/90000014/BIC/KNABNL2HXXX/NAME/KNAB/REMI/EERSTE OVERBOEKING',
    ':62F:C140730EUR798,98',
    '-',
  ].join('\r\n'),
  'commerzbank-soort.sta': mt940(
    ':61:2001150115D12,35 NRTIKREF+//2016021783252833',
    ':86:109?00SEPA-LASTSCHR. RETOURE',
  ),
  // ING's older structured form: the payee in a block of its own, a code after the return reason.
  'ing-begunstigde.sta': mt940(
    ':61:200115D1,45N038MARF',
    ':86:/RTRN/MS03//BUSP/Europese Incasso/eenmalig//BENM/NL50INGB00012345\r\n67/INGBNL2A/ING Bank N.V. inzake WeB///CSID/NL32ZZZ999999991234//\r\nMARF/EV45451//REMI/USTD//EV45451/',
    ':61:200115C1,45N038MARF',
    ':86:/ORDP//NAME/J JANSEN/REMI/USTD//terug/',
  ),
  'veld-buiten-standaard.sta': mt940(':61:200115D1,00NTRF', ':12:eigen veld', ':86:Betaald om 16', ':12:11 uur'),
  'duits-vraagteken.sta': mt940(':61:200115D1,NTRF', ':86:166?00GUTSCHRIFT?20EREF+Gehalt Oktob\ner?21Firma'),
  // The German sub-fields in full: keys, a 27-character sub-field that runs on, the other party.
  'duitse-subvelden.sta': mt940(
    ':61:200115C1,NTRF',
    ':86:166?00SEPA-GUTSCHRIFT?109310?20EREF+D9798996?21SVWZ+TO13 TF20010 MINT 2001?220 2007-08.30?30GENODEM1MSS',
    '?31DE04400694620000233025?32Richter Renate 70 Zeichen B?33eginn?62ABWA+Finanzamt ?63Muenchen',
  ),
  // Rabobank's twice opened remittance, Knab's account label, and ASN's account and name in fields 61 and 86.
  'rabo-remi-knab-rek-asn.sta': mt940(
    ':61:200115C1,NTRF',
    ':86:/EREF/2017-22/ORDP//NAME/SEPAY/REMI//REMI/AFREK. BETAALAUTOMAAT',
    ':61:200115C1,NTRFNONREF//AB12',
    ':86:DIT IS EEN OMSCHRIJVING\r\nREK: NL76INGB0444444444/NAAM: STICHTING DERDEN',
    ':61:200115D1,NOVBNL29INGB0006475121\r\nj blom',
    ':86:NL29INGB0006475121 j blom\r\n' + ' '.repeat(65) + '\r\nSalaris december 2019',
    ':61:200115D1,NIOB0987654321\r\niemand',
    ':86:0987654321 marechal s dit is een test',
  ),
  'tussensaldi.sta': [
    ':20:A',
    ':25:NL91ABNA0417164300',
    ':60F:C200101EUR1,',
    ':61:200102C1,',
    ':62M:C200102EUR2,',
    '-',
    ':20:B',
    ':25:NL91ABNA0417164300',
    ':60M:C200102EUR2,',
    ':61:200103D1,',
    ':62F:C200103EUR1,',
    ':64:C200103EUR1,',
    ':65:C200104EUR1,',
    ':86:Info van het afschrift',
    '-',
  ].join('\n'),
  'eigen-velden.sta': mt940(':61:200115D1,NTRF', ':NS:22Test', ':86:tekst'),
  'groot-bedrag.sta': mt940(':61:200115C9999999999999,99999NTRF').replace('C200131EUR100,00', 'C200131EUR0,'),
  'windows-1252.sta': cp1252(mt940(':61:200115D1,NTRF', ':86:Café € 5')),
  'utf-16.sta': utf16(mt940(':61:200115D1,NTRF', ':86:Zoë')),
  'mt942.sta': ':20:A\n:25:NL91ABNA0417164300\n:13D:2001011200+0100\n:34F:EUR0,\n:61:200101C1,\n-',
  'ongeldige-regel.sta': mt940(':61:200115X1,NTRF'),
  // Cut off inside the last statement: the statement before it is shown, that one named.
  'afgebroken.sta': `${mt940(':61:200115D1,00NTRF').replace('EUR100,00\r\n-', 'EUR99,00\r\n-')}\r\n${mt940(':61:200201C1,00NTRF').split(':62F:')[0]}`,
  'zonder-eindsaldo.sta': ':20:A\n:25:B\n:60F:C200101EUR1,\n:61:200101C1,\n-',
  'opbd-prcd.xml': camt(
    `<Stmt><Id>S</Id><Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id><Ccy>EUR</Ccy><Ownr><Nm>Bakker</Nm></Ownr></Acct>${bal('PRCD', '5.00', '2023-12-31', ' Ccy="EUR"', 'DBIT')}${bal('OPBD', '9.00')}${bal('CLBD', '-1')}${bal('CLAV', '2.00')}${bal('FWAV', '3', '2024-01-02', '')}</Stmt>`,
  ),
  'alleen-tussensaldi.xml': camt(
    `<Stmt><Id>T</Id>${bal('ITBD', '1.00', '2024-01-01', ' Ccy="SEK"')}${bal('ITBD', '2.00')}</Stmt>`,
  ),
  'boekingen.xml': camt(
    `<Stmt><Id>N</Id><Acct><Id><Othr><Id>123</Id></Othr></Id></Acct>${bal('OPBD', '0', '2024-02-30')}` +
      ntry(
        '<BookgDt><DtTm>2024-03-01T23:59:59+01:00</DtTm></BookgDt><AddtlNtryInf>Zonder datum van waarde</AddtlNtryInf>',
      ) +
      ntry('<ValDt><Dt>2024-03-02</Dt></ValDt>', '<Amt>1.00</Amt>') +
      ntry('') +
      `<Ntry><Amt Ccy="USD">7</Amt><CdtDbtInd>CRDT</CdtDbtInd><RvslInd>true</RvslInd><Sts><Cd>PDNG</Cd></Sts><ValDt><Dt>2024-03-03</Dt></ValDt>` +
      `<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn><Prtry><Cd>X</Cd><Issr>B</Issr></Prtry></BkTxCd>` +
      `<NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId><AcctSvcrRef>R1</AcctSvcrRef></Refs><AmtDtls><TxAmt><Amt Ccy="USD">3</Amt></TxAmt></AmtDtls>` +
      `<RltdPties><Dbtr><Pty><Nm>Betaler</Nm></Pty></Dbtr><Cdtr><Nm>Ontvanger</Nm><Id><OrgId><Othr><Id>NL00ZZZ</Id></Othr></OrgId></Id></Cdtr><CdtrAcct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></CdtrAcct></RltdPties>` +
      `<RmtInf><Ustrd> een </Ustrd><Ustrd/><Strd><CdtrRefInf><Ref>RF18539007547034</Ref></CdtrRefInf></Strd></RmtInf></TxDtls>` +
      `<TxDtls><AddtlTxInf>tweede</AddtlTxInf></TxDtls></NtryDtls></Ntry></Stmt>`,
  ),
  // One account in three currencies: a statement per currency whose balances it gives; an entry in another
  // currency, a balance without one and an available balance stay with the account's currency.
  'valuta-rekening.xml': camt(
    `<Stmt><Id>V</Id><Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id><Ccy>EUR</Ccy></Acct>${bal('OPBD', '5', '2024-01-01', ' Ccy="USD"')}` +
      `${bal('OPBD', '1')}${bal('ITBD', '2', '2024-01-01', ' Ccy="GBP"')}${bal('CLBD', '3', '2024-01-02', '')}${bal('CLAV', '4', '2024-01-02', ' Ccy="JPY"')}` +
      ntry('<ValDt><Dt>2024-01-02</Dt></ValDt>', '<Amt Ccy="USD">2.50</Amt>') +
      ntry('<ValDt><Dt>2024-01-02</Dt></ValDt>', '<Amt Ccy="CHF">1</Amt>') +
      ntry('', '<Amt Ccy="GBP">1</Amt>') +
      '</Stmt>',
  ),
  // Parts of a batch with their own directions, and a part without one.
  'verzamelboeking-richtingen.xml': camt(
    `<Stmt><Id>R</Id>${bal('OPBD', '20')}` +
      ntry(
        '<ValDt><Dt>2024-01-02</Dt></ValDt><NtryDtls>' +
          '<TxDtls><Amt Ccy="EUR">14.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><RltdPties><Dbtr><Nm>Wij</Nm></Dbtr><Cdtr><Nm>Leverancier</Nm></Cdtr></RltdPties></TxDtls>' +
          '<TxDtls><Amt Ccy="EUR">3</Amt><CdtDbtInd>CRDT</CdtDbtInd><RltdPties><Dbtr><Nm>Klant</Nm></Dbtr><Cdtr><Nm>Wij</Nm></Cdtr></RltdPties></TxDtls>' +
          '<TxDtls><Amt Ccy="EUR">1</Amt></TxDtls></NtryDtls>',
      ) +
      `${bal('CLBD', '7.50', '2024-01-02')}</Stmt>`,
  ),
  // A later page of a statement: its balances coded OPBD and CLBD with the sub-type INTM; a proprietary
  // status and a reversal marked "1".
  'pagina-saldi.xml': camt(
    `<Stmt><Id>P</Id>${bal('OPBD', '20').replace('</Tp>', '<SubTp><Cd>INTM</Cd></SubTp></Tp>')}` +
      ntry('<ValDt><Dt>2024-01-02</Dt></ValDt>').replace('<Sts>BOOK</Sts>', '<Sts><Prtry>PDNG</Prtry></Sts>') +
      ntry(
        '<ValDt><Dt>2024-01-02</Dt></ValDt><NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Klant</Nm></Dbtr><Cdtr><Nm>Wij</Nm></Cdtr></RltdPties></TxDtls></NtryDtls>',
      ).replace('<Sts>', '<RvslInd>1</RvslInd><Sts>') +
      `${bal('CLBD', '7.50', '2024-01-02').replace('</Tp>', '<SubTp><Cd>INTM</Cd></SubTp></Tp>')}</Stmt>`,
  ),
  // Longer than any field holds: cut at the same byte, never inside a character.
  'lange-naam.xml': camt(
    `<Stmt><Id>L</Id>${bal('OPBD', '0')}${bal('CLBD', '-12.50')}` +
      ntry(
        `<ValDt><Dt>2024-01-02</Dt></ValDt><NtryDtls><TxDtls><RltdPties><Cdtr><Nm>De ${'Jansën '.repeat(700)}</Nm></Cdtr></RltdPties></TxDtls></NtryDtls>`,
      ) +
      '</Stmt>',
  ),
  'voorvoegsel.xml': camt(`<Stmt><Id> </Id>${bal('OPBD', '1.5')}</Stmt>`)
    .replace(/<(\/?)(\w)/g, '<$1c:$2')
    .replace('xmlns=', 'xmlns:c='),
  // An entry without its direction, and one with another word for it: either way is a guess.
  'zonder-richting.xml': camt(
    `<Stmt><Id>R</Id>${bal('OPBD', '100.00')}${bal('CLBD', '110.00', '2024-01-02')}` +
      '<Ntry><Amt Ccy="EUR">10.00</Amt><Sts>BOOK</Sts><ValDt><Dt>2024-01-02</Dt></ValDt></Ntry>' +
      '<Ntry><Amt Ccy="EUR">10.00</Amt><CdtDbtInd>C</CdtDbtInd><Sts>BOOK</Sts><ValDt><Dt>2024-01-02</Dt></ValDt></Ntry>' +
      ntry('<ValDt><Dt>2024-01-02</Dt></ValDt>') +
      '</Stmt>',
  ),
  // Statements without a closing balance, or without any, between whole ones: left out and named.
  'afschriften-zonder-saldo.sta': [
    ':20:S1\r\n:25:NL91ABNA0417164300\r\n:28C:1\r\n:60F:C240101EUR100,00\r\n:61:2401020102D10,00NTRFNONREF\r\n:86:/NAME/Een/\r\n:62F:C240102EUR90,00\r\n-',
    ':20:S2\r\n:25:NL91ABNA0417164300\r\n:28C:2\r\n:60F:C240102EUR90,00\r\n:61:2401030103D5,00NTRFNONREF\r\n:86:/NAME/Twee/\r\n-',
    ':20:S3\r\n:25:NL91ABNA0417164300\r\n:28C:3\r\n:61:2401040104D5,00NTRFNONREF\r\n-',
    ':20:S4\r\n:25:NL91ABNA0417164300\r\n:28C:4\r\n:60F:C240104EUR85,00\r\n:61:2401050105C1,00NTRFNONREF\r\n:62F:C240105EUR86,00\r\n-',
  ].join('\r\n'),
  'camt054.xml': '<Document><BkToCstmrDbtCdtNtfctn/><!-- geen BkToCstmrStmt --></Document>',
  'zonder-afschriften.xml': camt(''),
  'kapot.xml': '<Document><BkToCstmrStmt><Stmt></Document>',
  'gewone-tekst.txt': 'Boodschappenlijst: brood, kaas.',
  // Deutsche Bank cuts field 86 right after a sub-field's mark; the next line only looks like a field.
  'open-subveld.sta': mt940(
    ':61:200115C50,00 NTRFNONREF//2109025460313532',
    ':86:166?00SEPA-GUTSCHRIFT?20SVWZ+VERTR?21',
    ':KO:NR:401113172APRIL 2021?30DEUTDEDB237?31DE93230707000621787100',
    '?32XXXXXXA MXXXXXX',
  ),
  // A Volksbank's file over FinTS: one line, "@@" for every line break, also inside field 86.
  'apenstaartjes.sta': mt940(
    ':61:200115DR10,00NMSCNONREF',
    ':86:177?00Euro-Uberweisung?21IBA',
    'N:DE02300209000106531065?32COMPANY',
    'GMBH',
  ).replaceAll('\r\n', '@@'),
};
