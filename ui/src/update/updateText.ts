// The texts of the update prompts: an update error in the user's words, and the progress of an install.
import { errorText } from '../common/errors';
import type { UpdatePhase } from './types';

export const SIGNATURE_TEXT = 'De handtekening van de download klopt niet, dus de update is niet geïnstalleerd.';
export const INTERNET_TEXT = 'Controleer je internetverbinding en probeer het later opnieuw.';

const internetWords = /release JSON|network|connect|dns|request|timed? ?out/i;

/** The error as text: a bad signature and network trouble get their own advice, anything else stays. */
export function updateErrorText(error: unknown): string {
  const text = errorText(error);
  if (/signature/i.test(text)) return SIGNATURE_TEXT;
  if (internetWords.test(text)) return INTERNET_TEXT;
  return text;
}

/** "installeren...", a percentage while the size is known, "downloaden..." while not; else empty. */
export function progressText(state: UpdatePhase): string {
  if (state.phase === 'installing') return 'installeren...';
  if (state.phase !== 'downloading') return '';
  if (state.total === null || state.total <= 0) return 'downloaden...';
  return `${Math.min(100, Math.round((state.received / state.total) * 100))}%`;
}
