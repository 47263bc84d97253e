// The sizes of the preview: the panel's width range and the page box inside the frame.

export const ZOOM_STEPS = [0.75, 1, 1.25, 1.5, 2] as const;
export const DEFAULT_ZOOM_STEP = 1;
export const DEFAULT_ASPECT = 210 / 297;

export const PANEL_MIN_CSS = 320;
export const PANEL_MIN_RESIZE = 380;

/** The panel's CSS width: never below 320 px and never into the room the side bar and lists need. */
export function panelCssWidth(width: number, reserved: number): string {
  return `max(${PANEL_MIN_CSS}px, min(${width}px, calc(100vw - ${reserved}px)))`;
}

export function clampPanelWidth(width: number, windowWidth: number, reserved: number): number {
  const max = Math.max(PANEL_MIN_RESIZE, windowWidth - reserved);
  return Math.round(Math.min(max, Math.max(PANEL_MIN_RESIZE, width)));
}

/** Arrow left widens (the panel sits on the right), arrow right narrows; Shift takes bigger steps. */
export function resizeStep(key: string, shift: boolean): number {
  const step = shift ? 64 : 16;
  if (key === 'ArrowLeft') return step;
  if (key === 'ArrowRight') return -step;
  return 0;
}

export interface FrameInput {
  /** The scroll area's inner size. */
  width: number;
  height: number;
  isImage: boolean;
  fitHeight: boolean;
  /** The first page's width / height. */
  aspect: number;
  zoom: number;
}

export interface FrameSize {
  pageWidth: number;
  /** Handed to images; undefined when the frame does not fit to height. */
  maxImageHeight: number | undefined;
}

export function frameSize(f: FrameInput): FrameSize {
  const base = Math.max(240, Math.min(f.width - 32, 760));
  const available = Math.max(160, f.height - 72 - (f.isImage ? 24 : 0));
  const fit = f.fitHeight && f.height > 0;
  const pageWidth = fit && !f.isImage ? Math.max(160, Math.min(base, available * f.aspect)) : base;
  return { pageWidth, maxImageHeight: fit ? available / f.zoom : undefined };
}
