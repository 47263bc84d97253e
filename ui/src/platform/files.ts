// The URL under which the back end serves a local file (with byte ranges).
export function fileUrl(path: string): string {
  return `/file/${encodeURIComponent(path)}`;
}
