// The search bar's fixed texts: the prefix buttons, the examples, and the lines of what a search found.
import { formatCount } from '../model/format';
import { LISTED_MAX, type SearchSummary } from './searchRunner';

export const prefixButtons: readonly { label: string; insert: string; tip: string }[] = [
  {
    label: 'Factuurbedrag',
    insert: 'bedrag:',
    tip: 'Totaal incl. of excl. btw, of te betalen. Ook >1000, <50 of 100..500',
  },
  { label: 'Btw', insert: 'btw:', tip: 'Btw-bedrag (btw:80,46), btw-nummer (btw:NL855…), btw:verlegd of btw:icp' },
  { label: 'IBAN', insert: 'iban:', tip: 'IBAN of een deel ervan' },
  { label: 'Factuurnr.', insert: 'factuur:', tip: 'Factuurnummer (of een deel)' },
  {
    label: 'Relatie',
    insert: 'relatie:',
    tip: 'Leverancier of klant; met spaties tussen aanhalingstekens: relatie:"van gelder"',
  },
  { label: 'Factuurdatum', insert: 'datum:', tip: '2026, 2026-03, q1-2026, 16-03-2026 of 01-01-2026..31-03-2026' },
  { label: 'Status', insert: 'status:', tip: 'te-verwerken, vraag, gecontroleerd, geboekt of geen' },
  {
    label: 'Type',
    insert: 'type:',
    tip: 'pdf, foto, excel, word, bank, efactuur, auditfile, xbrl, archief, mail of map',
  },
  { label: 'Tekst', insert: 'tekst:', tip: 'Woorden in de tekst van het document: tekst:"kaap kantoor"' },
  { label: 'Gewijzigd', insert: 'gewijzigd:', tip: 'Wijzigingsdatum van het bestand, zoals bij Factuurdatum' },
];

export const examples: readonly [string, string][] = [
  ['factuur 2026', 'naam bevat beide woorden'],
  ['*.pdf -concept', 'jokers; met een minteken: niet'],
  ['bedrag:463,59', 'factuurbedrag (incl., excl. of te betalen)'],
  ['bedrag:>1000 type:pdf', "PDF's boven € 1.000"],
  ['463,59', 'dit bedrag ergens in het document'],
  ['btw:verlegd datum:q1-2026', 'verlegde btw in het eerste kwartaal'],
  ['iban:NL32INGB', 'op IBAN (deel)'],
  ['relatie:flink status:vraag', 'leverancier, met status Vraag klant'],
];

/** The line under the bar for a search that has run. */
export function summaryText(s: SearchSummary): string {
  let text = `${formatCount(s.total)} ${s.total === 1 ? 'resultaat' : 'resultaten'}`;
  if (s.total > LISTED_MAX) text += ` (de eerste ${formatCount(LISTED_MAX)} staan in de lijst)`;
  text += ` · ${formatCount(s.scanned)} bestanden doorzocht · ${s.elapsedMs} ms`;
  if (s.truncated) text += ' · alleen het eerste miljoen bestanden';
  if (s.candidatesCut) text += ' · alleen de eerste 100.000 namen zijn verder doorzocht, verfijn de zoekopdracht';
  return text;
}

export function unreadText(n: number): string {
  return `${formatCount(n)} ${n === 1 ? 'document is' : 'documenten zijn'} nog niet gelezen; de inhoud daarvan is niet doorzocht.`;
}

/** The text with a prefix appended: trailing spaces go, one space parts it from what is there. */
export function withPrefix(text: string, insert: string): string {
  const kept = text.replace(/\s+$/, '');
  return kept ? `${kept} ${insert}` : insert;
}
