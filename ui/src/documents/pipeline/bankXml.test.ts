import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { bankXmlFields } from './bankXml';

const file: FileEntry = {
  id: 'a',
  name: 'afschrift.xml',
  extension: 'xml',
  kind: 'bank',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/map',
  path: '/map/afschrift.xml',
};

const stmt = (account: string, rest: string) =>
  `<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt><Id>1</Id>` +
  `<Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id>${account}</Acct>${rest}</Stmt></BkToCstmrStmt></Document>`;
const bal = (ccy: string) => `<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="${ccy}">1.00</Amt></Bal>`;
const counterparty =
  '<Ntry><NtryDtls><TxDtls><RltdPties><DbtrAcct><Id><IBAN>X</IBAN></Id><Ccy>USD</Ccy></DbtrAcct></RltdPties></TxDtls></NtryDtls></Ntry>';

// The record stands in when the statement itself cannot be read: its currency is certain only when the
// statement's own account names it.
describe('the record of a statement the full reading could not give', () => {
  test.each([
    ['the account names it', stmt('<Ccy>GBP</Ccy>', counterparty + bal('GBP')), 'GBP', 'hoog'],
    ['a prefixed account names it', stmt('<Ccy>SEK</Ccy>', '').replace(/<(\/?)(\w+)/g, '<$1c:$2'), 'SEK', 'hoog'],
    ['only a balance gives it', stmt('', bal('CHF') + counterparty), 'CHF', 'laag'],
    ['only a counterparty names one', stmt('', counterparty), 'EUR', 'laag'],
  ])('%s', async (_, head, currency, confidence) => {
    const fields = await bankXmlFields(file, async () => head);
    expect(fields).toMatchObject({ isStatement: true, currency, currencyConfidence: confidence });
  });

  test('a head that cannot be read gives no record', async () => {
    expect(await bankXmlFields(file, () => Promise.reject(new Error('weg')))).toBeNull();
  });
});
