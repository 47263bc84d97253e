import { describe, expect, test } from 'vitest';
import { chooseStart, downloadsCandidate, firstCandidates, mapParameter } from './startLocation';

describe('start candidates', () => {
  test.each([
    ['map wins over stored', { map: '/m', saved: '/s', lastLocation: '/l' }, ['/m']],
    ['empty map: no stored candidates', { map: '', saved: '/s', lastLocation: '/l' }, []],
    ['no map: saved then last', { map: null, saved: '/s', lastLocation: '/l' }, ['/s', '/l']],
    ['no map, nothing saved', { map: null, saved: null, lastLocation: '' }, []],
  ])('%s', (_n, input, expected) => {
    expect(firstCandidates({ ...input, inShell: true })).toEqual(expected);
  });

  test.each([
    [{ downloads: '/h/D', desktop: '/h/B' }, '/h/D'],
    [{ pictures: '/h/P', documents: '/h/Doc' }, '/h/Doc'],
    [{ desktop: '/h/B', pictures: '/h/P' }, '/h/B'],
    [{}, null],
  ])('downloads fallback %j', (known, expected) => {
    expect(downloadsCandidate(known)).toBe(expected);
  });

  test.each([
    ['?map=', ''],
    ['?map=%2Fh%2FKlanten%20A', '/h/Klanten A'],
    ['', null],
    ['?x=1', null],
  ])('map of %s', (search, map) => {
    expect(mapParameter(search)).toBe(map);
  });
});

describe('choosing the start', () => {
  const run = async (
    input: Parameters<typeof chooseStart>[0],
    working: string[],
    known = { downloads: '/h/Downloads' },
  ) => {
    const tried: string[] = [];
    let lookups = 0;
    const chosen = await chooseStart(input, {
      known: async () => {
        lookups++;
        return known;
      },
      tryStart: async (l) => {
        tried.push(l);
        return working.includes(l);
      },
    });
    return { chosen, tried, lookups };
  };

  test('a saved tab on a removed drive: the last location, then Downloads', async () => {
    const r = await run({ map: null, saved: '/media/weg/x', lastLocation: '/media/weg/y', inShell: true }, [
      '/h/Downloads',
    ]);
    expect(r).toEqual({ chosen: '/h/Downloads', tried: ['/media/weg/x', '/media/weg/y', '/h/Downloads'], lookups: 1 });
  });

  test('an empty map starts in Downloads without trying the stored places', async () => {
    const r = await run({ map: '', saved: '/s', lastLocation: '/l', inShell: true }, ['/s', '/l', '/h/Downloads']);
    expect(r.chosen).toBe('/h/Downloads');
    expect(r.tried).toEqual(['/h/Downloads']);
  });

  test('a working first candidate needs no known-folder lookup', async () => {
    expect(await run({ map: '/m', saved: null, lastLocation: null, inShell: true }, ['/m'])).toEqual({
      chosen: '/m',
      tried: ['/m'],
      lookups: 0,
    });
  });

  test('the demo falls back to its first folder; everything failing gives none', async () => {
    expect((await run({ map: null, saved: null, lastLocation: null, inShell: false }, ['demo:inbox'])).chosen).toBe(
      'demo:inbox',
    );
    expect((await run({ map: null, saved: '/s', lastLocation: null, inShell: true }, [])).chosen).toBeNull();
  });

  test('the same place is not tried twice', async () => {
    const r = await run({ map: null, saved: '/h/Downloads', lastLocation: '/h/Downloads', inShell: true }, []);
    expect(r.tried).toEqual(['/h/Downloads']);
  });
});
