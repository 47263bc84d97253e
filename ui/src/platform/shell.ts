// What the host tells the page about itself: the window label, the transport and the path style.
// The back end puts it in a meta tag of every page it serves; a page without it runs in a plain browser.

export type PathStyle = 'posix' | 'windows';

export interface ShellInfo {
  label: string;
  transport: 'desktop' | 'loopback';
  pathStyle: PathStyle;
}

let cached: ShellInfo | null | undefined;

export function parseShellInfo(content: string | null | undefined): ShellInfo | null {
  if (!content) return null;
  try {
    const v: unknown = JSON.parse(content);
    if (typeof v !== 'object' || v === null) return null;
    const o = v as Record<string, unknown>;
    if (typeof o.label !== 'string') return null;
    const transport = o.transport === 'desktop' ? 'desktop' : 'loopback';
    const pathStyle = o.pathStyle === 'windows' ? 'windows' : 'posix';
    return { label: o.label, transport, pathStyle };
  } catch {
    return null;
  }
}

export function shellInfo(): ShellInfo | null {
  if (cached === undefined) {
    const meta = typeof document === 'undefined' ? null : document.querySelector('meta[name="orvalde-shell"]');
    cached = parseShellInfo(meta?.getAttribute('content'));
  }
  return cached;
}

export function runningInShell(): boolean {
  return shellInfo() !== null;
}

export function windowLabel(): string {
  return shellInfo()?.label ?? 'main';
}

export function pathStyle(): PathStyle {
  return shellInfo()?.pathStyle ?? 'windows';
}
