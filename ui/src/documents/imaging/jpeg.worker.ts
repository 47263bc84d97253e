// Encodes pictures as JPEG off the window's thread: there the browser encodes only when the page is idle,
// which a folder of thumbnails being drawn never is. An image's thumbnail is made here whole, from the
// file's bytes: decoded once, scaled and turned here, so the window's thread (busy drawing PDF pages)
// neither decodes nor scales it.
import { drawImageThumbnail } from './thumbnailDrawing';
import type { JpegReply, JpegRequest } from './jpegEncoder';

async function draw(request: JpegRequest): Promise<OffscreenCanvas> {
  if ('image' in request) {
    const { image } = request;
    const canvas = new OffscreenCanvas(image.width, image.height);
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('geen tekenvlak');
    ctx.drawImage(image, 0, 0);
    return canvas;
  }
  // Decoded with the orientation the file stores applied, as an <img> shows it.
  const image = await createImageBitmap(request.picture, { imageOrientation: 'from-image' });
  try {
    const canvas = new OffscreenCanvas(1, 1);
    drawImageThumbnail(canvas, image, image.width, image.height, request.degrees, request.limit);
    return canvas;
  } finally {
    image.close();
  }
}

self.onmessage = async (e: MessageEvent<JpegRequest>) => {
  const request = e.data;
  let reply: JpegReply;
  try {
    const canvas = await draw(request);
    reply = { id: request.id, blob: await canvas.convertToBlob({ type: 'image/jpeg', quality: request.quality }) };
  } catch (err) {
    reply = { id: request.id, error: err instanceof Error ? err.message : String(err) };
  } finally {
    if ('image' in request) request.image.close();
  }
  (self as unknown as Worker).postMessage(reply);
};
