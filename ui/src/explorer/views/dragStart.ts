// A drag starts once the pointer has moved 6 px with the primary button still down.
export const DRAG_THRESHOLD = 6;

export interface PointerLike {
  clientX: number;
  clientY: number;
  pointerId: number;
  buttons: number;
}

export class DragStartTracker {
  private start: { x: number; y: number; index: number; pointerId: number } | null = null;

  constructor(private onStart: (index: number, pointerId: number) => void) {}

  down(e: PointerLike, index: number): void {
    this.start = (e.buttons & 1) === 1 ? { x: e.clientX, y: e.clientY, index, pointerId: e.pointerId } : null;
  }

  move(e: PointerLike): void {
    const s = this.start;
    if (!s) return;
    if ((e.buttons & 1) === 0) {
      this.start = null;
      return;
    }
    if (Math.hypot(e.clientX - s.x, e.clientY - s.y) < DRAG_THRESHOLD) return;
    this.start = null;
    this.onStart(s.index, s.pointerId);
  }

  up(): void {
    this.start = null;
  }
}
