import { describe, expect, it } from 'vitest';
import { readXafXml, xmlAmount } from './readXml';
import { decodeEntities, scanXml, type XmlHandler } from './scanXml';
import { ByteSliceCache, scanXmlBytes } from './scanBytes';
import { rangeDecoder } from './decode';
import { determineVersion } from './version';
import { lineAt, linesAt, transactionAt } from './lineStore';
import { readAuditfileBytes } from './read';

const NS32 = 'http://www.auditfiles.nl/XAF/3.2';

/** A small auditfile around one journal's transactions. */
function xaf(transactions: string, { ns = NS32, head = '', company = '' } = {}) {
  return (
    `<?xml version="1.0" encoding="UTF-8"?><auditfile xmlns="${ns}"><header><fiscalYear>2023</fiscalYear></header>` +
    `${head}<company><companyName>Test BV</companyName>${company}<transactions><journal><jrnID>M</jrnID>` +
    `${transactions}</journal></transactions></company></auditfile>`
  );
}
const tx = (lines: string, fields = '<nr>1</nr>') => `<transaction>${fields}${lines}</transaction>`;

describe('scanXml', () => {
  function events(text: string) {
    const out: string[] = [];
    scanXml(text, {
      open: (name, attrs, self) => out.push(`<${name}${attrs}${self ? '/' : ''}>`),
      text: (s, e, raw) => out.push(raw ? `raw:${text.slice(s, e)}` : text.slice(s, e)),
      close: (name) => out.push(`</${name}>`),
    });
    return out;
  }

  it('ends a tag at the first ">" outside quotes and reports CDATA raw', () => {
    expect(events('<a x="1>2"><![CDATA[&amp;]]></a>')).toEqual(['<a x="1>2">', 'raw:&amp;', '</a>']);
  });

  // A bare name is read in one pass; anything else in a tag takes the general reading: both must agree.
  it.each([
    ['<>x', ['<>', 'x']],
    ['<a/>', ['<a/>', '</a>']],
    ['<a/b>', ['<a/b>']],
    ['<a\t/>', ['<a\t/>', '</a>']],
    ["<a b='1'/>", ["<a b='1'/>", '</a>']],
    ['<a"b>c">d', ['<a"b>c">', 'd']],
    ['<p:a>t</p:a >', ['<p:a>', 't', '</p:a>']],
  ])('reads the start tag in %j', (text, expected) => {
    expect(events(text)).toEqual(expected);
  });

  it('skips declarations with an internal subset, comments and processing instructions', () => {
    expect(events('<!DOCTYPE a [<!ENTITY e "x>">]><?p?><!-- c --><a/>')).toEqual(['<a/>', '</a>']);
  });

  it('stops silently at a construct without its end', () => {
    for (const cut of ['<a>x<b', '<a>x<!-- c', '<a>x<![CDATA[y', '<a>x</a', '<a>x<?p'])
      expect(events(cut).slice(0, 2)).toEqual(['<a>', 'x']);
  });
});

