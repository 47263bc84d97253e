// pdf.js reports failures in English by exception name; the user reads the reason in Dutch.
const reasons: Record<string, string> = {
  PasswordException: 'de PDF is beveiligd met een wachtwoord',
  InvalidPDFException: 'het bestand is geen geldige PDF of is beschadigd',
  FormatError: 'het bestand is geen geldige PDF of is beschadigd',
  ResponseException: 'het bestand is niet gevonden of niet leesbaar',
  MissingPDFException: 'het bestand is niet gevonden of niet leesbaar',
  UnexpectedResponseException: 'het bestand is niet gevonden of niet leesbaar',
};

/** The Dutch reason of a pdf.js failure. */
export function pdfErrorText(e: unknown): string {
  const name = e && typeof e === 'object' && 'name' in e ? String(e.name) : '';
  return reasons[name] ?? 'de PDF kon niet worden gelezen';
}
