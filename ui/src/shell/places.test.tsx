// @vitest-environment happy-dom
import { act, render } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { knownFolders, refreshedPlaces, usePlaces, type Invoke } from './places';
import type { Places } from './sidebarSections';

const drives = [{ path: '/', label: 'Systeem', kind: 'fixed' }];

describe('places', () => {
  test('known folders that fail are left out', async () => {
    const invoke = (async (_c: string, args?: Record<string, unknown>) => {
      if (args?.directory === 'downloads') return '/h/Downloads';
      if (args?.directory === 'documents') return '/h/Documenten';
      throw 'De map Bureaublad is niet ingesteld';
    }) as Invoke;
    expect(await knownFolders(invoke)).toEqual({ downloads: '/h/Downloads', documents: '/h/Documenten' });
  });

  test('a failed or malformed fetch keeps the previous list', async () => {
    const prev: Places = { known: {}, cloud: [{ label: 'Dropbox', path: '/h/Dropbox' }], drives };
    const invoke = (async (c: string) => {
      if (c === 'list_drives') throw 'kapot';
      return { niet: 'een lijst' };
    }) as Invoke;
    expect(await refreshedPlaces(prev, invoke)).toEqual(prev);
  });

  test('a window focus fetches the drives again; a failing call keeps the previous list', async () => {
    let calls = 0;
    let fail = false;
    const invoke = (async (c: string) => {
      if (c === 'list_drives') {
        calls++;
        if (fail) throw 'kapot';
        return calls === 1 ? drives : [...drives, { path: '/media/usb', label: 'USB', kind: 'removable' }];
      }
      if (c === 'list_cloud_folders') return [];
      throw 'geen map';
    }) as Invoke;
    let seen: Places | null = null;
    function Probe() {
      seen = usePlaces(true, invoke);
      return null;
    }
    render(<Probe />);
    await act(async () => {});
    expect(seen!.drives.map((d) => d.path)).toEqual(['/']);
    await act(async () => void window.dispatchEvent(new Event('focus')));
    expect(seen!.drives.map((d) => d.path)).toEqual(['/', '/media/usb']);
    fail = true;
    await act(async () => void window.dispatchEvent(new Event('focus')));
    expect(calls).toBe(3);
    expect(seen!.drives.map((d) => d.path)).toEqual(['/', '/media/usb']);
  });
});