describe('scanXmlBytes', () => {
  /** What a scan reports, a text reported in parts joined. */
  function recorder(slice: (s: number, e: number) => string) {
    const out: string[] = [];
    let text = false;
    const handler: XmlHandler = {
      open: (name, attrs, self) => ((text = false), out.push(`<${name}${attrs}${self ? '/' : ''}>`)),
      text: (s, e, raw) => {
        const t = raw ? `raw:${slice(s, e)}` : slice(s, e);
        if (text && !raw) out[out.length - 1] += t;
        else out.push(t);
        text = !raw;
      },
      close: (name) => ((text = false), out.push(`</${name}>`)),
    };
    return { out, handler };
  }

  // End tags that close the element opened last, or another, or none, and names that are not ASCII come
  // out as the decoded text's scan gives them, also with the bytes cut anywhere.
  it.each([
    ['utf-8', '<a><b>x</b><c/></a>'],
    ['utf-8', '<a><b>x</a></b>'],
    ['utf-8', '<a>x</b></a></a>'],
    ['utf-8', '<a><ab>x</a></ab></a>'],
    // End tags that differ from the name opened last in one byte, at its start, middle or end, or run on past it.
    ['utf-8', '<abc>x</abd></abc><ab>y</abc></ab>'],
    ['utf-8', '<abcdefgh>x</Abcdefgh></abcdefgX></abcdefgh>'],
    ['utf-8', '<abcdefghij>x</abcdeXghij></abcdefghijk></abcdefghij>'],
    // A name longer than the slice cache keeps, twice.
    ['utf-8', `<${'n'.repeat(40)}>x</${'n'.repeat(40)}><${'n'.repeat(40)}>y</${'n'.repeat(39)}m>`],
    ['utf-8', '<a><b><c>x</b>y<d>z</d></a>'],
    // Deeper than the scan keeps names of, by bytes, for its end tags.
    ['utf-8', '<a>' + '<b><c>'.repeat(20) + 'x' + '</c></b>'.repeat(20) + '</a>'],
    ['utf-8', '<p:a>t</p:a ></ p:a>'],
    ['utf-8', '<>x</></>'],
    ['utf-8', '<é>x</é>'],
    // The name opened reads as "Ã©", whose characters are the bytes of the "é" that closes.
    ['utf-8', '<Ã©>x</é></Ã©>'],
    ['windows-1252', '<é>x</é><€>y</€>'],
    ['utf-8', '<a x="1"><b y="2">t</b></a>'],
    // A ">" that ends no markup, before which a scan of bytes still to come may stop.
    ['utf-8', '<a x="1>2">t > u<!-- c > d --><![CDATA[e > f]]><?p g > h?></a>'],
  ] as const)('%s %j', (encoding, doc) => {
    const bytes =
      encoding === 'utf-8'
        ? new TextEncoder().encode(doc)
        : Uint8Array.from(doc, (c) => (c === '€' ? 0x80 : c.charCodeAt(0)));
    const expected = recorder((s, e) => doc.slice(s, e));
    scanXml(doc, expected.handler);
    const decode = rangeDecoder(encoding);
    for (let cut = 0; cut <= bytes.length; cut++) {
      const got = recorder((s, e) => decode(bytes, s, e));
      const options = { names: new ByteSliceCache(bytes, decode), decode };
      const from = scanXmlBytes(bytes.subarray(0, cut), got.handler, { ...options, final: false });
      scanXmlBytes(bytes, got.handler, { ...options, from, final: true });
      expect(got.out, `cut at ${cut}`).toEqual(expected.out);
    }
  });
});

