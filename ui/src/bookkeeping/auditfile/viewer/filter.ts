/** Which mutations a view asks to show: a journal (its index), a period, an account or a relation. */
export interface MutationsFilter {
  journal?: number;
  period?: string;
  account?: string;
  relation?: string;
}
