// Choosing the total, VAT and net amount from what the lines said, deriving what was not
// printed, and checking that the three add up.

import type { LineFacts } from './amountLines';
import {
  amountsMatch,
  maxOf,
  mostFrequent,
  netInsideGross,
  roundCents,
  vatInsideGross,
} from '../../model/amountSyntax';
import type { Levy, VatLine } from '../../model/documentFields';

export interface AmountReading {
  amountExclVat?: number;
  vatAmount?: number;
  totalAmount?: number;
  payableAmount?: number;
  vatLines: VatLine[];
  /** Taxes and charges that are not VAT, with the amounts their lines give. */
  levies?: Levy[];
  /** A levy's line prints its minus, so the levies' signs are as printed. */
  levySignPrinted?: true;
  consistent?: boolean;
  vatFromRate?: true;
  totalFromVat?: true;
  /** Why the figures cannot be vouched for (Dutch). */
  doubt?: string;
}

/** The choice as it is made, step by step. */
interface Choice {
  total?: number;
  vat?: number;
  excl?: number;
  pairs: VatLine[];
  payable?: number;
  totalFromVat: boolean;
  vatFromRate: boolean;
  exclDerived: boolean;
  /** A net the text labels as such stood above the total: one of the two is misread. */
  contradicted: boolean;
  /** The total before cash rounding, where the total is the rounded one: net and VAT add up to it. */
  unrounded?: number;
}

/** Lookups over every amount of the text, and the rates a document names. */
interface Context {
  facts: LineFacts;
  ocr: boolean;
  isAmount: (x: number) => boolean;
  /** An amount of the lines from the first total line on, or of a line with a VAT word. */
  isLate: (x: number) => boolean;
  positiveAmounts: number[];
  positiveRates: number[];
  candidateRates: number[];
}

const cents = (x: number): number => Math.round(x * 100);

function sum(values: readonly number[]): number {
  return roundCents(values.reduce((a, b) => a + b, 0));
}

const pairSum = (pairs: readonly VatLine[]): number => sum(pairs.map((p) => p.base + p.vat));

function contextOf(facts: LineFacts, ocr: boolean): Context {
  const allCents = new Set<number>();
  const lateCents = new Set<number>();
  facts.amountsOf.forEach((amounts, k) => {
    // A levy's or a service charge's amount is never taken for the VAT of the total.
    const late =
      (facts.firstTotal < 0 || k >= facts.firstTotal || facts.vatWordAt[k]) &&
      facts.levyAt[k] === undefined &&
      !facts.serviceChargeAt[k];
    for (const a of amounts) {
      allCents.add(cents(a));
      if (late) lateCents.add(cents(a));
    }
  });
  const positiveRates = [...new Set(facts.namedRates.filter((r) => r > 0))];
  return {
    facts,
    ocr,
    isAmount: (x) => allCents.has(cents(x)),
    isLate: (x) => lateCents.has(cents(x)),
    positiveAmounts: [...allCents]
      .filter((c) => c > 0)
      .sort((a, b) => b - a)
      .map((c) => c / 100),
    positiveRates,
    candidateRates: positiveRates.length > 0 ? positiveRates : [9, 21],
  };
}

/**
 * "Total 1.50 / Accepted total 2.00 / Change 0.50", "Totaal 6,50 / Totaal betaald 10,00 / Wisselgeld 3,50":
 * a total that less the change given is another total is the cash handed over, not what was bought.
 */
function dropTendered(f: LineFacts): void {
  if (f.changes.length === 0 || f.totals.length < 2) return;
  const printed = new Set(f.totals.map(cents));
  const tendered = (t: number): boolean => f.changes.some((ch) => printed.has(cents(t) - cents(ch)));
  f.totals = f.totals.filter((t) => !tendered(t));
}

