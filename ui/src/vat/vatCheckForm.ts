// The VAT check form's state and rules: prefilled from a stored check or from what was recognised,
// the arithmetic checked as the user types, and the record it saves.
import { formatAmount, formatMoney } from '../model/format';
import { parseAmountText, roundCents } from '../model/amountSyntax';
import type { DocumentFields } from '../model/documentFields';
import type { FileEntry } from '../model/fileEntry';
import type { FolderSide } from '../model/folderMarkings';
import { chargesForeignVat, percentText, vatParts, type VatBucket, type VatDocument } from './vatBreakdown';
import { lineRates, reverseChargeAbroad } from './vatParts';
import type { VatCheck, VatCheckLine } from '../model/vatCheck';
import { dutchRateKind, dutchRatesOn, type DutchRates } from '../model/dutchRates';

/** "hoog" and "laag" are the Dutch rates of the form's date: 21% and 9% today, 19% and 6% in 2011. */
export type RateChoice = '' | 'hoog' | 'laag' | '0' | 'verlegd' | 'anders';

export interface FormLine {
  id: number;
  rate: RateChoice;
  otherRate: string;
  base: string;
  vat: string;
  vatTouched: boolean;
  fromTotal: boolean;
}

export interface FormState {
  date: string;
  currency: string;
  counterparty: string;
  invoiceNumber: string;
  lines: FormLine[];
  total: string;
  totalTouched: boolean;
}

export type CheckDraft = Omit<VatCheck, 'status' | 'gecontroleerd'>;

export const amountInput = (n: number) => formatAmount(n);

const parse = (text: string) => parseAmountText(text) ?? null;
const blank = (text: string) => text.trim() === '';

/** The Dutch rates a form's lines are read with: those of its date, or today's. */
export const formRates = (state: Pick<FormState, 'date'>): DutchRates => dutchRatesOn(state.date || undefined);

/** The label of a choice on the form's date: "21%", "6%", "Verlegd". */
export function rateChoiceLabel(choice: Exclude<RateChoice, ''>, rates: DutchRates): string {
  if (choice === 'hoog') return percentText(rates.high);
  if (choice === 'laag') return percentText(rates.low);
  return { '0': '0%', verlegd: 'Verlegd', anders: 'Anders' }[choice];
}

function rateChoice(
  rate: number | undefined,
  reverseCharge: boolean,
  rates: DutchRates,
  bucket?: VatBucket,
): { rate: RateChoice; otherRate: string } {
  if (rate === 0 && reverseCharge) return { rate: 'verlegd', otherRate: '' };
  if (rate === undefined || !Number.isFinite(rate)) return { rate: '', otherRate: '' };
  const kind = bucket === 'ander' ? undefined : dutchRateKind(rate, rates);
  if (kind === 'hoog' || kind === 'laag') return { rate: kind, otherRate: '' };
  if (kind === 'nul') return { rate: '0', otherRate: '' };
  return { rate: 'anders', otherRate: rate.toFixed(2).replace('.', ',') };
}

const vatAgrees = (base: number, rate: number | null | undefined, vat: number) =>
  rate != null && Number.isFinite(rate) && Math.abs(roundCents((base * rate) / 100) - vat) < 0.005;

export function formRate(line: Pick<FormLine, 'rate' | 'otherRate'>, rates: DutchRates): number | null {
  switch (line.rate) {
    case '':
      return null;
    case 'verlegd':
    case '0':
      return 0;
    case 'hoog':
      return rates.high;
    case 'laag':
      return rates.low;
    case 'anders': {
      const r = parseAmountText(line.otherRate.replace('%', ''));
      return r !== undefined && r >= 0 && r < 100 ? r : null;
    }
  }
}

