// The looks the VAT totals share: the colours of the confidence levels.
export const LEVEL_COLOURS = {
  hoog: 'text-green-700 dark:text-green-300',
  redelijk: 'text-amber-700 dark:text-amber-300',
  laag: 'text-red-700 dark:text-red-300',
} as const;

export const LEVEL_BARS = { hoog: 'bg-green-600', redelijk: 'bg-amber-500', laag: 'bg-red-600' } as const;
