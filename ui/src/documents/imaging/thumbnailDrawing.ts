// The drawing rules of an image's thumbnail, shared by the window and the encoding worker.

/** The drawn size: the longer side `limit` px for a PDF page; an image only scaled down; never below 1 × 1. */
export function thumbnailSize(
  width: number,
  height: number,
  enlarge: boolean,
  limit = 400,
): { width: number; height: number } {
  const longer = Math.max(width, height);
  const scale = longer <= 0 ? 1 : enlarge ? limit / longer : Math.min(1, limit / longer);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/**
 * Draws `image` (its stored orientation already applied) scaled down to at most `limit` px, turned by
 * `degrees` (a quarter turn or more), on white; `canvas` takes the turned size.
 */
export function drawImageThumbnail(
  canvas: HTMLCanvasElement | OffscreenCanvas,
  image: CanvasImageSource,
  width: number,
  height: number,
  degrees: number,
  limit = 400,
): Context {
  const size = thumbnailSize(width, height, false, limit);
  const turn = ((degrees % 360) + 360) % 360;
  const sideways = turn === 90 || turn === 270;
  canvas.width = sideways ? size.height : size.width;
  canvas.height = sideways ? size.width : size.height;
  const ctx = canvas.getContext('2d') as Context | null;
  if (!ctx) throw new Error('geen tekenvlak');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.translate(canvas.width / 2, canvas.height / 2);
  ctx.rotate((turn * Math.PI) / 180);
  ctx.drawImage(image, -size.width / 2, -size.height / 2, size.width, size.height);
  return ctx;
}
