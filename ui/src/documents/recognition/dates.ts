// The issue date of a document: every date of every line, each given the kind
// of the label before it (issue, other, plain "datum"), the issue date first.

type LabelKind = 'issue' | 'other' | 'date';
type DateKind = LabelKind | 'none';

interface Span {
  start: number;
  end: number;
}

interface FoundDate extends Span {
  iso: string;
}

interface Label extends Span {
  kind: LabelKind;
}

const YEAR_FIRST_RE = /(?<![\d.,/-])(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?!\d)/g;
const NUMERIC_RE = /(?<![\d.,/-])(\d{1,2})\s?([-/.])\s?(\d{1,2})\s?\2\s?(\d{4}|\d{2})(?!\d|[.,]\d)/g;
const DAY_MONTH_YEAR_RE =
  /(?<![\p{L}\d])(\d{1,2})(?:st|nd|rd|th|er|e)?\.?[\s/-]*(?:de\s+)?(\p{L}{3,12})\.?[\s/,-]*(?:de\s+)?(\d{4}|\d{2})(?!\d)/giu;
// "August 3 , 2014": a blank before the comma is the text layer's.
const MONTH_DAY_YEAR_RE = /(?<![\p{L}])(\p{L}{3,12})\.?\s+(\d{1,2})(?:st|nd|rd|th)?\s?,?\s+(\d{4})(?!\d)/giu;

// Dutch, English, German, French, Spanish, Italian, Nordic and Polish (in the genitive of a date);
// "Marz" is März as OCR reads it without its umlaut.
const MONTH_WORDS: readonly string[] = [
  'jan januari january januar jänner janv janvier ene enero gen gennaio stycznia',
  'feb februari february februar fév févr fevr février fevrier febrero febbraio lutego',
  'mrt maart mar march mär märz maerz marz mars marzo marts marca',
  'apr april avr avril abr abril aprile kwietnia',
  'mei may mai mayo mag maggio maj maja',
  'jun juni june juin junio giu giugno czerwca',
  'jul juli july juil juillet julio lug luglio lipca',
  'aug augustus august août aout ago agosto augusti sierpnia',
  'sep sept september septembre septiembre setiembre set settembre września wrzesnia',
  'okt oktober oct october octobre octubre ott ottobre października pazdziernika',
  'nov november novembre noviembre listopada',
  'dec december dez dezember déc décembre decembre dic diciembre dicembre desember grudnia',
];

const MONTHS = new Map<string, number>();
MONTH_WORDS.forEach((words, i) => {
  for (const w of words.split(' ')) MONTHS.set(w, i + 1);
});

