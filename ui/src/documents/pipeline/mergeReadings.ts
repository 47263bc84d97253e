// Several OCR readings of one document reduced to one: a vote on the total, then the amounts of the
// best reading with that total laid over the first reading.
import type { DocumentFields } from '../../model/documentFields';

const AMOUNT_KEYS = [
  'totalAmount',
  'vatAmount',
  'vatUnread',
  'amountExclVat',
  'payableAmount',
  'vatLines',
  'amountsConsistent',
  'totalGuessed',
  'totalFromVat',
  'vatFromRate',
  'doubt',
] as const;

/** The total the readings agree on, or nothing when no value is consistent or read at least twice. */
function votedTotal(readings: readonly DocumentFields[]): number | undefined {
  const votes = new Map<number, { count: number; consistent: boolean }>();
  for (const r of readings) {
    if (r.totalAmount === undefined || r.totalGuessed || r.totalFromVat) continue;
    const vote = votes.get(r.totalAmount) ?? { count: 0, consistent: false };
    vote.count += 1;
    vote.consistent ||= r.amountsConsistent === true;
    votes.set(r.totalAmount, vote);
  }
  let best: number | undefined;
  let bestScore = -1;
  // Map order is first appearance, and only a higher score replaces: a tie keeps the earlier value.
  for (const [total, vote] of votes) {
    if (!vote.consistent && vote.count < 2) continue;
    const score = vote.count + (vote.consistent ? 2 : 0);
    if (score > bestScore) {
      best = total;
      bestScore = score;
    }
  }
  return best;
}

function donorFor(readings: readonly DocumentFields[], total: number): DocumentFields {
  const primary = readings[0];
  const withTotal = readings.filter((r) => r.totalAmount === total);
  return (
    withTotal.find((r) => r.amountsConsistent === true) ??
    (primary.totalAmount === total && primary.vatAmount !== undefined ? primary : undefined) ??
    withTotal.find((r) => r.vatAmount !== undefined) ??
    withTotal[0] ??
    primary
  );
}

export function mergeReadings(readings: readonly DocumentFields[]): DocumentFields {
  const primary = readings[0];
  if (readings.length === 1 || primary.amountsConsistent === true) return primary;
  const total = primary.totalGuessed ? votedTotal(readings) : (primary.totalAmount ?? votedTotal(readings));
  if (total === undefined) {
    if (primary.totalAmount !== undefined) return primary;
    return readings.find((r) => r.totalAmount !== undefined) ?? primary;
  }
  const donor = donorFor(readings, total);
  const merged: Record<string, unknown> = { ...primary };
  const from = donor as unknown as Record<string, unknown>;
  // The donor's absence counts too: a key it lacks is not kept from the primary.
  for (const key of AMOUNT_KEYS) {
    if (from[key] === undefined) delete merged[key];
    else merged[key] = from[key];
  }
  return merged as unknown as DocumentFields;
}