function chooseTotal(ctx: Context, c: Choice): void {
  const f = ctx.facts;
  c.total = mostFrequent(f.inclAmounts) ?? maxOf(f.totals) ?? c.payable ?? mostFrequent(f.payments);
  // A receipt rounded for cash is paid at its rounded total: the total before rounding is not what was paid.
  const rounded = new Set(f.roundedTotals.map(cents));
  if (c.total !== undefined && rounded.size === 1) {
    const after = f.roundedTotals[0];
    if (Math.abs(cents(after) - cents(c.total)) <= 5 && cents(after) !== cents(c.total)) {
      c.unrounded = c.total;
      c.total = after;
    }
  }
  // "Total charges $24.00, Taxes $5.04, Total due $29.04": a total before the tax is the net
  // when the amount payable is that total plus a VAT amount of the text.
  if (c.total !== undefined && c.payable !== undefined && f.inclAmounts.length === 0 && c.payable > c.total) {
    const added = roundCents(c.payable - c.total);
    if ([...f.vatTotals, ...f.vatAmounts].some((v) => amountsMatch(v, added))) {
      f.exclAmounts.push(c.total);
      c.total = c.payable;
    }
  }
}

function chooseVatAndExcl(ctx: Context, c: Choice): void {
  const f = ctx.facts;
  // A VAT amount larger than the highest named rate allows inside the total is no VAT amount:
  // an item line that mentions its VAT rate, or OCR noise.
  let vatTotals = f.vatTotals;
  let vatAmounts = f.vatAmounts;
  if (c.total !== undefined) {
    // A deposit given back ("Statiegeld retour -1,00") lowers the total, not the goods the VAT is of.
    const refunded = -sum(f.levies.filter((l) => l.amount < 0).map((l) => l.amount));
    const limit = vatInsideGross(roundCents(c.total + refunded), maxOf([21, ...f.namedRates]) as number) + 0.02;
    vatTotals = vatTotals.filter((v) => v <= limit);
    vatAmounts = vatAmounts.filter((v) => v <= limit);
  }
  c.vat = mostFrequent(vatTotals);
  if (c.vat === undefined && c.pairs.length > 0) c.vat = sum(c.pairs.map((p) => p.vat));
  if (c.vat === undefined && vatAmounts.length > 0) c.vat = vatOfAmounts(vatAmounts);

  c.excl = mostFrequent(f.totalPairs.map((p) => p.base)) ?? mostFrequent(f.exclTotals) ?? mostFrequent(f.exclAmounts);
  if (c.excl === undefined && c.pairs.length > 0) {
    c.excl = sum(c.pairs.map((p) => p.base));
    // A line without VAT (postage, fees) is in the subtotal but in no rate's base: the subtotal that adds up
    // with the VAT to the total is the net.
    const { total, vat } = c;
    if (total !== undefined && vat !== undefined && !amountsMatch(c.excl + vat, total)) {
      const net = f.subtotals.find((s) => s > (c.excl as number) && amountsMatch(s + vat, total));
      if (net !== undefined) c.excl = net;
    }
  }
  if (c.excl === undefined) {
    const keepAll = c.total === undefined || (c.vat !== undefined && c.vat < 0.005);
    const total = c.total;
    c.excl = mostFrequent(keepAll ? f.subtotals : f.subtotals.filter((s) => !amountsMatch(s, total as number)));
  }
}

// No VAT rate reaches 30 %: without a total to bound it, a "VAT" above that share of the net is
// another figure ("Total Inci. of GST 10.50", an OCR-misread total line, under a subtotal of 10.50).
const MAX_VAT_SHARE = 0.3;

function dropImpossibleVat(c: Choice): void {
  if (c.total === undefined && c.vat !== undefined && c.excl !== undefined && c.vat > MAX_VAT_SHARE * c.excl + 0.02) {
    c.vat = undefined;
  }
}

/**
 * The VAT of several VAT amounts: one value printed several times; the one that is the sum of
 * all the others (the per-rate amounts and their total line); else their sum.
 */
