// "od.autoRotate": images are turned upright by the OCR's rotation unless this says "false".
import { readText } from '../platform/storage';

export function autoRotateOn(): boolean {
  return readText('od.autoRotate') !== 'false';
}
