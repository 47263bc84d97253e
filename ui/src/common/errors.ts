/**
 * The user's text of a failure: a rejected command's `CommandError` and our own errors carry it as their
 * message; a library may throw anything else.
 */
export function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'string') return e;
  return String(e);
}
