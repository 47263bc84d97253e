// The words of a reading as invisible text over the image or page they were read from. Boxes are
// fractions of the reading's own size, so the layer fits the picture at any display size.
import type { CSSProperties } from 'react';
import type { OcrReading } from './ocrReadings';

const wordStyle: CSSProperties = {
  position: 'absolute',
  color: 'transparent',
  fontSize: '1px',
  lineHeight: 1,
  whiteSpace: 'nowrap',
  overflow: 'hidden',
};

export function OcrTextLayer({ reading }: { reading: OcrReading }) {
  const { width, height } = reading;
  if (!(width > 0 && height > 0)) return null;
  const pct = (v: number, of: number) => `${(v / of) * 100}%`;
  return (
    <div aria-hidden className="pointer-events-none absolute inset-0 select-text overflow-hidden" data-ocr-layer>
      {reading.lines.flatMap((line, i) =>
        line.words.map((w, j) => (
          <span
            key={`${i}.${j}`}
            data-ocr-box=""
            style={{
              ...wordStyle,
              left: pct(w.x, width),
              top: pct(w.y, height),
              width: pct(w.width, width),
              height: pct(w.height, height),
            }}
          >
            {w.text}
          </span>
        )),
      )}
    </div>
  );
}
