/** The back end's answer to opening a file whose type has no program on this desktop. */
export const NO_PROGRAM_TEXT = 'Er is geen programma ingesteld om dit bestand te openen';
