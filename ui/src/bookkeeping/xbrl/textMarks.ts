// Marks where each text element of a page read as HTML starts and ends as written, so that what the HTML
// parser moved out of it can be told and read from the markup.

/**
 * The start and end tags of text elements (a text fact, continuation or footnote), and what holds tags an
 * HTML parser does not read as elements: comments and raw text. An unclosed comment or raw-text element runs
 * to the end, as an HTML parser reads it; looking for its end again at every such start would take time that
 * grows with the square of a hostile page's size.
 */
const TEXT_ELEMENT_TAGS =
  /<!--(?:[\s\S]*?-->|[\s\S]*$)|<(script|style|textarea|title|xmp|iframe|noembed|noframes)\b[^<>]*>(?:[\s\S]*?<\/\1\s*>|[\s\S]*$)|<(\/?)([A-Za-z_][\w.-]*:(?:nonnumeric|continuation|footnote))((?:\s+[^\s"'<>/=]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'<>]+))?)*)\s*>/gi;
export const OPEN_ATTRIBUTE = 'data-od-open';
export const END_ELEMENT = 'od-end';
export const END_ATTRIBUTE = 'data-od-end';

/**
 * Numbers each text element's start tag and marks its end tag, and keeps the markup written between them.
 * An HTML parser closes a <p> at the next block and every element inside it, so a text fact in a <p> that
 * holds its own <p> or <div> ends there: its end mark then lies outside it.
 */
export function markTextElements(text: string): { marked: string; written: Map<string, string> } {
  const written = new Map<string, string>();
  const open: { name: string; key: string; start: number }[] = [];
  const marked: string[] = [];
  let last = 0;
  let count = 0;
  for (const m of text.matchAll(TEXT_ELEMENT_TAGS)) {
    if (!m[3]) continue;
    marked.push(text.slice(last, m.index));
    last = m.index + m[0].length;
    const name = m[3].toLowerCase();
    if (!m[2]) {
      const key = String(count++);
      marked.push(`<${m[3]} ${OPEN_ATTRIBUTE}="${key}"${m[4]}>`);
      open.push({ name, key, start: last });
      continue;
    }
    let at = open.length - 1;
    while (at >= 0 && open[at].name !== name) at--;
    if (at >= 0) {
      const { key, start } = open[at];
      open.length = at;
      written.set(key, text.slice(start, m.index));
      marked.push(`<${END_ELEMENT} ${END_ATTRIBUTE}="${key}"></${END_ELEMENT}>`);
    }
    marked.push(m[0]);
  }
  marked.push(text.slice(last));
  return { marked: marked.join(''), written };
}
