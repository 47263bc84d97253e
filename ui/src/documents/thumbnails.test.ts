import { expect, test } from 'vitest';
import { thumbnailSize } from './thumbnails';

test.each([
  [800, 400, true, 400, 200],
  [300, 600, true, 200, 400],
  [200, 100, false, 200, 100],
  [4000, 3000, false, 400, 300],
  [5000, 1, false, 400, 1],
  [0, 0, false, 1, 1],
])('thumbnail of %i × %i (enlarge %s) → %i × %i', (w, h, enlarge, ew, eh) => {
  expect(thumbnailSize(w, h, enlarge)).toEqual({ width: ew, height: eh });
});