function vatOfAmounts(values: readonly number[]): number {
  if (values.length > 1 && values.every((v) => v === values[0])) return values[0];
  const all = sum(values);
  if (values.length >= 3) {
    const whole = values.find((v) => amountsMatch(v, roundCents(all - v)));
    if (whole !== undefined) return whole;
  }
  return all;
}

/**
 * The first t of the list (largest first) with a smaller n whose difference is
 * the VAT, n the first such in the list. Only the few n near t - vat are looked at.
 */
function differencePair(list: readonly number[], vat: number): [number, number] | undefined {
  for (let i = 0; i < list.length; i++) {
    const t = list[i];
    // The first index whose value is at most t - vat + 0.05.
    let lo = i + 1;
    let hi = list.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (t - list[mid] < vat - 0.05) lo = mid + 1;
      else hi = mid;
    }
    for (let k = lo; k < list.length && t - list[k] <= vat + 0.05; k++) {
      if (list[k] < t && amountsMatch(t - list[k], vat)) return [t, list[k]];
    }
  }
  return undefined;
}

/** Two read amounts whose difference is the VAT are the total and the net. */
function differenceSearch(ctx: Context, c: Choice): void {
  const f = ctx.facts;
  if (c.vat === undefined || c.vat <= 0 || f.exclAmounts.length > 0 || c.pairs.length > 0) return;
  const read = [...f.totals, ...f.inclAmounts, ...f.payments, ...(c.payable !== undefined ? [c.payable] : [])];
  const found = differencePair(
    [...new Set(read)].sort((a, b) => b - a),
    c.vat,
  );
  if (found) [c.total, c.excl] = found;
}

/** Without a total line: the largest amount (any amount, with OCR) that the VAT, net or pairs explain. */
function totalFromParts(ctx: Context, c: Choice): void {
  if (c.total !== undefined) return;
  const { vat, excl, pairs } = c;
  const candidates = ctx.ocr ? ctx.positiveAmounts : ctx.positiveAmounts.slice(0, 1);
  const s = pairSum(pairs);
  const rates = ctx.candidateRates;
  for (const x of candidates) {
    const byVat =
      vat !== undefined && vat > 0 && pairs.length === 0 && rates.some((r) => amountsMatch(vatInsideGross(x, r), vat));
    const byExcl =
      excl !== undefined &&
      excl < x &&
      pairs.length === 0 &&
      rates.some((r) => amountsMatch(netInsideGross(x, r), excl));
    const byPairs = pairs.length > 0 && amountsMatch(x, s);
    const byRest =
      pairs.length > 0 && x > s + 0.02 && [9, 21].some((r) => ctx.isAmount(netInsideGross(roundCents(x - s), r)));
    if (byVat || byExcl || byPairs || byRest) {
      c.total = x;
      c.totalFromVat = true;
      return;
    }
  }
}

/** A net above the total, or equal to it beside a VAT amount, is no net. */
function dropImpossibleExcl(ctx: Context, c: Choice): void {
  if (c.total === undefined || c.excl === undefined) return;
  if (c.excl > c.total + 0.005 || (amountsMatch(c.excl, c.total) && c.vat !== undefined && c.vat > 0.005)) {
    // "NET TOTAL 39.80" above an "Inclusive GST 37.54": which label is meant is not sure, so the
    // figures are left in doubt rather than shown as checked.
    const labelled = ctx.facts.exclAmounts.some((x) => amountsMatch(x, c.excl as number));
    if (c.excl > c.total + 0.005 && labelled) c.contradicted = true;
    const bases = sum(c.pairs.map((p) => p.base));
    c.excl = c.pairs.length > 0 && bases < c.total ? bases : undefined;
  }
}

// "Premie Assurantiebelasting Totaal" over "Totaal 60,10 12,62 72,72": a document that names a levy and no VAT
// prints the levy's amount where a VAT share would stand, and insurance tax is 21% as VAT is.
const levyWithoutVat = (f: LineFacts): boolean => f.levyAt.some((l) => l !== undefined) && !f.vatWordAt.some(Boolean);