export function initialForm(doc: VatDocument): FormState {
  const check = doc.check;
  if (check) {
    const rates = dutchRatesOn(check.datum);
    const foreign = doc.fields ? chargesForeignVat(doc.fields) : false;
    const lines = check.regels.map((l, i): FormLine => {
      const rate = check.verlegd && l.tarief > 0 ? 0 : l.tarief;
      return {
        id: i + 1,
        ...rateChoice(rate, check.verlegd === true, rates, foreign && rate > 0 ? 'ander' : undefined),
        base: amountInput(l.grondslag),
        vat: amountInput(l.btw),
        vatTouched: !vatAgrees(l.grondslag, l.tarief, l.btw),
        fromTotal: false,
      };
    });
    const sum = check.regels.reduce((s, l) => s + l.grondslag + l.btw, 0);
    return {
      date: check.datum ?? '',
      currency: check.valuta,
      counterparty: check.relatie ?? '',
      invoiceNumber: check.factuurnummer ?? '',
      lines,
      total: amountInput(check.totaal),
      totalTouched: Math.abs(check.totaal - sum) > 0.005,
    };
  }
  const f = doc.fields;
  const reverse = f?.reverseCharge === true;
  const parts = f ? vatParts(f) : [];
  const rates = dutchRatesOn(f?.documentDate);
  const lines = parts.map((p, i): FormLine => {
    const id = i + 1;
    if (p.bucket === 'onbekend') {
      const empty = f?.amountExclVat === undefined && !reverse;
      return {
        id,
        rate: reverse ? 'verlegd' : '',
        otherRate: '',
        base: empty ? '' : amountInput(p.base),
        vat: reverse ? amountInput(0) : '',
        vatTouched: false,
        fromTotal: empty,
      };
    }
    const choice =
      p.bucket === 'gemengd'
        ? { rate: '' as const, otherRate: '' }
        : rateChoice(p.rate, reverse || p.bucket === 'verlegd', rates, p.bucket);
    return {
      id,
      ...choice,
      base: amountInput(p.base),
      vat: amountInput(p.vat),
      vatTouched: !vatAgrees(p.base, p.rate, p.vat),
      fromTotal: false,
    };
  });
  if (lines.length === 0)
    lines.push({ id: 1, rate: 'hoog', otherRate: '', base: '', vat: '', vatTouched: false, fromTotal: false });
  const total = f?.totalAmount;
  const known = roundCents(parts.filter((p) => p.bucket !== 'onbekend').reduce((s, p) => s + p.base + p.vat, 0));
  return {
    date: f?.documentDate ?? '',
    currency: f?.currency ?? 'EUR',
    counterparty: f?.counterparty ?? '',
    invoiceNumber: f?.invoiceNumber ?? '',
    lines,
    total: total !== undefined ? amountInput(total) : '',
    totalTouched: total !== undefined && (known === 0 || Math.abs(total - known) > 0.005),
  };
}

const rateText = (rate: number) => `${String(rate).replace('.', ',')}%`;

/** The first problem, or the record the form stands for. */
export function validateForm(state: FormState): { problem: string } | { check: CheckDraft } {
  const prefix = (n: number) => (state.lines.length > 1 ? `Regel ${n}: ` : '');
  const regels: VatCheckLine[] = [];
  const rates = formRates(state);
  for (const [i, line] of state.lines.entries()) {
    const rate = formRate(line, rates);
    const base = parse(line.base);
    const vat = blank(line.vat) ? 0 : parse(line.vat);
    if (rate === null) return { problem: 'Kies bij elke regel het tarief.' };
    if (base === null || vat === null) return { problem: 'Vul bij elke regel de grondslag (en de btw) in.' };
    if (rate === 0 && Math.abs(vat) >= 0.005)
      return {
        problem: `${prefix(i + 1)}bij ${line.rate === 'verlegd' ? 'verlegd' : '0%'} staat er geen btw op de factuur; zet de btw op 0 of kies een ander tarief.`,
      };
    const expected = roundCents((base * rate) / 100);
    if (rate > 0 && Math.abs(expected - vat) > Math.max(0.05, Math.abs(expected) * 0.005))
      return {
        problem: `${prefix(i + 1)}${amountInput(vat)} btw is geen ${rateText(rate)} van ${amountInput(base)} (dat is ${amountInput(expected)}).`,
      };
    regels.push({ tarief: rate, grondslag: roundCents(base), btw: roundCents(vat) });
  }
  const sum = roundCents(regels.reduce((s, l) => s + l.grondslag + l.btw, 0));
  const total = blank(state.total) ? sum : parse(state.total);
  if (total === null) return { problem: 'Het totaal is geen bedrag.' };
  if (Math.abs(total - sum) > 0.02)
    return {
      problem: `Excl. + btw is ${amountInput(sum)}, het totaal ${amountInput(total)}. Pas een van beide aan.`,
    };
  const check: CheckDraft = { app: 'Orvalde', versie: 1, valuta: state.currency, regels, totaal: roundCents(total) };
  if (state.date) check.datum = state.date;
  if (state.counterparty.trim()) check.relatie = state.counterparty.trim();
  if (state.invoiceNumber.trim()) check.factuurnummer = state.invoiceNumber.trim();
  if (state.lines.some((l) => l.rate === 'verlegd')) check.verlegd = true;
  // Key order as the record is stored.
  const { app, versie, datum, valuta, relatie, factuurnummer, verlegd, totaal } = check;
  return {
    check: JSON.parse(JSON.stringify({ app, versie, datum, valuta, relatie, factuurnummer, verlegd, regels, totaal })),
  };
}

