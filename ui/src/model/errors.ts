/** The user's text of a failure: commands reject with their text, our own code with an Error. */
export function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** The back end's answer to opening a file whose type has no program on this desktop. */
export const NO_PROGRAM_TEXT = 'Er is geen programma ingesteld om dit bestand te openen';
