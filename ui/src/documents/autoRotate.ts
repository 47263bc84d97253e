// "od.autoRotate": images are turned upright by the OCR's rotation unless this says "false". Read once
// when the window loads; another window takes a change over when it is loaded anew.
import { useSyncExternalStore } from 'react';
import { createStore } from '../common/store';
import { readText, writeText } from '../platform/storage';

const KEY = 'od.autoRotate';

export const autoRotateSetting = createStore<boolean>({
  initial: () => readText(KEY) !== 'false',
  save: (on) => writeText(KEY, on ? 'true' : 'false'),
});

export function autoRotateOn(): boolean {
  return autoRotateSetting.get();
}

export function useAutoRotate(): boolean {
  return useSyncExternalStore(autoRotateSetting.subscribe, autoRotateSetting.get);
}
