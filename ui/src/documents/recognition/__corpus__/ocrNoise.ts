// Deterministic damage of the kinds an OCR reading shows and the reader claims to repair.

export type Noise = 'totaa1' | 'otaal' | 'btu' | 'euroAsC' | 'splitCents' | 'lettersInAmount' | 'splitLabel';

export function damage(text: string, noise: Noise): string {
  switch (noise) {
    case 'totaa1':
      return text.replace(/^Totaal\b/gm, 'Totaa1');
    case 'otaal':
      return text.replace(/^Totaal\b/gm, 'otaal');
    case 'btu':
      return text.replace(/^(?:BTW|Btw)\b/gm, 'BTU');
    case 'euroAsC':
      return text.replace(/€ /g, 'C ');
    case 'splitCents':
      // "€ 12,50" read as "€ 12 50".
      return text.replace(/€ (\d{1,6}),(\d{2})\b/g, '€ $1 $2');
    case 'lettersInAmount':
      // "12,50" read as "l2,5O".
      return text.replace(/(?<![\d.,])1(\d{0,3}),(\d)0\b/g, 'l$1,$2O');
    case 'splitLabel':
      return text.replace(/^(Totaal|TOTAAL) (.+)$/gm, '$1\n$2');
  }
}