/** Sums the lines into the total unless the user typed the total. */
export function withAutomaticTotal(state: FormState): FormState {
  if (state.totalTouched) return state;
  if (!state.lines.some((l) => !blank(l.base))) return { ...state, total: '' };
  const sum = state.lines.reduce((s, l) => s + (parse(l.base) ?? 0) + (parse(l.vat) ?? 0), 0);
  return { ...state, total: amountInput(roundCents(sum)) };
}

export type LineChange = Partial<Pick<FormLine, 'rate' | 'otherRate' | 'base' | 'vat'>>;

export function changeLine(state: FormState, id: number, change: LineChange): FormState {
  const rates = formRates(state);
  const lines = state.lines.map((old) => {
    if (old.id !== id) return old;
    const line = { ...old, ...change };
    if (change.base !== undefined) line.fromTotal = false;
    if (change.vat !== undefined) {
      line.vatTouched = !blank(change.vat);
      line.fromTotal = false;
    }
    if (change.rate === 'verlegd' || change.rate === '0') {
      line.vat = amountInput(0);
      line.vatTouched = false;
    }
    const rate = formRate(line, rates);
    const total = parse(state.total);
    if (line.fromTotal && rate !== null && total !== null && state.lines.length === 1) {
      const base = roundCents(total / (1 + rate / 100));
      line.base = amountInput(base);
      line.vat = amountInput(roundCents(total - base));
    } else if (!line.vatTouched && rate !== null) {
      const base = parse(line.base);
      if (base !== null) line.vat = amountInput(roundCents((base * rate) / 100));
    }
    return line;
  });
  return withAutomaticTotal({ ...state, lines });
}

export function addLine(state: FormState): FormState {
  const id = Math.max(0, ...state.lines.map((l) => l.id)) + 1;
  const lines = state.lines.map((l) => ({ ...l, fromTotal: false }));
  lines.push({ id, rate: 'laag', otherRate: '', base: '', vat: '', vatTouched: false, fromTotal: false });
  return withAutomaticTotal({ ...state, lines });
}

export function removeLine(state: FormState, id: number): FormState {
  if (state.lines.length <= 1) return state;
  return withAutomaticTotal({ ...state, lines: state.lines.filter((l) => l.id !== id) });
}

/** A new date can mean other rates: the VAT the user did not type follows them. */
export function setDate(state: FormState, date: string): FormState {
  const next = { ...state, date };
  const rates = formRates(next);
  const lines = next.lines.map((l) => {
    const rate = formRate(l, rates);
    const base = parse(l.base);
    if (l.vatTouched || rate === null || base === null) return l;
    return { ...l, vat: amountInput(roundCents((base * rate) / 100)) };
  });
  return withAutomaticTotal({ ...next, lines });
}

export function setTotal(state: FormState, total: string): FormState {
  return { ...state, total, totalTouched: !blank(total) };
}

/** The status a save gives: unchanged keeps what was there (or confirms), a change is a change. */
export function saveStatus(initial: FormState, current: CheckDraft, existing?: VatCheck): VatCheck['status'] {
  const before = validateForm(initial);
  const unchanged = 'check' in before && JSON.stringify(before.check) === JSON.stringify(current);
  return unchanged ? (existing?.status ?? 'bevestigd') : 'gewijzigd';
}

/**
 * The box of a sale at 0%, as the totals count a checked document: within the EU 3b, export 3a, exempt none;
 * reverse charged to a customer abroad 3b within the EU and none outside it, as the VAT numbers tell.
 */
export function zeroSaleBox(
  fields: DocumentFields | undefined,
  reverseCharge: boolean = fields?.reverseCharge === true,
): string {
  if (fields?.intraCommunity) return '3b';
  // The totals take a reverse-charged part before export or exemption.
  if (reverseCharge) {
    const abroad = fields ? reverseChargeAbroad(fields) : undefined;
    return abroad === 'eu' ? '3b' : abroad === 'buiten-eu' ? 'geen rubriek (verlegd buiten de EU)' : '1e';
  }
  if (fields?.exportOutsideEu) return '3a';
  return fields?.vatExempt ? 'geen rubriek (vrijgesteld)' : '1e';
}

