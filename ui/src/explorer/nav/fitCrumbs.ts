import type { Crumb } from '../../model/location';

const ELLIPSIS = 44;
const CHEVRON = 18;

/** Estimated, not measured: measuring every crumb on each resize costs layout passes. */
export function crumbWidth(label: string, last: boolean): number {
  return Math.min(last ? 288 : 160, 7.5 * label.length + 14) + (last ? 0 : CHEVRON);
}

/** The crumbs that fit from the end (the last always), and the hidden ones nearest first. */
export function fitCrumbs(crumbs: readonly Crumb[], width: number): { shown: Crumb[]; hidden: Crumb[] } {
  if (crumbs.length === 0) return { shown: [], hidden: [] };
  const n = crumbs.length;
  let used = crumbWidth(crumbs[n - 1].label, true);
  let first = n - 1;
  for (let i = n - 2; i >= 0; i--) {
    const w = crumbWidth(crumbs[i].label, false);
    const reserve = i > 0 ? ELLIPSIS : 0;
    if (used + w + reserve > width) break;
    used += w;
    first = i;
  }
  return { shown: crumbs.slice(first), hidden: crumbs.slice(0, first).reverse() };
}
