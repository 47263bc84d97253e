// Inline XBRL transformations: displayed text to a fact value, and the scale shift. Decimal strings
// throughout; a float would turn 0.1 × 10^3 into 100.00000000000001.
import { DASH, numberFromWords } from './numWords';

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();

/** Moves the decimal point of a decimal text by `scale` places, exactly. A scale of 0 changes nothing. */
export function applyIxScale(value: string, scale: number): string {
  if (!scale) return value;
  const negative = value.startsWith('-');
  const [whole, fraction = ''] = (negative ? value.slice(1) : value).split('.');
  let digits = whole + fraction;
  let point = whole.length + scale;
  if (point < 0) {
    digits = '0'.repeat(-point) + digits;
    point = 0;
  }
  if (point > digits.length) digits += '0'.repeat(point - digits.length);
  const int = digits.slice(0, point).replace(/^0+(?=\d)/, '') || '0';
  const frac = digits.slice(point).replace(/0+$/, '');
  const result = frac ? `${int}.${frac}` : int;
  return negative && result !== '0' ? `-${result}` : result;
}

const GROUP_MARKS = /[\s\u00a0\u202f'\u2019]/g;

/**
 * Whether the whole part of a number is grouped in thousands: one to three digits, then groups of three.
 * "12,50" under a point-decimal format is not 1250 but a number written the other way round.
 */
function groupedInThousands(text: string): boolean {
  const groups = text.split(/[.,\s\u00a0\u202f'\u2019]+/).filter((g) => g !== '');
  return groups.length < 2 || (groups[0].length <= 3 && groups.slice(1).every((g) => g.length === 3));
}

/**
 * A displayed number with `decimal` as its decimal separator, as a plain decimal text. The separator stands
 * at most once. Other marks stand between the digits of the whole part, which unless
 * `anyGrouping` (the Indian formats group by two) is grouped in thousands; the fraction is digits alone.
 */
export function normalizeIxtNumber(text: string, decimal: '.' | ',', anyGrouping = false): string | null {
  const s = text.replace(GROUP_MARKS, '');
  if (!/^[\d.,]+$/.test(s) || !/\d/.test(s)) return null;
  const written = text.trim();
  const point = written.lastIndexOf(decimal);
  // "1.234.567" under a point-decimal format is grouped by points, which the format does not allow: it is
  // neither 1234.567 nor, for certain, 1234567.
  if (written.indexOf(decimal) !== point) return null;
  const whole = point < 0 ? written : written.slice(0, point);
  // One mark between groups of digits, the fraction's digits right after the separator: ".5" under a
  // comma-decimal format is no 5, nor "5777, 241" one number.
  if ((whole && !/^\d+(?:[.,\s'\u2019]\d+)*$/.test(whole)) || !/^\d*$/.test(point < 0 ? '' : written.slice(point + 1)))
    return null;
  if (!anyGrouping && !groupedInThousands(whole)) return null;
  const at = s.lastIndexOf(decimal);
  if (at < 0) return s.replace(/[.,]/g, '').replace(/^0+(?=\d)/, '');
  const int =
    s
      .slice(0, at)
      .replace(/[.,]/g, '')
      .replace(/^0+(?=\d)/, '') || '0';
  const frac = s.slice(at + 1);
  if (/[.,]/.test(frac)) return null;
  return frac ? `${int}.${frac}` : int;
}

/**
 * Whole units, a unit word, then the cents ("1.234 euro 50"). The units may be grouped in thousands, the
 * cents are digits alone: "1.234,56" has no unit between and is no 123456 units.
 */
function numUnitDecimal(text: string, anyGrouping: boolean): string | null {
  const written = (text.match(/\d[\d.,\s'\u2019]*/g) ?? []).map((g) => g.trim());
  if (written.length === 0) return null;
  if (!anyGrouping && !groupedInThousands(written[0])) return null;
  if (written.length > 1 && !/^\d+$/.test(written[1])) return null;
  const groups = written.map((g) => g.replace(/\D/g, ''));
  const first = groups[0].replace(/^0+(?=\d)/, '');
  return groups.length === 1 ? first : `${first}.${groups[1].padStart(2, '0')}`;
}

// Month names in English, Dutch, German, French, Spanish and Italian, full and with the abbreviations that
// their first three letters would miss; and the Scandinavian May, which the Danish registry's dates write.
const MONTH_NAMES: string[][] = [
  ['january', 'januari', 'januar', 'jänner', 'janvier', 'enero', 'gennaio', 'janv'],
  ['february', 'februari', 'februar', 'février', 'fevrier', 'febrero', 'febbraio', 'févr', 'fevr'],
  ['march', 'maart', 'märz', 'maerz', 'mars', 'marzo', 'mrt', 'mrz', 'mär'],
  ['april', 'avril', 'abril', 'aprile', 'avr'],
  ['may', 'mei', 'mai', 'mayo', 'maggio', 'maj'],
  ['june', 'juni', 'juin', 'junio', 'giugno'],
  ['july', 'juli', 'juillet', 'julio', 'luglio', 'juil'],
  ['august', 'augustus', 'août', 'aout', 'agosto'],
  ['september', 'septembre', 'septiembre', 'setiembre', 'settembre', 'sept'],
  ['october', 'oktober', 'octobre', 'octubre', 'ottobre'],
  ['november', 'novembre', 'noviembre'],
  ['december', 'dezember', 'décembre', 'decembre', 'diciembre', 'dicembre', 'déc'],
];

const MONTH_BY_NAME = new Map<string, number>();
/** By the first three letters, only where all names agree: "jui" (juin, juillet) is left out. */
const MONTH_BY_PREFIX = new Map<string, number>();
{
  const seen = new Map<string, number | null>();
  MONTH_NAMES.forEach((names, i) => {
    for (const name of names) {
      MONTH_BY_NAME.set(name, i + 1);
      const prefix = name.slice(0, 3);
      seen.set(prefix, seen.has(prefix) && seen.get(prefix) !== i + 1 ? null : i + 1);
    }
  });
  for (const [prefix, month] of seen) if (month !== null) MONTH_BY_PREFIX.set(prefix, month);
}

/**
 * Finnish months by the first three letters the registry reads them by. Finnish is no language of the table
 * above, and its "mar" is marraskuu, November: "30. marraskuuta" was read as 30 March.
 */
const FINNISH_MONTHS = ['tam', 'hel', 'maa', 'huh', 'tou', 'kes', 'hei', 'elo', 'syy', 'lok', 'mar', 'jou'];

function monthOf(token: string, finnish: boolean): number | null {
  if (/^\d{1,2}$/.test(token)) return Number(token);
  if (/^\d/.test(token)) return null;
  const name = token.toLowerCase();
  if (finnish) {
    const at = FINNISH_MONTHS.indexOf(name.slice(0, 3));
    return at < 0 ? null : at + 1;
  }
  return MONTH_BY_NAME.get(name) ?? MONTH_BY_PREFIX.get(name.slice(0, 3)) ?? null;
}

const DATE_ORDERS = new Set([
  'daymonthyear',
  'monthdayyear',
  'yearmonthday',
  'daymonth',
  'monthday',
  'monthyear',
  'yearmonth',
]);

const OLD_DATE_NAMES: Record<string, string> = {
  slasheu: 'daymonthyear',
  doteu: 'daymonthyear',
  longeu: 'daymonthyear',
  longuk: 'daymonthyear',
  shorteu: 'daymonthyear',
  shortuk: 'daymonthyear',
  slashus: 'monthdayyear',
  dotus: 'monthdayyear',
  longus: 'monthdayyear',
  shortus: 'monthdayyear',
  slashdaymontheu: 'daymonth',
  longdaymonthuk: 'daymonth',
  shortdaymonthuk: 'daymonth',
  slashmonthdayus: 'monthday',
  longmonthdayus: 'monthday',
  shortmonthdayus: 'monthday',
  longyearmonth: 'yearmonth',
  shortyearmonth: 'yearmonth',
  longmonthyear: 'monthyear',
  shortmonthyear: 'monthyear',
};

function dateOrder(formatName: string): string | null {
  const rest = formatName.replace(/^date-?/, '');
  if (OLD_DATE_NAMES[rest.replace(/-/g, '')]) return OLD_DATE_NAMES[rest.replace(/-/g, '')];
  const name = rest.replace(/-/g, '').replace(/name/g, '');
  for (const candidate of [name, name.slice(0, -2), name.slice(0, -3)])
    if (DATE_ORDERS.has(candidate)) return candidate;
  return null;
}

const two = (n: number) => String(n).padStart(2, '0');

const DAYS_IN_MONTH = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeapYear = (y: number) => y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0);

/** Whether the calendar has this day (a year of 0 stands for any year: 29 February then counts). */
export const isCalendarDay = (year: number, month: number, day: number) =>
  month >= 1 &&
  month <= 12 &&
  day >= 1 &&
  day <= DAYS_IN_MONTH[month - 1] &&
  (month !== 2 || day < 29 || !year || isLeapYear(year));

/**
 * The registry reads a year of one or two digits as one of this century and one of four as written. Three
 * digits or five are no year it defines: "024" was read as the year 24, "20245" as a year past 9999.
 */
function yearOf(token: string): string | null {
  if (!/^(?:\d{1,2}|\d{4})$/.test(token)) return null;
  return token.length <= 2 ? String(2000 + Number(token)) : token;
}

/** A date text read in the order the format names: an ISO date, "--MM-DD" or "YYYY-MM"; null when it does not fit. */
export function ixtDate(formatName: string, text: string): string | null {
  const order = dateOrder(formatName);
  if (!order) return null;
  // Ordinal days ("10th", "1er", "3e", "1º") are their number.
  const plain = text.replace(/(\d)(?:st|nd|rd|th|er|re|ème|e|de|ste|º|ª|°)(?![\p{L}\d])/giu, '$1');
  const tokens = (plain.match(/\d+|\p{L}+\.?/gu) ?? []).map((t) => t.replace(/\.$/, ''));
  const parts = order.match(/day|month|year/g)!;
  if (tokens.length < parts.length) return null;
  const at = (part: string) => tokens[parts.indexOf(part)];
  const month = monthOf(at('month'), /-fi$/i.test(formatName));
  if (month === null || month < 1 || month > 12) return null;
  let day = 0;
  if (parts.includes('day')) {
    if (!/^\d{1,2}$/.test(at('day'))) return null;
    day = Number(at('day'));
    if (day < 1 || day > 31) return null;
  }
  const year = parts.includes('year') ? yearOf(at('year')) : '';
  if (year === null) return null;
  // A day its month does not have (31 April, 29 February of a common year) makes no date.
  if (day && !isCalendarDay(Number(year), month, day)) return null;
  if (!parts.includes('year')) return `--${two(month)}-${two(day)}`;
  if (!parts.includes('day')) return `${year}-${two(month)}`;
  return `${year}-${two(month)}-${two(day)}`;
}

const DOT_DECIMAL = new Set([
  'numdotdecimal',
  'num-dot-decimal',
  'numdotdecimalin',
  'num-dot-decimal-apos',
  'numcommadot',
  'numspacedot',
]);
const COMMA_DECIMAL = new Set([
  'numcomma',
  'numcommadecimal',
  'num-comma-decimal',
  'numcommadecimalin',
  'num-comma-decimal-apos',
  'numdotcomma',
  'numspacecomma',
]);
const UNIT_DECIMAL = new Set(['numunitdecimal', 'num-unit-decimal', 'num-unit-decimal-apos', 'numunitdecimalin']);
const ONE_DASH = new RegExp(`^${DASH}$`, 'u');
/**
 * A zero written as a dash. Any other text is no zero: "12" or "n.v.t." under zerodash read as a certain 0.
 * fixed-zero takes any text ("nil", "none", "0,00"), but not one that shows another figure: "1.234" tagged
 * fixed-zero would stand as 0 under a page that says 1.234.
 */
const ZERO: Record<string, (text: string) => boolean> = {
  zerodash: (t) => ONE_DASH.test(t),
  numzerodash: (t) => ONE_DASH.test(t),
  numdash: (t) => ONE_DASH.test(t),
  'fixed-zero': (t) => !/[1-9]/.test(t),
};
const FIXED: Record<string, { value: string; numeric: boolean }> = {
  nocontent: { value: '', numeric: false },
  'fixed-empty': { value: '', numeric: false },
  booleantrue: { value: 'true', numeric: false },
  'fixed-true': { value: 'true', numeric: false },
  booleanfalse: { value: 'false', numeric: false },
  'fixed-false': { value: 'false', numeric: false },
};

export interface IxtResult {
  /** Absent when the text does not fit the format (or the format is unknown). */
  value?: string;
  numeric: boolean;
  /** No rule for this format. */
  unknown: boolean;
}

/** The value a transformation format gives for a displayed text. */
export function applyIxtFormat(format: string, text: string): IxtResult {
  const colon = format.indexOf(':');
  const name = (colon < 0 ? format : format.slice(colon + 1)).toLowerCase();
  const s = collapse(text);
  const some = (value: string | null, numeric: boolean): IxtResult =>
    value === null ? { numeric, unknown: false } : { value, numeric, unknown: false };
  const indian = name.endsWith('in');
  if (DOT_DECIMAL.has(name)) return some(normalizeIxtNumber(s, '.', indian), true);
  if (COMMA_DECIMAL.has(name)) return some(normalizeIxtNumber(s, ',', indian), true);
  if (UNIT_DECIMAL.has(name)) return some(numUnitDecimal(s, indian), true);
  if (ZERO[name]) return some(ZERO[name](s) ? '0' : null, true);
  if (name === 'numwordsen') return some(numberFromWords(s), true);
  if (FIXED[name]) return { ...FIXED[name], unknown: false };
  if (name.startsWith('date')) return { ...some(ixtDate(name, s), false), unknown: dateOrder(name) === null };
  return { numeric: false, unknown: true };
}
