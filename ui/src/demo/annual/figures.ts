// The annual accounts' figures in whole euros, for the archive year and the year before.
import { ledgerAccounts, type DemoBooks } from './ledger';

export type ReportConcept =
  | 'PropertyPlantEquipment'
  | 'Receivables'
  | 'CashAndCashEquivalents'
  | 'Assets'
  | 'Equity'
  | 'LiabilitiesCurrent'
  | 'EquityAndLiabilities'
  | 'NetRevenue'
  | 'ResultAfterTax';

export interface ReportRow {
  concept: ReportConcept;
  label: string;
  /** Balance rows are at an instant (the year's end); the others are over the year. */
  instant: boolean;
  total?: boolean;
}

export const reportRows: readonly ReportRow[] = [
  { concept: 'PropertyPlantEquipment', label: 'Materiële vaste activa', instant: true },
  { concept: 'Receivables', label: 'Vorderingen', instant: true },
  { concept: 'CashAndCashEquivalents', label: 'Liquide middelen', instant: true },
  { concept: 'Assets', label: 'Totaal activa', instant: true, total: true },
  { concept: 'Equity', label: 'Eigen vermogen', instant: true },
  { concept: 'LiabilitiesCurrent', label: 'Kortlopende schulden', instant: true },
  { concept: 'EquityAndLiabilities', label: 'Totaal passiva', instant: true, total: true },
  { concept: 'NetRevenue', label: 'Netto-omzet', instant: false },
  { concept: 'ResultAfterTax', label: 'Resultaat na belastingen', instant: false },
];

export type ReportFigures = Record<ReportConcept, number>;

export interface AnnualFigures {
  current: ReportFigures;
  previous: ReportFigures;
}

/** Halves away from zero, so a loss rounds like the same profit. */
const round = (x: number) => Math.sign(x) * Math.round(Math.abs(x));
const euros = (cents: number) => round(cents / 100);

/** Each account's closing balance in cents: the opening plus every booking line. */
export function accountBalances(books: DemoBooks): Map<string, number> {
  const balances = new Map<string, number>();
  const add = (account: string, amount: number) => balances.set(account, (balances.get(account) ?? 0) + amount);
  for (const o of books.opening) add(o.account, o.amount);
  for (const booking of books.bookings) for (const line of booking.lines) add(line.account, line.amount);
  return balances;
}

export function annualFigures(books: DemoBooks): AnnualFigures {
  const balances = accountBalances(books);
  const figure = (...accounts: string[]) => euros(accounts.reduce((sum, a) => sum + (balances.get(a) ?? 0), 0));
  // Each profit-and-loss account is rounded on its own, as the rows of a detailed statement would be.
  const result = -ledgerAccounts.filter((a) => a.type === 'P').reduce((sum, a) => sum + figure(a.id), 0);
  const propertyPlantEquipment = figure('0200');
  const receivables = figure('1300', '1500');
  const cash = figure('1000', '1100');
  const assets = propertyPlantEquipment + receivables + cash;
  const equity = -figure('0500') + result;
  const netRevenue = -figure('8000');
  return {
    current: {
      PropertyPlantEquipment: propertyPlantEquipment,
      Receivables: receivables,
      CashAndCashEquivalents: cash,
      Assets: assets,
      Equity: equity,
      LiabilitiesCurrent: assets - equity,
      EquityAndLiabilities: assets,
      NetRevenue: netRevenue,
      ResultAfterTax: result,
    },
    previous: {
      PropertyPlantEquipment: 25_000,
      Receivables: 0,
      CashAndCashEquivalents: 19_650,
      Assets: 44_650,
      Equity: 44_650,
      LiabilitiesCurrent: 0,
      EquityAndLiabilities: 44_650,
      NetRevenue: round(netRevenue * 0.94),
      ResultAfterTax: round(result * 0.9),
    },
  };
}