describe('readXafXml fields', () => {
  it.each([
    ['debit minus credit', '<debitAmount>10.00</debitAmount><creditAmount>2.50</creditAmount><amnt>99</amnt>', 750],
    ['an amount typed "C" is negative', '<amnt>5</amnt><amntTp>C</amntTp>', -500],
    ['an amount typed "D"', '<amnt>5.10</amnt><amntTp>D</amntTp>', 510],
    ['no amount is 0', '<amntTp>D</amntTp>', 0],
    ['three decimals round on the digits, not a float', '<amnt>0.285</amnt>', 29],
  ])('line amount: %s', (_, fields, amount) => {
    const af = readXafXml(xaf(tx(`<trLine><accID>1</accID>${fields}</trLine>`)));
    expect([...af.lines.amount]).toEqual([amount]);
  });

  it.each([
    ['12.345', 1235],
    ['-0.005', -1],
    ['1e3', undefined],
    ['', undefined],
    ['.5', 50],
    ['7', 700],
  ])('xmlAmount(%j) is %s', (raw, cents) => {
    expect(xmlAmount(raw)).toBe(cents);
  });

  it('signs VAT and foreign amounts as the line does', () => {
    const af = readXafXml(
      xaf(
        tx(
          '<trLine><accID>8000</accID><amnt>121</amnt><amntTp>C</amntTp><projID>P1</projID><costID></costID>' +
            '<vat><vatID>H</vatID><vatPerc>21.000</vatPerc><vatAmnt>21</vatAmnt><vatAmntTp>C</vatAmntTp></vat>' +
            '<currency><curCode>USD</curCode><curAmnt>130.5</curAmnt></currency></trLine>',
        ),
      ),
    );
    expect(lineAt(af.lines, 0)).toStrictEqual({
      tx: 0,
      account: '8000',
      amount: -12100,
      vat: [{ id: 'H', percentage: 21, amount: -2100 }],
      foreign: { currency: 'USD', amount: -13050 },
      extra: { projID: 'P1' },
    });
  });

  // A package that writes its credits negative ("amnt -5.00" typed "C") writes the VAT of a credit so
  // too, and its foreign amount without a sign: read as written, both would turn into debits.
  it.each([
    ['VAT written negative too', '-1.05', -105],
    ['VAT written positive: its own credits say how', '1.05', -105],
  ])('signs the VAT and foreign amounts of a credit written negative: %s', (_, vat, vatCents) => {
    const line = (account: string, amount: string, type: string, inner = '') =>
      `<trLine><accID>${account}</accID><amnt>${amount}</amnt><amntTp>${type}</amntTp>${inner}</trLine>`;
    const af = readXafXml(
      xaf(
        tx(
          line('1300', '6.05', 'D', '<currency><curCode>USD</curCode><curAmnt>6.60</curAmnt></currency>') +
            line(
              '8000',
              '-5.00',
              'C',
              `<vat><vatID>H</vatID><vatAmnt>${vat}</vatAmnt><vatAmntTp>C</vatAmntTp></vat>` +
                '<currency><curCode>USD</curCode><curAmnt>5.50</curAmnt></currency>',
            ) +
            line('1500', '-1.05', 'C'),
        ),
      ),
    );
    expect(af.negativeCredits).toBe(true);
    expect(linesAt(af.lines).map((l) => [l.amount, l.vat?.[0].amount, l.foreign?.amount])).toEqual([
      [605, undefined, 660],
      [-500, vatCents, -550],
      [-105, undefined, undefined],
    ]);
  });

  it('drops a simple field that holds an element and counts that element', () => {
    const af = readXafXml(xaf(tx('', '<nr>1</nr><desc>a<b>x</b></desc>')));
    expect(transactionAt(af.transactions, 0).description).toBeUndefined();
    expect(af.unknownElements).toEqual({ 'desc/b': 1 });
  });

  it('takes the first present container field even when empty, but the first filled record child', () => {
    const af = readXafXml(
      xaf(tx('', '<nr>1</nr><desc></desc><description>Tweede</description>'), {
        company:
          '<generalLedger><ledgerAccount><accID></accID><accountID>1200</accountID></ledgerAccount></generalLedger>',
      }),
    );
    expect(transactionAt(af.transactions, 0).description).toBe('');
    expect(af.accounts[0].id).toBe('1200');
  });

  it('decodes the predefined entities and character references only', () => {
    const af = readXafXml(xaf(tx('', '<nr>1</nr><desc>A &amp; B &#x1F600; &#233; &nbsp; &#0;</desc>')));
    expect(transactionAt(af.transactions, 0).description).toBe('A & B 😀 é &nbsp; &#0;');
  });

  // A short text is made once and found again by its bytes: one with an entity is decoded each time.
  it('decodes a short text with an entity also when it is met again, read from the bytes', () => {
    const descs = ['a &amp; b', 'a &amp; b', 'a &lt; b', 'a & b', 'a &amp; b', 'a &amp;b', 'a &amp;b'];
    const doc = xaf(
      descs.map((d, i) => tx(`<trLine><accID>1</accID><desc>${d}</desc></trLine>`, `<nr>${i}</nr>`)).join(''),
    );
    const read = readAuditfileBytes(new TextEncoder().encode(doc))!;
    expect(linesAt(read.lines).map((l) => l.description)).toEqual([
      'a & b',
      'a & b',
      'a < b',
      'a & b',
      'a & b',
      'a &b',
      'a &b',
    ]);
  });

  it('gives the model read so far when the file is cut inside a tag', () => {
    const full = xaf(tx('<trLine><accID>1</accID><amnt>1</amnt></trLine>') + tx('<trLine><accID>2</accID></trLine>'));
    const af = readXafXml(full.slice(0, full.indexOf('<accID>2') + 4));
    expect(af.company.name).toBe('Test BV');
    expect(linesAt(af.lines).map((l) => l.account)).toEqual(['1']);
    expect(af.transactions.count).toBe(2);
  });

  it('keeps a CLAIR 2.00 header name when the company element has none', () => {
    const af = readXafXml(
      '<auditfile><header><auditfileVersion>CLAIR2.00.00</auditfileVersion><companyName>Kop BV</companyName>' +
        '<companyCity>Ede</companyCity></header><company><companyIdent>X</companyIdent></company></auditfile>',
    );
    expect(af.version).toBe('CLAIR2');
    expect(af.company).toEqual({ name: 'Kop BV', id: 'X', addresses: [{ kind: 'street', city: 'Ede' }] });
  });

  it('reads taxonomies: XAF 3.1 elements applied to the accounts after the file, and 3.2 entry points', () => {
    const af = readXafXml(
      xaf('', {
        company:
          '<generalLedger><ledgerAccount><accID>1000</accID><taxonomy><taxoRef>NT17</taxoRef>' +
          '<entryPoint><conceptRef>Kas</conceptRef><domainMember><domainMemberRef>m1</domainMemberRef></domainMember>' +
          '<domainMember><domainMemberRef>m2</domainMemberRef></domainMember></entryPoint></taxonomy></ledgerAccount>' +
          '</generalLedger><taxonomies><taxonomy><taxoRef>T</taxoRef><taxoElement><glAccID>1000</glAccID>' +
          '<txCd>A</txCd><txClusCtxtID>C</txClusCtxtID></taxoElement></taxonomy></taxonomies>',
      }),
    );
    expect(af.accounts[0].taxonomy).toEqual(['Kas [m1, m2] (NT17)', 'A / C (T)']);
  });

  it('reads the continuation and conversion comments', () => {
    const af = readXafXml(
      '<?xml version="1.0"?><!--  Vervolgbestand 2 van 3 --><!--\n  Omgezet naar XAF 4.0 door X op 2024-01-01.\n' +
        '  - Eerste opmerking\n\n  - Tweede - deel\n--><auditfile/>',
    );
    expect(af.continuation).toEqual({ part: 2, of: 3 });
    expect(af.conversion).toEqual({
      summary: 'Omgezet naar XAF 4.0 door X op 2024-01-01.',
      notes: ['Eerste opmerking', 'Tweede - deel'],
    });
  });

  it('reads the namespace of a prefixed root', () => {
    const af = readXafXml(`<x:auditfile xmlns="urn:other" xmlns:x='${NS32}'><x:header/></x:auditfile>`);
    expect(af.namespace).toBe(NS32);
    expect(af.version).toBe('3.2');
    expect(af.versionNote).toBeUndefined();
  });
});

