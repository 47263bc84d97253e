// Tax-office payment references (betalingskenmerk): the 16 digits read back into tax kind, year,
// period, kind of assessment and assessment number, after the tax office's "Betalingskenmerk
// bepalen" v1.5.
import { normalizeIban } from '../../model/iban';
import { paymentReferenceCheckDigit } from '../services';
import type { BankTransaction } from './model';

export { paymentReferenceCheckDigit };

export interface TaxOfficeAccount {
  label: string;
  short: string;
  bank: string;
}

export const TAX_OFFICE_ACCOUNTS: Readonly<Record<string, TaxOfficeAccount>> = {
  NL04RABO0200112244: { label: 'nieuw rekeningnummer', short: 'nieuw', bank: 'Rabobank' },
  NL86INGB0002445588: { label: 'oud rekeningnummer', short: 'oud', bank: 'ING' },
};

type Layout = 'lbob' | 'vpb' | 'ih' | 'zvw' | 'hsb' | 'lir' | 'eurovignet' | 'toeslag';

interface TaxKind {
  letter: string;
  layout: Layout;
  name: string;
  short: string;
  status?: string;
}

const kind = (letter: string, layout: Layout, name: string, short: string): TaxKind => ({
  letter,
  layout,
  name,
  short,
});
const VPB = kind('V', 'vpb', 'Vennootschapsbelasting', 'Vpb');

const TAX_KINDS_BY_CODE: Readonly<Record<string, TaxKind>> = {
  '70': kind('H', 'ih', 'Inkomstenbelasting', 'IB'),
  '71': kind('P', 'ih', 'Conserverende aanslag inkomstenbelasting', 'IB conserverend'),
  '73': kind('N', 'ih', 'Inkomstenbelasting (gemoedsbezwaarden)', 'IB gemoedsbezwaard'),
  '75': kind('W', 'zvw', 'Zorgverzekeringswet', 'Zvw'),
  '78': kind('M', 'hsb', 'Motorrijtuigenbelasting', 'MRB'),
  '87': kind('M', 'hsb', 'Motorrijtuigenbelasting vrachtwagens en bussen', 'MRB vracht/bus'),
  '76': kind('Y', 'hsb', 'Naheffingsaanslag motorrijtuigenbelasting', 'MRB naheffing'),
  '88': kind(
    'Y',
    'hsb',
    'Naheffingsaanslag motorrijtuigenbelasting vrachtwagens en bussen',
    'MRB vracht/bus naheffing',
  ),
  '97': kind('Z', 'lir', 'Landinrichtingsrente of verontreinigingsheffing', 'LIR/VHR'),
  '85': kind('Z', 'eurovignet', 'Eurovignet', 'Eurovignet'),
  '86': kind('Z', 'eurovignet', 'Naheffingsaanslag eurovignet', 'Eurovignet naheffing'),
  '23': kind('T', 'toeslag', 'Kinderopvangtoeslag', 'Kinderopvangtoeslag'),
  '24': kind('T', 'toeslag', 'Huurtoeslag', 'Huurtoeslag'),
  '25': kind('T', 'toeslag', 'Zorgtoeslag', 'Zorgtoeslag'),
  '26': kind('T', 'toeslag', 'Kindgebonden budget', 'Kindgebonden budget'),
  '27': kind('T', 'toeslag', 'Verzuimboete toeslagen', 'Verzuimboete'),
  '28': kind('T', 'toeslag', 'Vergrijpboete toeslagen', 'Vergrijpboete'),
  ...Object.fromEntries(['74', '80', '81', '82', '83', '84', '92', '93', '94', '95', '96'].map((c) => [c, VPB])),
};

const lbob = (letter: string, name: string, short: string, status: string): TaxKind => ({
  ...kind(letter, 'lbob', name, short),
  status,
});

