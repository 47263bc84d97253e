// The selection mode's overlay: drag a frame over the preview and get the text, IBANs, amounts and
// dates inside it.
import { useRef, useState, type PointerEvent, type RefObject } from 'react';
import { isFrame, regionFindings, regionText, type Frame, type RegionFindings } from './regionText';

type Point = { x: number; y: number };

export function RegionSelector({
  target,
  onResult,
}: {
  /** The content whose text is read. */
  target: RefObject<HTMLElement | null>;
  onResult: (findings: RegionFindings) => void;
}) {
  const overlay = useRef<HTMLDivElement>(null);
  const start = useRef<Point | null>(null);
  // Both corners in the overlay's own (unzoomed) pixels, so the frame scrolls and zooms with the content.
  const [frame, setFrame] = useState<{ a: Point; b: Point } | null>(null);

  const local = (e: PointerEvent): Point => {
    const el = overlay.current!;
    const r = el.getBoundingClientRect();
    const scale = el.offsetWidth > 0 ? r.width / el.offsetWidth : 1;
    return { x: (e.clientX - r.left) / scale, y: (e.clientY - r.top) / scale };
  };
  const toViewport = (a: Point, b: Point): Frame => {
    const el = overlay.current!;
    const r = el.getBoundingClientRect();
    const scale = el.offsetWidth > 0 ? r.width / el.offsetWidth : 1;
    return {
      left: r.left + Math.min(a.x, b.x) * scale,
      right: r.left + Math.max(a.x, b.x) * scale,
      top: r.top + Math.min(a.y, b.y) * scale,
      bottom: r.top + Math.max(a.y, b.y) * scale,
    };
  };

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const p = local(e);
    start.current = p;
    setFrame({ a: p, b: p });
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    if (!start.current) return;
    setFrame({ a: start.current, b: local(e) });
  };
  const onPointerUp = (e: PointerEvent<HTMLDivElement>) => {
    const a = start.current;
    if (!a) return;
    start.current = null;
    const b = local(e);
    const f = toViewport(a, b);
    if (!isFrame(f) || !target.current) {
      setFrame(null);
      return;
    }
    setFrame({ a, b });
    onResult(regionFindings(regionText(target.current, f)));
  };

  return (
    <div
      ref={overlay}
      data-region-selector
      className="absolute inset-0 z-10 cursor-crosshair bg-accent/5"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => {
        start.current = null;
        setFrame(null);
      }}
    >
      {frame ? (
        <div
          data-region-frame
          className="pointer-events-none absolute rounded-[2px] border-2 border-accent bg-accent/15"
          style={{
            left: Math.min(frame.a.x, frame.b.x),
            top: Math.min(frame.a.y, frame.b.y),
            width: Math.abs(frame.b.x - frame.a.x),
            height: Math.abs(frame.b.y - frame.a.y),
          }}
        />
      ) : null}
    </div>
  );
}
