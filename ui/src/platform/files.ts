import { hostFetch } from './invoke';

// The URL under which the back end serves a local file (with byte ranges).
export function fileUrl(path: string): string {
  return `/file/${encodeURIComponent(path)}`;
}

/** Fetches a local file through the back end; `headers` may carry a "Range". */
export function fetchFile(path: string, headers?: Record<string, string>): Promise<Response> {
  return hostFetch(fileUrl(path), headers ? { headers } : undefined);
}
