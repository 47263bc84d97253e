// The demo's random numbers: Mulberry32 seeded with the FNV-1a hash of a seed text, so every part of
// the demo (folders, payments, annual accounts) can rebuild the same draws from the same text.

/** FNV-1a, 32 bits, over the UTF-16 code units of the text. */
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

/** Rounds to whole cents; money of the demo is never more precise. */
export function cents(value: number): number {
  return Math.round(value * 100) / 100;
}

export interface DemoRandom {
  /** A number in [0, 1). */
  next(): number;
  /** A whole number from a to b, both included. */
  int(a: number, b: number): number;
  chance(p: number): boolean;
  pick<T>(list: readonly T[]): T;
  /** An amount from a to b, rounded to cents. */
  money(a: number, b: number): number;
}

export function demoRandom(seed: string): DemoRandom {
  let state = fnv1a(seed);
  const next = (): number => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (a, b) => a + Math.floor(next() * (b - a + 1)),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
    money: (a, b) => cents(a + next() * (b - a)),
  };
}
