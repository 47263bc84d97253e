// "A.*B" tests without the backtracking: on a long line with many A's and no B
// the regular expression "A.*B" takes quadratic time, this takes linear time.

/**
 * Whether the patterns match one after the other in the text, each starting
 * at or after the end of the one before. The earliest match of each part
 * leaves the most room for the next, so looking at it alone is enough.
 * Every pattern must carry the "g" flag.
 */
export function inSequence(text: string, ...parts: readonly RegExp[]): boolean {
  let from = 0;
  for (const part of parts) {
    part.lastIndex = from;
    const m = part.exec(text);
    if (!m) return false;
    from = m.index + m[0].length;
  }
  return true;
}