/** VAT and net worked out from a known total: by a rate whose share is printed, or by the difference. */
function fromTotal(ctx: Context, c: Choice): void {
  const t = c.total;
  if (t === undefined) return;
  if (c.vat === undefined && c.excl === undefined && !levyWithoutVat(ctx.facts)) {
    for (const r of ctx.candidateRates) {
      const v = vatInsideGross(t, r);
      const n = netInsideGross(t, r);
      if (v > 0 && ctx.isLate(v) && cents(v) !== cents(t)) c.vat = v;
      else if (n > 0 && ctx.isLate(n) && cents(n) !== cents(t)) c.excl = n;
      else if (ctx.facts.looseCents.some((lc) => amountsMatch(lc, v))) c.vat = v;
      else continue;
      break;
    }
  }
  if (c.vat === undefined && c.excl !== undefined && c.excl <= t) {
    c.vat = roundCents(t - c.excl);
    if (ctx.ocr && c.pairs.length === 0) {
      const v0 = c.vat;
      const r = ctx.candidateRates.find((rate) => Math.abs(vatInsideGross(t, rate) - v0) <= 0.05);
      if (r !== undefined) {
        c.vat = vatInsideGross(t, r);
        c.excl = roundCents(t - c.vat);
      }
    }
  }
  if (c.vat === undefined && c.excl === undefined && ctx.positiveRates.length === 1) {
    c.vat = vatInsideGross(t, ctx.positiveRates[0]);
    c.vatFromRate = true;
  }
}

/** A rate whose pair was not printed, found from what is left of the total. */
function missingPair(ctx: Context, c: Choice): void {
  if (c.total === undefined || c.pairs.length === 0) return;
  const rest = roundCents(c.total - pairSum(c.pairs));
  if (rest <= 0.02) return;
  for (const r of [9, 21]) {
    const n = netInsideGross(rest, r);
    const v = roundCents(rest - n);
    if (!c.pairs.some((p) => p.rate === r) && (ctx.isAmount(n) || (v > 0 && ctx.isLate(v)))) {
      c.pairs.push({ rate: r, base: n, vat: v });
      c.vat = sum(c.pairs.map((p) => p.vat));
      c.excl = sum(c.pairs.map((p) => p.base));
      return;
    }
  }
}

function fillIn(c: Choice): void {
  if (c.excl === undefined && c.total !== undefined && c.vat !== undefined) {
    // With VAT, the net is the total before cash rounding less the VAT; without, what was paid.
    c.excl = roundCents((c.vat > 0 ? (c.unrounded ?? c.total) : c.total) - c.vat);
    c.exclDerived = true;
  }
  if (c.vat === undefined && c.total !== undefined && c.excl !== undefined && c.total >= c.excl) {
    c.vat = roundCents(c.total - c.excl);
  }
  if (c.total === undefined && c.excl !== undefined && c.vat !== undefined) {
    c.total = roundCents(c.excl + c.vat);
    c.totalFromVat = true;
  }
}

