// The places of this machine for the side bar: known folders once per window, drives and cloud
// folders at start and on every window focus. A failed fetch keeps what was there.
import { useEffect, useState } from 'react';
import { invoke as hostInvoke, type Invoke } from '../platform';
import { setMountPoints, setPlaceLabels } from '../model/location';
import { knownFolderOrder, noPlaces, type CloudFolder, type KnownFolderKey, type Places } from './sidebarSections';

export type { Invoke };

declare module '../platform/invoke' {
  interface CommandAnswers {
    'plugin:path|resolve_directory': string;
    list_cloud_folders: CloudFolder[];
  }
}

const defaultInvoke: Invoke = hostInvoke;

/** The user's known folder (desktop, downloads, documents, pictures); rejects when it cannot be resolved. */
export function knownFolder(key: KnownFolderKey, invoke: Invoke = defaultInvoke): Promise<string> {
  return invoke('plugin:path|resolve_directory', { directory: key });
}

/** Every known folder that resolves, by key. */
export async function knownFolders(invoke: Invoke = defaultInvoke): Promise<Places['known']> {
  const found: Places['known'] = {};
  await Promise.all(
    knownFolderOrder.map(({ key }) =>
      knownFolder(key, invoke).then(
        (path) => {
          if (typeof path === 'string' && path) found[key] = path;
        },
        () => {},
      ),
    ),
  );
  return found;
}

/** Drives and cloud folders again; each list that fails to come stays as it was. */
export async function refreshedPlaces(prev: Places, invoke: Invoke = defaultInvoke): Promise<Places> {
  const [drives, cloud] = await Promise.all([
    invoke('list_drives').then(
      (d) => (Array.isArray(d) ? d : prev.drives),
      () => prev.drives,
    ),
    invoke('list_cloud_folders').then(
      (c) => (Array.isArray(c) ? c : prev.cloud),
      () => prev.cloud,
    ),
  ]);
  return { ...prev, drives, cloud };
}

/** Every place with its side-bar label; the known folders last, so their names win over a drive's. */
export function placeLabelList(places: Places): { path: string; label: string }[] {
  const known = knownFolderOrder.flatMap(({ key, label }) => {
    const path = places.known[key];
    return path ? [{ path, label }] : [];
  });
  return [...places.drives, ...places.cloud, ...known];
}

export function usePlaces(inShell: boolean, invoke: Invoke = defaultInvoke): Places {
  const [places, setPlaces] = useState<Places>(noPlaces);

  useEffect(() => {
    if (!inShell) return;
    let live = true;
    let latest = noPlaces;
    let request = 0;
    const apply = (next: Places) => {
      latest = next;
      setMountPoints(next.drives.map((d) => d.path));
      setPlaceLabels(placeLabelList(next));
      setPlaces(next);
    };
    const refresh = () => {
      const mine = ++request;
      void refreshedPlaces(latest, invoke).then((next) => {
        if (live && mine === request) apply({ ...next, known: latest.known });
      });
    };
    void knownFolders(invoke).then((known) => {
      if (live) apply({ ...latest, known });
    });
    refresh();
    window.addEventListener('focus', refresh);
    return () => {
      live = false;
      window.removeEventListener('focus', refresh);
    };
  }, [inShell, invoke]);

  return places;
}
