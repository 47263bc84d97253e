// The shell's update, process and notification services as the update store takes them.
import { invoke, listen, runningInShell } from '../platform';
import { readText, writeText } from '../platform/storage';
import { storageKeys } from '../platform/storageKeys';
import type { DownloadEvent, UpdateOffer, UpdaterServices } from './types';

interface ProgressPayload {
  id: string;
  event: DownloadEvent['event'];
  data: DownloadEvent['data'];
}

let installs = 0;

export function shellUpdaterServices(): UpdaterServices {
  return {
    inShell: runningInShell(),
    version: () => invoke<string>('plugin:app|version'),
    check: () => invoke<UpdateOffer | null>('plugin:updater|check'),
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
    relaunch: () => invoke<void>('plugin:process|restart'),
    isPermissionGranted: () => invoke<boolean>('plugin:notification|is_permission_granted'),
    requestPermission: () => invoke<string>('plugin:notification|request_permission'),
    sendNotification: (n) => invoke<void>('plugin:notification|notify', { options: n }),
    readAnnounced: () => readText(storageKeys.updateGemeld),
    writeAnnounced: (version) => writeText(storageKeys.updateGemeld, version),
  };
}