const TAX_KINDS_BY_DIGIT: Readonly<Record<string, TaxKind>> = {
  '0': lbob('A', 'Naheffingsaanslag loonheffingen', 'LH naheffing', 'Naheffingsaanslag'),
  '1': lbob('B', 'Omzetbelasting', 'OB', 'Aangifte'),
  '3': lbob('D', 'Conserverende aanslag omzetbelasting', 'OB conserverend', 'Conserverende aanslag'),
  '4': lbob('E', 'Definitieve aanslag omzetbelasting', 'OB definitief', 'Definitieve aanslag'),
  '5': lbob('F', 'Naheffingsaanslag omzetbelasting', 'OB naheffing', 'Naheffingsaanslag'),
  '6': lbob('L', 'Loonheffingen', 'LH', 'Aangifte'),
};

const VPB_RSIN_PREFIX: Readonly<Record<string, string>> = {
  '74': '00',
  '80': '80',
  '81': '81',
  '82': '82',
  '83': '83',
  '84': '84',
  '92': '85',
  '93': '86',
  '94': '87',
  '95': '88',
  '96': '89',
};

/** Month names as a heading or a period starts with them. */
export const MONTHS = [
  'Januari',
  'Februari',
  'Maart',
  'April',
  'Mei',
  'Juni',
  'Juli',
  'Augustus',
  'September',
  'Oktober',
  'November',
  'December',
];
const QUARTERS: Readonly<Record<string, number>> = { '21': 1, '24': 2, '27': 3, '30': 4 };
const QUARTER_WORDS = ['Eerste', 'Tweede', 'Derde', 'Vierde'];

export interface CodedValue {
  code: string;
  description?: string;
  short?: string;
}

export interface ReferenceSegment {
  positions: string;
  digits: string;
  label: string;
  meaning?: string;
}

export interface PaymentReference {
  paymentReference: string;
  checkDigitValid: boolean;
  bMiddel: string;
  middelcode?: string;
  taxType: string;
  taxShort: string;
  aanslagnummer?: string;
  bsnRsin?: string;
  bsnRsinValid?: boolean;
  year?: number;
  period?: CodedValue;
  status?: CodedValue;
  volgnummer?: string;
  subnummer?: string;
  segments: ReferenceSegment[];
}

export interface TaxOfficePayment {
  iban: string;
  account: TaxOfficeAccount;
  assessment?: PaymentReference;
}

export function isPaymentReference(text: string): boolean {
  return /^\d{16}$/.test(text) && Number(text[0]) === paymentReferenceCheckDigit(text);
}

export function periodOfCode(code: string): CodedValue {
  const month = Number(code);
  if (/^\d{2}$/.test(code) && month >= 1 && month <= 12) {
    const name = MONTHS[month - 1];
    return { code, description: name, short: name.slice(0, 3).toLowerCase() };
  }
  const quarter = QUARTERS[code];
  if (quarter) return { code, description: `${QUARTER_WORDS[quarter - 1]} kwartaal`, short: `Q${quarter}` };
  if (code === '50') return { code, description: 'Volledig jaar' };
  return { code };
}

export function periodRange(code: string): CodedValue {
  const from = Number(code.slice(0, 2));
  const to = Number(code.slice(2, 4));
  if (from >= 1 && from <= 12 && to >= 1 && to <= 12)
    return { code, description: `${MONTHS[from - 1]} t/m ${MONTHS[to - 1].toLowerCase()}` };
  return { code };
}

export function assessmentKind(digit: string): CodedValue {
  const d = Number(digit);
  if (d <= 5) return { code: digit, description: 'Voorlopige aanslag', short: 'voorlopige aanslag' };
  if (d === 6) return { code: digit, description: 'Definitieve aanslag', short: 'definitieve aanslag' };
  return { code: digit, description: 'Navorderingsaanslag', short: 'navorderingsaanslag' };
}

export function elevenTestRemainder(digits: string): number {
  let sum = 0;
  for (let i = 0; i < 8; i++) sum += Number(digits[i]) * (9 - i);
  return sum % 11;
}