const ISSUE_LABEL_RE =
  /factuurdatum|datum factuur|datum van de factuur|bondatum|invoice date|date of invoice|date of issue|issue date|date issued|issued on|billing date|bill date|receipt date|transaction date|rechnungs-?\s?datum|datum der rechnung|beleg-?\s?datum|ausstellungsdatum|date de (?:la )?facture|date d['’]émission|date de facturation|date de l['’]avoir|date d['’]avoir|fecha de (?:la )?factura|fecha de emisi[oó]n|data (?:della )?fattura|data di emissione|data emissione|fakturadatum|kvittodatum|data wystawienia|wystawiono/giu;
// "Rechnung Nr. 4711 vom 21.01.2019": the date that goes with the invoice number is its issue date;
// "Avoir sur facture FA-12 du …" names another document's date.
const NUMBER_DATE_RE =
  /(?<![\p{L}])(?<!(?:sur|zu|zur|auf|for|op|bij|voor|van|von|of|betreft|ref\.?|de|la|to)\s{1,3})(?:rechnung|gutschrift|factuur|facture|invoice|faktura)\w{0,8}\s{0,3}(?:nr\.?|no\.?|n[°º]|nummer|number|#)?\s{0,3}[:#]?\s{0,3}(?=[\w\-/.]{0,31}?\d)[A-Z0-9][\w\-/.]{0,30}\s{1,3}(?:vom|du|dated|van|d\.d\.|z\s+dnia)(?![\p{L}])/giu;
const OTHER_LABEL_RE =
  /(?<![\p{L}])(?:verval|uiterste|betalen v[oó][oó]r|leverdatum|levering|besteldatum|bestelling|periode|geboorte|geldig tot|due|payable by|pay by|delivery|deliver|shipp?(?:ed|ing)|order date|period|service date|valid until|expir|f[aä]llig|zahlbar|liefer|leistung|bestell|zeitraum|[ée]ch[ée]ance|livraison|commande|vencimiento|entrega|scadenza|consegna|f[öo]rfallo|leverans|best[äa]lln|date limite|limite de paiement|[àa] payer avant|payable avant|druckdatum|gedruckt|printed|print date|date d['’]impression|afdrukdatum|stand|version|versie|termin\s+p[łl]atno[śs]ci|data\s+sprzeda[żz]y|data\s+dostawy|data\s+wykonania|supply|tax\s*point|prestation|prestatie|dienstverlening)/giu;
const DATE_LABEL_RE = /(?<![\p{L}])(?:datum|date|fecha|data|dato)(?![\p{L}])/giu;
// "Your next invoice date is March 22, 2019": a subscription's receipt names the date of the invoice after it.
const NEXT_BEFORE_RE =
  /(?<![\p{L}])(?:next|upcoming|following|volgende|eerstvolgende|n[äa]chste[nrs]?|prochaine?|pr[óo]xim[ao]|prossim[ao])\s+$/iu;

const SLASH_DATE_RE = /(?<![\d.,/-])(\d{1,2})\s?\/\s?(\d{1,2})\s?\/\s?(?:\d{4}|\d{2})(?!\d)/g;
// "March 5, 2025": the American way of writing a date, so its slash dates put the month first too.
export const MONTH_FIRST_WRITTEN_RE =
  /\b(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\.?\s+\d{1,2}(?:st|nd|rd|th)?\s?,\s+\d{4}\b/i;

/** The order of the slash dates of a text, when one of them can only be read one way ("31/12/2025"). */
export function slashDateOrder(lines: readonly string[]): 'dmy' | 'mdy' | undefined {
  let dayFirst = false;
  let monthFirst = false;
  for (const line of lines) {
    if (!line.includes('/')) continue;
    for (const m of line.matchAll(SLASH_DATE_RE)) {
      const a = Number(m[1]);
      const b = Number(m[2]);
      if (a > 12 && b >= 1 && b <= 12) dayFirst = true;
      if (b > 12 && a >= 1 && a <= 12) monthFirst = true;
    }
  }
  if (dayFirst === monthFirst) return undefined;
  return dayFirst ? 'dmy' : 'mdy';
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** ISO date text, or nothing when the date is impossible or outside 1990 .. this year + 2. */
export function validDate(year: number, month: number, day: number, currentYear: number): string | undefined {
  const y = year < 100 ? year + 2000 : year;
  if (y < 1990 || y > currentYear + 2) return undefined;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(y, month)) return undefined;
  return `${String(y).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

/**
 * How slash dates are read: day first, month first, or month first only by guess (a dollar sign,
 * which Canada, Australia and Singapore write as well): then "03/08/18" can be read both ways and
 * is left out rather than given a certain-looking month.
 */
export type SlashOrder = 'dmy' | 'mdy' | 'mdy-guess';

function datesOfLine(line: string, order: SlashOrder, currentYear: number): FoundDate[] {
  const usOrder = order !== 'dmy';
  const kept: FoundDate[] = [];
  const covered = new Uint8Array(line.length);
  const scan = (re: RegExp, read: (m: RegExpExecArray) => string | undefined): void => {
    re.lastIndex = 0;
    for (let m = re.exec(line); m; m = re.exec(line)) {
      const span = { start: m.index, end: m.index + m[0].length };
      const iso = read(m);
      if (iso === undefined) {
        // "5 van 12 maart 2025": a failed reading may hide a date that starts inside it.
        re.lastIndex = m.index + 1;
        continue;
      }
      if (covered.subarray(span.start, span.end).includes(1)) continue;
      covered.fill(1, span.start, span.end);
      kept.push({ ...span, iso });
    }
  };
  scan(YEAR_FIRST_RE, (m) => validDate(Number(m[1]), Number(m[3]), Number(m[4]), currentYear));
  scan(NUMERIC_RE, (m) => {
    const a = Number(m[1]);
    const b = Number(m[3]);
    const y = Number(m[4]);
    const monthFirst = usOrder && m[2] === '/';
    if (order === 'mdy-guess' && monthFirst && a !== b && a <= 12 && b <= 12) return undefined;
    const first = monthFirst ? validDate(y, a, b, currentYear) : validDate(y, b, a, currentYear);
    return first ?? (monthFirst ? validDate(y, b, a, currentYear) : validDate(y, a, b, currentYear));
  });
  scan(DAY_MONTH_YEAR_RE, (m) => {
    const month = MONTHS.get(m[2].toLowerCase());
    return month === undefined ? undefined : validDate(Number(m[3]), month, Number(m[1]), currentYear);
  });
  scan(MONTH_DAY_YEAR_RE, (m) => {
    const month = MONTHS.get(m[1].toLowerCase());
    return month === undefined ? undefined : validDate(Number(m[3]), month, Number(m[2]), currentYear);
  });
  return kept.sort((a, b) => a.start - b.start);
}

function labelsOfLine(line: string): Label[] {
  const kept: Label[] = [];
  const blocked = new Uint8Array(line.length + 2);
  const rows: [RegExp, LabelKind][] = [
    [NUMBER_DATE_RE, 'issue'],
    [ISSUE_LABEL_RE, 'issue'],
    [OTHER_LABEL_RE, 'other'],
    [DATE_LABEL_RE, 'date'],
  ];
  for (const [re, kind] of rows) {
    for (const m of line.matchAll(re)) {
      const start = m.index;
      // A label that starts inside a kept one, or right after it, belongs to it.
      if (blocked[start]) continue;
      const end = start + m[0].length;
      blocked.fill(1, start, end + 2);
      const next = kind === 'issue' && NEXT_BEFORE_RE.test(line.slice(Math.max(0, start - 16), start));
      kept.push({ start, end, kind: next ? 'other' : kind });
    }
  }
  return kept.sort((a, b) => a.start - b.start);
}

// "25 AUG - 3 Sept 2017", "01-01-2026 t/m 31-01-2026": the ends of a period (a fair, a subscription) are no issue date.
const RANGE_BEFORE_RE =
  /(?:\d{1,2}[-./]\d{1,2}(?:[-./]\d{2,4})?|\d{1,2}\.?\s*\p{L}{3,9}\.?)\s*[-–]\s*$|(?<![\p{L}])(?:t\/m|tot en met|until|bis|au)\s*$/iu;
const RANGE_AFTER_RE = /^\s*(?:[-–]|t\/m|tot en met|until|bis|au)\s*\d{1,2}(?:[-./]\d{1,2}|\.?\s*\p{L}{3,9})/iu;

function inRange(line: string, date: Span): boolean {
  return (
    RANGE_BEFORE_RE.test(line.slice(Math.max(0, date.start - 24), date.start)) ||
    RANGE_AFTER_RE.test(line.slice(date.end))
  );
}

/** The heading a date stands under: the one whose span it overlaps most. */
function labelAbove(date: Span, labels: readonly Label[]): Label | undefined {
  let best: Label | undefined;
  let bestOverlap = 0;
  for (const l of labels) {
    const overlap = Math.min(date.end, l.end + 2) - Math.max(date.start, l.start - 2);
    if (overlap > bestOverlap) {
      best = l;
      bestOverlap = overlap;
    }
  }
  return best;
}

export function findDocumentDate(
  lines: readonly string[],
  order: SlashOrder,
  today: Date,
): { date?: string; all: string[] } {
  const currentYear = today.getFullYear();
  const dated: { iso: string; kind: DateKind }[] = [];
  let pending: Label[] = [];
  for (const line of lines) {
    const dates = datesOfLine(line, order, currentYear);
    const labels = labelsOfLine(line);
    if (dates.length === 0) {
      if (labels.length > 0) pending = labels;
      else if (line.trim() !== '') pending = [];
      continue;
    }
    let labelIndex = 0;
    dates.forEach((d, i) => {
      while (labelIndex < labels.length && labels[labelIndex].start < d.start) labelIndex++;
      let kind: DateKind = 'none';
      if (labelIndex > 0) kind = labels[labelIndex - 1].kind;
      else if (pending.length === dates.length) kind = pending[i].kind;
      else if (pending.length === 1) kind = pending[0].kind;
      else kind = labelAbove(d, pending)?.kind ?? 'none';
      if (kind !== 'issue' && inRange(line, d)) kind = 'other';
      dated.push({ iso: d.iso, kind });
    });
    pending = [];
  }
  const firstOf = (kind: DateKind): string | undefined => dated.find((d) => d.kind === kind)?.iso;
  const date = firstOf('issue') ?? firstOf('date') ?? firstOf('none') ?? dated[0]?.iso;
  const all = [...new Set(dated.map((d) => d.iso))];
  return date === undefined ? { all } : { date, all };
}
