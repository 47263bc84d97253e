// A system drag of files out of the window, through the shell's drag service. It answers when the
// drag has ended; where no system drag can be started (the loopback page), it answers an error.
import { invoke } from './invoke';

declare module './invoke' {
  interface CommandAnswers {
    'plugin:drag|start_drag': null;
  }
}

export async function startSystemDrag(paths: readonly string[], image: string): Promise<void> {
  await invoke('plugin:drag|start_drag', { item: [...paths], image });
}

export const DRAG_IMAGE_SIZE = 64;
export const BADGE_COLOR = '#005fb8';

/** The badge's text: none for one file, the count up to 99, then "99+". */
export function badgeText(count: number): string | null {
  if (count <= 1) return null;
  return count > 99 ? '99+' : String(count);
}

/** What the drawing needs of a 2D canvas context. */
export type DragImageContext = Pick<
  CanvasRenderingContext2D,
  'drawImage' | 'beginPath' | 'arc' | 'fill' | 'fillText' | 'fillStyle' | 'font' | 'textAlign' | 'textBaseline'
>;

/** The application icon at 52 px from (2, 10), and for more than one file a count badge top right. */
export function drawDragImage(ctx: DragImageContext, icon: CanvasImageSource | null, count: number): void {
  if (icon) ctx.drawImage(icon, 2, 10, 52, 52);
  const text = badgeText(count);
  if (text === null) return;
  ctx.fillStyle = BADGE_COLOR;
  ctx.beginPath();
  ctx.arc(48, 15, 14, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#ffffff';
  ctx.font = `600 ${text.length > 2 ? 10 : 13}px "Segoe UI", sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, 48, 16);
}

export interface DragImageDeps {
  /** The application icon; null when it cannot be loaded (the image then holds only the badge). */
  loadIcon: () => Promise<CanvasImageSource | null>;
  /** A fresh transparent 64 x 64 canvas. */
  canvas: () => { context: DragImageContext | null; toPng: () => string };
}

function loadAppIcon(): Promise<CanvasImageSource | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = '/icon.png';
  });
}

function pageCanvas() {
  const canvas = document.createElement('canvas');
  canvas.width = DRAG_IMAGE_SIZE;
  canvas.height = DRAG_IMAGE_SIZE;
  return { context: canvas.getContext('2d'), toPng: () => canvas.toDataURL('image/png') };
}

/** The drag images as PNG data URLs, kept per count; the icon is loaded once. */
export function createDragImages(deps: DragImageDeps = { loadIcon: loadAppIcon, canvas: pageCanvas }) {
  let icon: Promise<CanvasImageSource | null> | null = null;
  const images = new Map<number, string>();
  return async (count: number): Promise<string> => {
    const kept = images.get(count);
    if (kept !== undefined) return kept;
    icon ??= deps.loadIcon();
    const loaded = await icon;
    const { context, toPng } = deps.canvas();
    if (!context) return '';
    drawDragImage(context, loaded, count);
    const png = toPng();
    images.set(count, png);
    return png;
  };
}

const dragImage = createDragImages();

/** Drags the files out of the window with the image for their count; an image that fails is left out. */
export async function startDragOut(paths: readonly string[]): Promise<void> {
  const image = await dragImage(paths.length).catch(() => '');
  return startSystemDrag(paths, image);
}
