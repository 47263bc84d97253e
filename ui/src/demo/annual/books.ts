// The demo's archive year: its books built once per page from the demo's own documents and bank
// months, and the three report texts of the archive folder made from them on request.
import { demoCompany, demoSuppliers } from '../data';
import { demoBankMonth, demoFolderDocuments } from '../generate';
import { demoRandom } from '../rng';
import { buildBooks } from './buildBooks';
import { annualFigures } from './figures';
import { inlineXbrlText } from './inlineXbrlText';
import type { DemoBooks } from './ledger';
import { auditfileText, type AnnualCompany } from './xafText';
import { xbrlInstanceText } from './xbrlText';

const [street, number] = (() => {
  const at = demoCompany.street.lastIndexOf(' ');
  return [demoCompany.street.slice(0, at), demoCompany.street.slice(at + 1)];
})();

export const annualCompany: AnnualCompany = {
  name: demoCompany.name,
  chamberOfCommerce: demoCompany.kvk,
  vatNumber: demoCompany.vatNumber,
  iban: demoCompany.iban,
  street,
  number,
  postalCode: demoCompany.postalZone,
  city: demoCompany.city,
};

let kept: DemoBooks | undefined;

/** The archive year's books, built on first use and kept for the page. */
export function books(): DemoBooks {
  kept ??= buildBooks({
    documents: demoFolderDocuments('archief'),
    bankTransactions: (month) => demoBankMonth(month).transactions,
    draws: demoRandom('auditfile-2025'),
    partyDetails: (name) => demoSuppliers.find((s) => s.name === name),
  });
  return kept;
}

const texts: Record<string, () => string> = {
  auditfile: () => auditfileText(books(), annualCompany),
  xbrl: () => xbrlInstanceText(annualFigures(books()), annualCompany),
  ixbrl: () => inlineXbrlText(annualFigures(books()), annualCompany),
};

/** The archive year's auditfile: the stand-alone auditfile page's example. */
export const demoAuditfileText = (): string => texts.auditfile();

/** The text of one of the archive's three report documents (by its id), or undefined for any other. */
export function demoAnnualText(document: { id: string }): string | undefined {
  const kind = /^demo:archief-(auditfile|xbrl|ixbrl)$/.exec(document.id)?.[1];
  return kind ? texts[kind]() : undefined;
}