/** Whether net + VAT = total was checked and holds (true), fails (false), or could not be checked. */
function consistency(ctx: Context, c: Choice): boolean | undefined {
  const { excl, vat, total } = c;
  if (c.contradicted && total !== undefined) return false;
  if (excl === undefined || vat === undefined || total === undefined || c.vatFromRate) return undefined;
  const f = ctx.facts;
  const s = roundCents(excl + vat);
  const read = [...f.inclAmounts, ...f.totals, ...f.payments, ...(c.payable !== undefined ? [c.payable] : [])];
  const readTotal = read.find((x) => amountsMatch(x, s));
  const fits = vat > 0 && ctx.candidateRates.some((r) => amountsMatch(vatInsideGross(s, r), vat));
  if (c.exclDerived) return fits ? true : undefined;
  // Net and VAT add up to the total before cash rounding; what was paid stays the total.
  if (c.unrounded !== undefined && amountsMatch(s, c.unrounded)) return true;
  // So when the rounded total was the largest read: the total before rounding is not taken back.
  if (f.roundedTotals.some((t) => amountsMatch(t, total)) && Math.abs(cents(s) - cents(total)) <= 5) return true;
  // "BTW 9% 3,38 0,30 / Statiegeld retour -0,25 / Totaal 3,43": the VAT summary leaves out the deposit,
  // which is outside VAT; the net is the total less the VAT, deposit and all. So when the summary prints
  // its own total row ("Totaal 6,83 0,79 7,62" under "Totaal 7,87"): what was paid holds the deposit.
  const levies = roundCents(sum(f.levies.map((l) => l.amount)));
  const withLevies = read.find((x) => levies !== 0 && amountsMatch(x, roundCents(s + levies)));
  if (withLevies !== undefined) {
    c.total = withLevies;
    c.excl = roundCents(withLevies - vat);
    return true;
  }
  if (readTotal !== undefined) {
    c.total = readTotal;
    return true;
  }
  const gross = c.unrounded ?? total;
  if (c.pairs.length === 0 && vat > 0 && ctx.candidateRates.some((r) => amountsMatch(vatInsideGross(gross, r), vat))) {
    c.excl = roundCents(gross - vat);
    return true;
  }
  if (f.inclAmounts.length > 0 || f.totals.length > 0) return false;
  return fits ? true : undefined;
}

export function selectAmounts(facts: LineFacts, ocr: boolean): AmountReading {
  dropTendered(facts);
  const ctx = contextOf(facts, ocr);
  const c: Choice = {
    pairs: facts.pairs.length > 0 ? facts.pairs : [...facts.totalPairs],
    payable: maxOf(facts.payables),
    totalFromVat: false,
    vatFromRate: false,
    exclDerived: false,
    contradicted: false,
  };
  chooseTotal(ctx, c);
  chooseVatAndExcl(ctx, c);
  dropImpossibleVat(c);
  differenceSearch(ctx, c);
  totalFromParts(ctx, c);
  dropImpossibleExcl(ctx, c);
  fromTotal(ctx, c);
  missingPair(ctx, c);
  fillIn(c);
  const consistent = consistency(ctx, c);
  // A lone VAT amount is not reported.
  if (c.total === undefined && c.excl === undefined && c.pairs.length === 0) c.vat = undefined;

  const reading: AmountReading = { vatLines: c.pairs };
  if (facts.levies.length > 0) reading.levies = facts.levies;
  if (facts.levySignPrinted) reading.levySignPrinted = true;
  if (c.excl !== undefined) reading.amountExclVat = c.excl;
  if (c.vat !== undefined) reading.vatAmount = c.vat;
  if (c.total !== undefined) reading.totalAmount = c.total;
  if (c.payable !== undefined && c.total !== undefined && !amountsMatch(c.payable, c.total)) {
    reading.payableAmount = c.payable;
  }
  if (consistent !== undefined) reading.consistent = consistent;
  // "Total 46.89 / RND ADJ 0.01 / TTL ATF RND 46.90": a rounding whose rounded total was not read leaves
  // the total before rounding, not what was paid.
  if (facts.roundedTotals.length === 0 && c.total !== undefined) {
    if (facts.unmatchedRounding !== undefined) {
      const cents = facts.unmatchedRounding.toFixed(2).replace('.', ',');
      reading.doubt = `Afronding van ${cents} gelezen zonder het totaal na afronding: het betaalde bedrag kan afwijken`;
    } else if (facts.unreadRounding) {
      reading.doubt = 'Afronding vermeld zonder leesbaar bedrag: het betaalde bedrag kan afwijken';
    }
  }
  if (c.vatFromRate) reading.vatFromRate = true;
  if (c.totalFromVat) reading.totalFromVat = true;
  return reading;
}