/** The largest year not above the booking year + 1 whose last digit is the reference's year digit. */
export function referenceYear(bookingYear: number, digit: number): number {
  const n = bookingYear + 1;
  return n - ((((n - digit) % 10) + 10) % 10);
}

export function groupByFour(digits: string): string {
  return digits.replace(/(.{4})(?=.)/g, '$1 ');
}

interface Layouted {
  yearDigit: string;
  base: string;
  tail: (decade: string) => string;
  segments: (year: ReferenceSegment) => ReferenceSegment[];
  status?: CodedValue;
  period?: CodedValue;
  volgnummer?: string;
  subnummer?: string;
}

function seg(positions: string, digits: string, label: string, meaning?: string): ReferenceSegment {
  return meaning === undefined ? { positions, digits, label } : { positions, digits, label, meaning };
}

function layoutOf(k: TaxKind, code: string, r: (a: number, b?: number) => string): Layouted {
  const bsn = r(2, 9);
  const middel = seg('10-11', r(10, 11), 'Middel', `${k.letter} · ${k.name}`);
  const bsnSeg = seg('2-9', bsn, 'BSN/RSIN');
  switch (k.layout) {
    case 'lbob': {
      const period = periodOfCode(r(14, 15));
      const status: CodedValue = { code: k.letter, description: k.status };
      if (k.status === 'Aangifte') status.short = 'aangifte';
      return {
        yearDigit: r(11),
        base: bsn,
        tail: (t) => r(12, 13) + t + r(11) + r(14, 15) + r(16),
        segments: (year) => [
          bsnSeg,
          seg('10', r(10), 'Middel', `${k.letter} · ${k.name}`),
          year,
          seg('12-13', r(12, 13), 'Subnummer'),
          seg('14-15', r(14, 15), 'Tijdvak', period.description),
          seg('16', r(16), 'Volgnummer'),
        ],
        status,
        period,
        volgnummer: r(16),
        subnummer: r(12, 13),
      };
    }
    case 'vpb': {
      const prefix = VPB_RSIN_PREFIX[code];
      const status = assessmentKind(r(9));
      const period = periodRange(r(12, 15));
      return {
        yearDigit: r(8),
        base: prefix + r(2, 7),
        tail: (t) => t + r(8) + r(9) + r(12, 15),
        segments: (year) => [
          seg('2-7', r(2, 7), 'RSIN', `cijfer 3-8, begint met ${prefix}`),
          year,
          seg('9', r(9), 'Soort', status.description),
          middel,
          seg('12-15', r(12, 15), 'Tijdvak', period.description),
          seg('16', r(16), 'Niet gebruikt'),
        ],
        status,
        period,
      };
    }
    case 'ih': {
      const status = assessmentKind(r(13));
      return {
        yearDigit: r(12),
        base: bsn,
        tail: (t) => t + r(12) + r(13) + '0' + r(15, 16) + '0',
        segments: (year) => [
          bsnSeg,
          middel,
          year,
          seg('13', r(13), 'Soort', status.description),
          seg('14', r(14), 'Niet gebruikt'),
          seg('15-16', r(15, 16), 'Volgnummer'),
        ],
        status,
        volgnummer: r(15, 16),
      };
    }
    case 'zvw': {
      const status = assessmentKind(r(13));
      return {
        yearDigit: r(12),
        base: bsn,
        tail: (t) => t + r(12) + r(13) + '0' + r(14, 15) + r(16),
        segments: (year) => [
          bsnSeg,
          middel,
          year,
          seg('13', r(13), 'Soort', status.description),
          seg('14-15', r(14, 15), 'Volgnummer'),
          seg('16', r(16), 'Middelherkenning'),
        ],
        status,
        volgnummer: r(14, 15),
      };
    }
    case 'hsb':
      return {
        yearDigit: r(12),
        base: bsn,
        tail: (t) => t + r(12) + (code === '87' || code === '88' ? '9' : '0') + r(13, 16),
        segments: (year) => [bsnSeg, middel, year, seg('13-16', r(13, 16), 'Volgnummer')],
        volgnummer: r(13, 16),
      };
    case 'lir': {
      const which = r(16) === '1' ? 'Landinrichtingsrente' : r(16) === '2' ? 'Verontreinigingsheffing' : undefined;
      return {
        yearDigit: r(12),
        base: bsn,
        tail: (t) => t + r(12) + r(13) + r(14, 15) + '0' + r(16),
        segments: (year) => [
          bsnSeg,
          middel,
          year,
          seg('13', r(13), 'JAVO cijfer 3'),
          seg('14-15', r(14, 15), 'Volgnummer'),
          seg('16', r(16), 'Middelherkenning', which),
        ],
        volgnummer: r(14, 15),
      };
    }
    case 'eurovignet':
      return {
        yearDigit: r(12),
        base: bsn,
        tail: (t) => t + r(12) + r(13, 16) + (code === '85' ? '7' : '8'),
        segments: (year) => [bsnSeg, middel, year, seg('13-16', r(13, 16), 'Volgnummer')],
        volgnummer: r(13, 16),
      };
    case 'toeslag':
      return {
        yearDigit: r(12),
        base: bsn,
        tail: (t) => t + r(12) + r(13) + r(14, 16) + String(Number(code) - 22),
        segments: (year) => [bsnSeg, middel, year, seg('13', r(13), 'Soort'), seg('14-16', r(14, 16), 'Volgnummer')],
        status: { code: r(13) },
        volgnummer: r(14, 16),
      };
  }
}

