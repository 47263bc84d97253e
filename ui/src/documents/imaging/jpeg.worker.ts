// Encodes a picture as JPEG off the window's thread: there the browser encodes only when the page is idle,
// which a folder of thumbnails being drawn never is.
import type { JpegReply, JpegRequest } from './jpegEncoder';

self.onmessage = async (e: MessageEvent<JpegRequest>) => {
  const { id, image, quality } = e.data;
  let reply: JpegReply;
  try {
    const canvas = new OffscreenCanvas(image.width, image.height);
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('geen tekenvlak');
    ctx.drawImage(image, 0, 0);
    reply = { id, blob: await canvas.convertToBlob({ type: 'image/jpeg', quality }) };
  } catch (err) {
    reply = { id, error: err instanceof Error ? err.message : String(err) };
  } finally {
    image.close();
  }
  (self as unknown as Worker).postMessage(reply);
};
