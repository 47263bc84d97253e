import { test } from 'vitest';
import { render } from './makeInvoice';
import { REAL_SHAPES } from './truths';
import { findCounterparty } from '../counterparty';
import { partyBlocks } from '../parties';
test('x', () => {
  const t = REAL_SHAPES.find((x) => x.layout === 'enTable')!;
  const lines = render(t).split('\n');
  const b = partyBlocks(lines);
  lines.forEach((l, i) => console.log(i, b.partyAt(i, l.search(/\S/)), l));
  console.log(findCounterparty(lines));
});