/**
 * Where a purchase's reverse-charged and 0% amounts go, as the totals count a checked document: reverse
 * charged by a supplier in another EU country, or acquired within the EU, 4b; from outside the EU 4a.
 */
export function purchaseBoxes(fields: DocumentFields | undefined): { verlegd: string; zero: string } {
  const abroad = fields ? reverseChargeAbroad(fields) : undefined;
  const box = fields?.intraCommunity || abroad === 'eu' ? '4b' : abroad === 'buiten-eu' ? '4a' : '2a';
  return {
    verlegd: `${box} (btw zelf berekenen)`,
    zero: fields?.intraCommunity ? '4b (btw zelf berekenen)' : 'geen btw',
  };
}

/**
 * Where the form's amounts go once saved: the check is reverse charged when a line is Verlegd, whatever the
 * document said, and the totals then count its 0% and judge the supplier's VAT by that.
 */
export function formCountsIn(state: FormState, side: FolderSide, fields: DocumentFields | undefined): string[] {
  const verlegd = state.lines.some((l) => l.rate === 'verlegd');
  const checked = fields ? { ...fields, reverseCharge: verlegd } : undefined;
  return countsIn(
    state,
    side,
    checked ? chargesForeignVat(checked) : false,
    zeroSaleBox(fields, verlegd),
    purchaseBoxes(fields),
    fields?.supplyDate,
    verlegd,
  );
}

/**
 * Where the amounts go in the return, as the totals count the check: VAT of a supplier abroad is never Dutch VAT.
 * Another rate that is Dutch on the form's date, or on the day of the supply the document states, is that rate.
 */
export function countsIn(
  state: FormState,
  side: FolderSide,
  foreignSupplier = false,
  zeroBox = '1e',
  purchase = purchaseBoxes(undefined),
  supplyDate?: string,
  reverseCharged = false,
): string[] {
  const targets = new Map<string, { base: number; vat: number }>();
  const rates = formRates(state);
  for (const line of state.lines) {
    const rate = formRate(line, rates);
    if (rate === null) continue;
    // A rate typed as another rate is judged as the totals judge the stored figure.
    const choice = line.rate === 'anders' ? dutchRateKind(rate, lineRates(rate, rates, supplyDate)) : line.rate;
    let target: string;
    let noVat = false;
    if (side === 'verkoop') {
      if (choice === 'hoog' && !foreignSupplier) target = '1a';
      else if (choice === 'laag' && !foreignSupplier) target = '1b';
      else if (rate === 0) [target, noVat] = [zeroBox, true];
      else target = 'buiten de aangifte (ander tarief)';
    } else if (line.rate === 'verlegd' || (rate === 0 && reverseCharged)) [target, noVat] = [purchase.verlegd, true];
    else if ((choice === 'hoog' || choice === 'laag') && !foreignSupplier) target = '5b voorbelasting';
    else if (rate === 0) [target, noVat] = [purchase.zero, true];
    else if (foreignSupplier) target = 'geen voorbelasting (buitenlandse btw)';
    // From a supplier not known to be abroad, all that is known is that the rate was not Dutch on that day.
    else target = `geen voorbelasting (geen Nederlands tarief ${state.date ? 'op de documentdatum' : 'van vandaag'})`;
    const t = targets.get(target) ?? { base: 0, vat: 0 };
    t.base += parse(line.base) ?? 0;
    if (!noVat) t.vat += parse(line.vat) ?? 0;
    targets.set(target, t);
  }
  return [...targets].map(([target, t]) => {
    const base = formatMoney(roundCents(t.base), state.currency);
    return Math.abs(t.vat) < 0.005
      ? `${target}: ${base}`
      : `${target}: ${base}, btw ${formatMoney(roundCents(t.vat), state.currency)}`;
  });
}

export function storageNote(file: FileEntry): string {
  if (!file.path) return 'In de demo blijft de controle bewaard zolang de pagina openstaat.';
  const ext = file.extension.toLowerCase();
  if (file.kind === 'pdf' || ext === 'pdf')
    return 'Wordt opgeslagen in de documentinformatie van de PDF; de inhoud en de datum Gewijzigd blijven gelijk.';
  if (ext === 'jpg' || ext === 'jpeg' || ext === 'png')
    return 'Wordt opgeslagen in de metadata (XMP) van de foto; de datum Gewijzigd blijft gelijk.';
  return 'Wordt bij het bestand opgeslagen (uitgebreid bestandskenmerk); de inhoud blijft gelijk.';
}
