import { expect, test } from 'vitest';
import { OrientationSearches } from './orientationSearches';

// Steps: "ask k" (a tile asks), "leave k" (the oldest tile still asking for k goes), "end k=90" (its
// search finds 90), "fail k". Two searches at a time.
test.each([
  {
    name: 'two at a time in the order asked; a finished one hands its place to the next',
    steps: ['ask a', 'ask b', 'ask c', 'ask d', 'end b=90'],
    started: ['a', 'b', 'c'],
    delivered: ['b:90'],
  },
  {
    name: 'a waiting search whose tile left the view is dropped, not run',
    steps: ['ask a', 'ask b', 'ask c', 'ask d', 'leave c', 'end a=0', 'end b=0'],
    started: ['a', 'b', 'd'],
    delivered: ['a:0', 'b:0'],
  },
  {
    name: 'a running search whose tile left is finished and kept for its return',
    steps: ['ask a', 'leave a', 'end a=180', 'ask a'],
    started: ['a'],
    delivered: ['a:180'],
  },
  {
    name: 'a search two tiles ask for runs once and waits until both have gone',
    steps: ['ask a', 'ask b', 'ask c', 'ask c', 'leave c', 'end a=0'],
    started: ['a', 'b', 'c'],
    delivered: ['a:0'],
  },
  {
    name: 'a failed search counts as upright and frees its place',
    steps: ['ask a', 'ask b', 'ask c', 'fail a'],
    started: ['a', 'b', 'c'],
    delivered: ['a:0'],
  },
  {
    name: 'a dropped search asked for again queues anew, behind those waiting',
    steps: ['ask a', 'ask b', 'ask c', 'ask d', 'leave c', 'ask c', 'end a=270'],
    started: ['a', 'b', 'd'],
    delivered: ['a:270'],
  },
])('$name', async ({ steps, started, delivered }) => {
  const searches = new OrientationSearches(2);
  const seen: string[] = [];
  const got: string[] = [];
  const finish = new Map<string, { found: (r: number) => void; fail: () => void }>();
  const askers = new Map<string, (() => void)[]>();
  let running = 0;
  let most = 0;
  const settle = () => new Promise((r) => setTimeout(r, 0));
  for (const step of steps) {
    const [verb, arg] = step.split(' ');
    const [key, value] = arg.split('=');
    if (verb === 'ask') {
      const withdraw = searches.ask(
        key,
        () =>
          new Promise<number>((resolve, reject) => {
            seen.push(key);
            most = Math.max(most, ++running);
            const done = () => running--;
            finish.set(key, { found: (r) => (done(), resolve(r)), fail: () => (done(), reject(new Error('mislukt'))) });
          }),
        (rotation) => got.push(`${key}:${rotation}`),
      );
      askers.set(key, [...(askers.get(key) ?? []), withdraw]);
    } else if (verb === 'leave') askers.get(key)!.shift()!();
    else if (verb === 'end') finish.get(key)!.found(Number(value));
    else finish.get(key)!.fail();
    await settle();
  }
  expect(seen).toEqual(started);
  expect(got).toEqual(delivered);
  expect(most).toBeLessThanOrEqual(2);
});
