// The Inline XBRL document in a frame where nothing of it runs: sandboxed with same-origin access only, so
// that the viewer can mark the facts and follow clicks, while the page's own scripts never start (a script
// that did would share the window's origin and could call its commands).
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { FACT_ATTRIBUTE } from '../inline';

/** Exactly this: adding "allow-scripts" would let the report's scripts run with the window's rights. */
export const FRAME_SANDBOX = 'allow-same-origin';
export const FLASH_MS = 1600;

const FRAME_STYLE = `
[${FACT_ATTRIBUTE}] { background-color: rgba(20,184,166,.10); text-decoration: underline; text-decoration-color: rgba(13,148,136,.55); cursor: pointer; transition: background-color .3s; }
[${FACT_ATTRIBUTE}]:hover { background-color: rgba(20,184,166,.22); }
[${FACT_ATTRIBUTE}].od-flash { background-color: rgba(251,191,36,.55); }`;

export interface DocumentFrameHandle {
  /** Scrolls the fact's element to the centre and flashes it. */
  flash(index: number): void;
}

export const DocumentFrame = forwardRef<
  DocumentFrameHandle,
  { html: string; type: string; hidden: boolean; onFact: (index: number) => void }
>(function DocumentFrame({ html, type, hidden, onFact }, ref) {
  const frame = useRef<HTMLIFrameElement>(null);
  const [url, setUrl] = useState<string | null>(null);
  const onFactRef = useRef(onFact);
  onFactRef.current = onFact;
  const pending = useRef<number | null>(null);
  const loaded = useRef(false);

  useEffect(() => {
    const u = URL.createObjectURL(new Blob([html], { type }));
    loaded.current = false;
    setUrl(u);
    return () => URL.revokeObjectURL(u);
  }, [html, type]);

  const flashNow = (index: number) => {
    const page = frame.current?.contentDocument;
    const el = page?.querySelector(`[${FACT_ATTRIBUTE}="${index}"]`);
    if (!el) return;
    el.scrollIntoView({ block: 'center' });
    el.classList.add('od-flash');
    setTimeout(() => el.classList.remove('od-flash'), FLASH_MS);
  };

  useImperativeHandle(ref, () => ({
    flash(index) {
      // The frame may still be hidden this moment; flash once it shows.
      pending.current = index;
      requestAnimationFrame(() => {
        if (loaded.current && pending.current !== null) {
          flashNow(pending.current);
          pending.current = null;
        }
      });
    },
  }));

  const onLoad = () => {
    const page = frame.current?.contentDocument;
    if (!page) return;
    const style = page.createElementNS(page.documentElement.namespaceURI, 'style');
    style.textContent = FRAME_STYLE;
    (page.head ?? page.documentElement).appendChild(style);
    page.addEventListener('click', (e) => {
      const target = e.target as Element | null;
      const el = typeof target?.closest === 'function' ? target.closest(`[${FACT_ATTRIBUTE}]`) : null;
      if (!el) return;
      e.preventDefault();
      onFactRef.current(Number(el.getAttribute(FACT_ATTRIBUTE)));
    });
    loaded.current = true;
    if (pending.current !== null) {
      flashNow(pending.current);
      pending.current = null;
    }
  };

  if (!url) return null;
  return (
    <iframe
      ref={frame}
      title="Inline XBRL-document"
      src={url}
      sandbox={FRAME_SANDBOX}
      onLoad={onLoad}
      hidden={hidden}
      className="min-h-0 w-full flex-1 border-0 bg-white"
    />
  );
});
