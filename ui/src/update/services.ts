// The shell's update, process and notification services as the update store takes them.
import { invoke, listen, runningInShell } from '../platform';
import { readText, writeText } from '../platform/storage';
import { storageKeys } from '../platform/storageKeys';
import type { DownloadEvent, UpdateOffer, UpdaterServices } from './types';

declare module '../platform/invoke' {
  interface CommandAnswers {
    'plugin:updater|check': UpdateOffer | null;
    'plugin:updater|download_and_install': null;
    'plugin:process|restart': null;
    'plugin:notification|is_permission_granted': boolean;
    'plugin:notification|request_permission': string;
    'plugin:notification|notify': null;
  }
}

interface ProgressPayload {
  id: string;
  event: DownloadEvent['event'];
  data: DownloadEvent['data'];
}

let installs = 0;

export function shellUpdaterServices(): UpdaterServices {
  return {
    inShell: runningInShell(),
    version: () => invoke('plugin:app|version'),
    check: () => invoke('plugin:updater|check'),
    async downloadAndInstall(offer, onEvent) {
      // Progress reaches every window; this install's events carry its own id.
      const id = `${Date.now()}-${++installs}`;
      const stop = await listen<ProgressPayload>('update-progress', (p) => {
        if (p.id === id) onEvent({ event: p.event, data: p.data } as DownloadEvent);
      });
      try {
        await invoke('plugin:updater|download_and_install', { version: offer.version, id });
      } finally {
        stop();
      }
    },
    relaunch: () => invoke('plugin:process|restart').then(() => {}),
    isPermissionGranted: () => invoke('plugin:notification|is_permission_granted'),
    requestPermission: () => invoke('plugin:notification|request_permission'),
    sendNotification: (n) => invoke('plugin:notification|notify', { options: n }).then(() => {}),
    readAnnounced: () => readText(storageKeys.updateGemeld),
    writeAnnounced: (version) => writeText(storageKeys.updateGemeld, version),
  };
}