describe('determineVersion', () => {
  it.each([
    [NS32, ['RGScode'], '4.0', 'Namespace van XAF 3.2, maar de inhoud is 4.0'],
    [
      'http://www.odb.belastingdienst.nl/Belastingdienst/BCPP/1.0/structures/XmlAuditfileFinancieel3.2.1',
      ['leadCode'],
      '3.2.1',
      undefined,
    ],
    [undefined, ['header'], '3.2', 'Versie niet te bepalen; gelezen als XAF 3.2'],
    ['urn:x', ['txCd'], '3.1', 'Onbekende namespace (urn:x); versie bepaald uit de inhoud'],
    [undefined, ['entryPoint', 'txCd'], '3.2', 'Geen namespace; versie bepaald uit de inhoud'],
    // Elements that 3.2 shares with 4.0 or 3.1 decide nothing.
    [NS32, ['workCostArrRef', 'receivingDocRef', 'shipDocRef'], '3.2', undefined],
    [undefined, ['leadCode', 'recRef', 'txCd'], '3.1', 'Geen namespace; versie bepaald uit de inhoud'],
    ['  HTTP://WWW.AUDITFILES.NL/XAF/3.1/ ', ['leadCode'], '3.1', undefined],
    [NS32, ['debitAmount'], 'CLAIR2', 'Namespace van XAF 3.2, maar de inhoud is CLAIR2'],
  ])('%j with %j is %s', (ns, elements, version, note) => {
    expect(determineVersion(undefined, ns, new Set(elements))).toEqual(note ? { version, note } : { version });
  });

  it('takes a stated CLAIR2 version first', () => {
    expect(determineVersion('clair2.00.00', NS32, new Set(['RGScode']))).toEqual({ version: 'CLAIR2' });
  });
});

describe('decodeEntities', () => {
  it.each([
    ['a &amp; b &lt;&gt;&quot;&apos;', 'a & b <>"\''],
    ['&#65;&#x41;&#x0041;&#X41;', 'AAA&#X41;'],
    [
      '&#0; &#x110000; &#99999999999999999999; &#x; &#; &#12a;',
      '&#0; &#x110000; &#99999999999999999999; &#x; &#; &#12a;',
    ],
    ['&a&amp; &amp &am;p; &AMP;', '&a& &amp &am;p; &AMP;'],
    ['&nbsp;&copy; &#x1F600;&#128512;', '&nbsp;&copy; 😀😀'],
    ['geen entiteit', 'geen entiteit'],
    ['&;&&;;&lt', '&;&&;;&lt'],
  ])('%j is %j', (raw, text) => {
    expect(decodeEntities(raw)).toBe(text);
  });
});
