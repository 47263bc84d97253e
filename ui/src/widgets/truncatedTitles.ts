// A text cut off by its box (an ellipsis, a narrow column) shows its whole value on hover: the element under
// the pointer that clips its own text gets that text as its title, unless it already has one. Screen
// readers read the whole text anyway: the cut is only drawn.

/** Whether `el` clips text of its own (a text node among its children) that is wider than its box. */
export function cutsItsText(el: Element): el is HTMLElement {
  if (!(el instanceof HTMLElement) || el.scrollWidth <= el.clientWidth + 1) return false;
  const overflow = getComputedStyle(el).overflowX;
  if (overflow !== 'hidden' && overflow !== 'clip') return false;
  return [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim());
}

const OURS = 'data-cut-title';

/** The title a cut element gets: its text on one line, or null when it needs none. */
export function truncatedTitle(el: Element): string | null {
  if (!cutsItsText(el)) return null;
  const text = el.innerText.replace(/\s+/g, ' ').trim();
  return text || null;
}

/**
 * Gives `el` its whole text as title while it is cut. A title set here is worked out again on every hover,
 * so a row the list reuses for another file never shows the old file's value; the page's own titles stay.
 */
function updateTitle(el: Element): boolean {
  const ours = el.hasAttribute(OURS);
  if (el.hasAttribute('title') && !ours) return false;
  const title = truncatedTitle(el);
  if (title) {
    el.setAttribute('title', title);
    el.setAttribute(OURS, '');
    return true;
  }
  if (ours) {
    el.removeAttribute('title');
    el.removeAttribute(OURS);
  }
  return false;
}

/** Installs the hover titles for the whole page; returns the uninstall. */
export function installTruncatedTitles(doc: Document = document): () => void {
  const over = (e: Event) => {
    // The pointer may be over a badge or icon inside the cut element: a few levels up are looked at.
    let el = e.target instanceof Element ? e.target : null;
    for (let depth = 0; el && depth < 3; depth++, el = el.parentElement) if (updateTitle(el)) return;
  };
  doc.addEventListener('pointerover', over, true);
  return () => doc.removeEventListener('pointerover', over, true);
}
