// The window's one OCR: the preview, the data panel and the field reading share its caches, so a page
// or photo is read once.
import { createOcr } from './ocrReadings';

export const windowOcr = createOcr();