/** The reference decoded as far as it goes; null when the text is not 16 digits. */
export function decodePaymentReference(
  text: string,
  bookingDate?: string,
  currentYear: number = new Date().getFullYear(),
): PaymentReference | null {
  const d = text.replace(/[\s.-]/g, '');
  if (!/^\d{16}$/.test(d)) return null;
  const r = (a: number, b = a) => d.slice(a - 1, b);
  const expected = paymentReferenceCheckDigit(d);
  const checkDigitValid = Number(d[0]) === expected;
  const checkSeg = seg('1', r(1), 'Controlecijfer', checkDigitValid ? 'klopt' : `klopt niet (verwacht ${expected})`);
  const bMiddel = r(10, 11);
  const k = TAX_KINDS_BY_CODE[bMiddel] ?? TAX_KINDS_BY_DIGIT[r(10)];
  if (!k)
    return {
      paymentReference: d,
      checkDigitValid,
      bMiddel,
      taxType: 'Onbekend middel',
      taxShort: 'Onbekend middel',
      segments: [
        checkSeg,
        seg('2-9', r(2, 9), 'Onbekend'),
        seg('10-11', bMiddel, 'Middel', 'onbekend'),
        seg('12-16', r(12, 16), 'Onbekend'),
      ],
    };
  const lay = layoutOf(k, bMiddel, r);
  const remainder = elevenTestRemainder(lay.base);
  const full = lay.base + (remainder === 10 ? '?' : String(remainder));
  const bsnRsin = `${full.slice(0, 4)}.${full.slice(4, 6)}.${full.slice(6)}`;
  const booked = bookingDate && /^\d{4}/.test(bookingDate) ? Number(bookingDate.slice(0, 4)) : currentYear;
  const year = referenceYear(booked, Number(lay.yearDigit));
  const yearSeg = seg(
    k.layout === 'lbob' ? '11' : k.layout === 'vpb' ? '8' : '12',
    lay.yearDigit,
    'Jaar',
    String(year),
  );
  const segments = [checkSeg, ...lay.segments(yearSeg)].map((s, i) =>
    i === 1 ? { ...s, meaning: s.meaning ? `${bsnRsin}, ${s.meaning}` : bsnRsin } : s,
  );
  const out: PaymentReference = {
    paymentReference: d,
    checkDigitValid,
    bMiddel,
    middelcode: k.letter,
    taxType: k.name,
    taxShort: k.short,
    aanslagnummer: `${bsnRsin}.${k.letter}.${lay.tail(String(year)[2])}`,
    bsnRsin,
    bsnRsinValid: remainder !== 10,
    year,
    segments,
  };
  if (lay.period) out.period = lay.period;
  if (lay.status) out.status = lay.status;
  if (lay.volgnummer !== undefined) out.volgnummer = lay.volgnummer;
  if (lay.subnummer !== undefined) out.subnummer = lay.subnummer;
  return out;
}

