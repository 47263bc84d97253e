import { describe, expect, test } from 'vitest';
import { parseViewMode } from './viewModes';

describe('view modes', () => {
  test.each([
    ['lijst', 'details'],
    ['tiles', 'tiles'],
    [7, 'details'],
    [null, 'details'],
  ])('stored view %s → %s', (stored, view) => expect(parseViewMode(stored)).toBe(view));
});
