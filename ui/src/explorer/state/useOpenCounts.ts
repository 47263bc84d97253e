import { useEffect, useState } from 'react';
import { fileSystem } from '../fs/fileSystem';
import type { FileSystem } from '../fs/types';
import { isSearchLocation } from '../../model/location';

/**
 * The number of "te verwerken" entries per location. Search locations are left out: counting one
 * would run a whole search on every change.
 */
export function useOpenCounts(
  locations: readonly string[],
  revision: number,
  fs: FileSystem = fileSystem,
): Map<string, number> {
  const [counts, setCounts] = useState<Map<string, number>>(() => new Map());
  const key = locations.join('\n');
  useEffect(() => {
    let current = true;
    const wanted = key ? key.split('\n').filter((l) => !isSearchLocation(l)) : [];
    void Promise.all(
      wanted.map((l) =>
        fs.listFolder(l).then(
          (listing) => listing.entries.filter((e) => e.status === 'te-verwerken').length,
          () => 0,
        ),
      ),
    ).then((numbers) => {
      if (current) setCounts(new Map(wanted.map((l, i) => [l, numbers[i]])));
    });
    return () => {
      current = false;
    };
  }, [key, revision, fs]);
  return counts;
}