export function paymentReferenceSummary(p: PaymentReference): string {
  const parts: string[] = [];
  if (!p.checkDigitValid) parts.push('controlecijfer klopt niet');
  if (p.middelcode === undefined) {
    parts.push(p.checkDigitValid ? `geldig kenmerk, middel ${p.bMiddel} onbekend` : `middel ${p.bMiddel} onbekend`);
    return parts.join(' · ');
  }
  const head = [p.taxShort, p.period?.short, p.year === undefined ? undefined : String(p.year)]
    .filter((x): x is string => !!x)
    .join(' ');
  parts.push(p.status?.short ? `${head}, ${p.status.short}` : head);
  if (p.aanslagnummer) parts.push(`aanslag ${p.aanslagnummer}`);
  return parts.join(' · ');
}

const CANDIDATE_RE = /(?<!\d)\d{4}[ .-]?\d{4}[ .-]?\d{4}[ .-]?\d{4}(?!\d)/g;
const LABEL_BEFORE_RE = /(?:kenm|kenmerk|cdtrref|ref)\D{0,6}$/i;

/** The 16 digits of a tax-office payment reference in a transaction's texts, if any. */
export function findPaymentReference(tx: BankTransaction): string | undefined {
  const texts: { text: string; labelled: boolean }[] = [
    { text: tx.paymentReference ?? '', labelled: true },
    { text: tx.description, labelled: false },
    { text: tx.counterparty ?? '', labelled: false },
    { text: tx.reference ?? '', labelled: false },
  ];
  const candidates = texts.flatMap(({ text, labelled }) =>
    Array.from(text.matchAll(CANDIDATE_RE), (m) => ({
      digits: m[0].replace(/\D/g, ''),
      labelled: labelled || LABEL_BEFORE_RE.test(text.slice(0, m.index)),
    })),
  );
  return (candidates.find((c) => isPaymentReference(c.digits)) ?? candidates.find((c) => c.labelled))?.digits;
}

const paymentCache = new WeakMap<BankTransaction, TaxOfficePayment | null>();

export function taxOfficePayment(tx: BankTransaction): TaxOfficePayment | null {
  const cached = paymentCache.get(tx);
  if (cached !== undefined) return cached;
  const iban = normalizeIban(tx.counterIban ?? '');
  const account = Object.prototype.hasOwnProperty.call(TAX_OFFICE_ACCOUNTS, iban)
    ? TAX_OFFICE_ACCOUNTS[iban]
    : undefined;
  let result: TaxOfficePayment | null = null;
  if (account) {
    result = { iban, account };
    const found = findPaymentReference(tx);
    const assessment = found ? decodePaymentReference(found, tx.bookingDate) : null;
    if (assessment) result.assessment = assessment;
  }
  paymentCache.set(tx, result);
  return result;
}

export function taxOfficeSearchWords(tx: BankTransaction): string {
  const payment = taxOfficePayment(tx);
  if (!payment) return '';
  const a = payment.assessment;
  return [
    'belastingdienst',
    a ? 'betalingskenmerk' : undefined,
    a?.aanslagnummer ? 'aanslag aanslagnummer' : undefined,
    a?.paymentReference,
    a?.aanslagnummer,
    a?.aanslagnummer?.replace(/\./g, ''),
    a?.taxType,
    a?.taxShort,
    a?.year === undefined ? undefined : String(a.year),
    a?.period?.description,
    a?.period?.short,
    a?.status?.description,
    a?.bsnRsin,
  ]
    .filter((w): w is string => !!w)
    .join(' ');
}
