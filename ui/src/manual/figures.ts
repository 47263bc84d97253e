// The manual's pictures by name: every WebP file in figures/ becomes a hashed asset of the build.
// A name without a file has no picture, and the manual then shows nothing for it.
const files = import.meta.glob<string>('./figures/*.webp', { eager: true, query: '?url', import: 'default' });

export const figureUrls: ReadonlyMap<string, string> = new Map(
  Object.entries(files).map(([path, url]) => [path.slice(path.lastIndexOf('/') + 1, -'.webp'.length), url]),
);
