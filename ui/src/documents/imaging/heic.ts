// HEIC photos for the preview: the web view cannot decode them, so the back end re-encodes them as JPEG
// (image_as_jpg). Answers are cached per path and modification time; a failure leaves no entry behind.
import { errorText } from '../../common/errors';
import type { FileEntry } from '../../model/fileEntry';
import { invoke, pathStyle, runningInShell, type Invoke } from '../../platform';

export type StoreExtensionId = 'heif' | 'hevc';

export const StoreExtensions: Record<StoreExtensionId, { label: string; productId: string }> = {
  heif: { label: 'HEIF-afbeeldingsextensies', productId: '9PMMSR1CGPWG' },
  hevc: { label: 'HEVC-video-extensies van apparaatfabrikant', productId: '9N4WGH0Z6VHQ' },
};

export const heicOnlyInShellText = "HEIC-foto's tonen werkt in de desktop-app.";
const cacheCapacity = 24;

export function isHeic(file: Pick<FileEntry, 'kind' | 'extension'>): boolean {
  return file.kind === 'image' && (file.extension === 'heic' || file.extension === 'heif');
}

/** The Store extensions a conversion message asks for, or null. */
export function missingHeicExtensions(message: string): StoreExtensionId[] | null {
  if (/HEVC-video-extensie/i.test(message)) return ['hevc'];
  if (/HEIF-extensie/i.test(message)) return ['heif', 'hevc'];
  return null;
}

export function storeExtensionUrl(id: StoreExtensionId): string {
  return `ms-windows-store:pdp/?ProductId=${StoreExtensions[id].productId}`;
}

/** Store links only mean something on Windows; elsewhere the buttons are not offered. */
export function storeExtensionsOffered(): boolean {
  return runningInShell() && pathStyle() === 'windows';
}

export function openStoreExtension(id: StoreExtensionId): Promise<null> {
  return invoke('plugin:opener|open_url', { url: storeExtensionUrl(id) });
}

export interface HeicDeps {
  inShell: () => boolean;
  invoke: Invoke;
}

export function createHeicLoader(deps: HeicDeps): (file: FileEntry) => Promise<Blob> {
  const cache = new Map<string, Promise<Blob>>();
  return (file) => {
    if (!deps.inShell() || !file.path) return Promise.reject(new Error(heicOnlyInShellText));
    const key = `${file.path}|${file.modifiedAt}`;
    const cached = cache.get(key);
    if (cached) return cached;
    const request: Promise<Blob> = deps.invoke('image_as_jpg', { path: file.path }).then(
      (bytes) => new Blob([bytes], { type: 'image/jpeg' }),
      (e: unknown) => {
        if (cache.get(key) === request) cache.delete(key);
        throw new Error(errorText(e));
      },
    );
    cache.set(key, request);
    if (cache.size > cacheCapacity) {
      const first = cache.keys().next();
      if (!first.done) cache.delete(first.value);
    }
    return request;
  };
}

export const heicAsJpeg = createHeicLoader({ inShell: runningInShell, invoke });
