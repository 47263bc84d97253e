// The update store's snapshot, the offer of the update service and what the store needs of the shell.

export type UpdatePhase =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'current'; checkedAt: number }
  | { phase: 'available'; version: string; notes: string; date: string | null }
  | { phase: 'downloading'; version: string; received: number; total: number | null }
  | { phase: 'installing'; version: string }
  | { phase: 'error'; message: string };

export interface UpdaterSnapshot {
  current: string;
  state: UpdatePhase;
}

export interface UpdateOffer {
  version: string;
  date?: string | null;
  body?: string | null;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

/** What the store needs of the shell; tests pass fakes. */
export interface UpdaterServices {
  inShell: boolean;
  version: () => Promise<string>;
  check: () => Promise<UpdateOffer | null>;
  downloadAndInstall: (offer: UpdateOffer, onEvent: (e: DownloadEvent) => void) => Promise<void>;
  relaunch: () => Promise<void>;
  isPermissionGranted: () => Promise<boolean>;
  requestPermission: () => Promise<string>;
  sendNotification: (n: { title: string; body: string }) => void | Promise<void>;
  readAnnounced: () => string | null;
  writeAnnounced: (version: string) => void;
}
